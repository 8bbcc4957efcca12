#!/bin/bash
# Sorting with real input. A small CP932 sheet (numbers, words, ties, an empty row, a quoted
# comma) gets its first row frozen through the Sheet menu, then is sorted three times through
# シート > 並べ替え: by column B numerically descending (the column chosen by its header, the
# order by a mouse click), by column C as text ascending (after the sort button was pressed
# without an order, which only shows a message), and by column B numerically ascending with
# the keyboard alone. Ctrl+S after each sort writes the file, compared byte for byte; one
# Ctrl+Z then brings back the order before the last sort. The dialog is shot when it opens.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/fruit.csv"
cp932 '品名,数量,備考\r\n"梨,洋",10,b\r\nりんご,2,A\r\n,,\r\nキウイ,x,c\r\nいちじく,2,a\r\nぷらむ,-3.5,B\r\nぶどう,,d\r\nメロン,007,e\r\n' >"$CSV"
start_app "$APP" "$CSV"

click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"

keys alt+s 1  # シート > 1行目を固定化
wait_program_windows -eq 1
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 3)"

# 1. Column B through its header, numbers descending: 007 is 7, ties keep their order, the
#    word sorts after every number and the empty keys after it; the frozen header row stays
#    on top.
click_at "$MAIN_WINDOW" "$(cell_x 2)" "$header_y"
open_sort_dialog
screenshot "$SHOTS/sort_dialog.png"
click_at "$SORT_DIALOG" "$(option_x 1)" "$(option_y 1)"
screenshot "$SHOTS/sort_dialog_chosen.png"
sorted
expect '品名,数量,備考\r\n"梨,洋",10,b\r\nメロン,007,e\r\nりんご,2,A\r\nいちじく,2,a\r\nぷらむ,-3.5,B\r\nキウイ,x,c\r\n,,\r\nぶどう,,d\r\n'
wait_same_bytes "$E2E_TMP/expected.csv" "$CSV"

# 2. Column C as text ascending, letter case ignored (A and a, b and B are ties), the empty
#    key last: the file's blank line moves to the end and is still written as it was read.
#    The sort button without an order only shows the message.
click_at "$MAIN_WINDOW" "$(cell_x 3)" "$(cell_y 5)"
open_sort_dialog
keys Return
wait_dialog '^TavloEditor$' >/dev/null
screenshot "$SHOTS/sort_no_order.png"
keys Return
wait_window_gone '^TavloEditor$'
xdotool search --onlyvisible --name '^並べ替え$' >/dev/null || fail "the message closed the dialog"
cmp -s "$E2E_TMP/expected.csv" "$CSV" || fail "the sort without an order changed the file"
click_at "$SORT_DIALOG" "$(option_x 2)" "$(option_y 2)"
sorted
expect '品名,数量,備考\r\nりんご,2,A\r\nいちじく,2,a\r\n"梨,洋",10,b\r\nぷらむ,-3.5,B\r\nキウイ,x,c\r\nぶどう,,d\r\nメロン,007,e\r\n,,\r\n'
wait_same_bytes "$E2E_TMP/expected.csv" "$CSV"
cp "$E2E_TMP/expected.csv" "$E2E_TMP/before_third.csv"

# 3. Column B, numbers ascending, by the keyboard: the dialog opens with the focus on the
#    first option, which Space chooses.
click_at "$MAIN_WINDOW" "$(cell_x 2)" "$(cell_y 4)"
open_sort_dialog
keys space
sorted
expect '品名,数量,備考\r\nぷらむ,-3.5,B\r\nりんご,2,A\r\nいちじく,2,a\r\nメロン,007,e\r\n"梨,洋",10,b\r\nキウイ,x,c\r\nぶどう,,d\r\n,,\r\n'
wait_same_bytes "$E2E_TMP/expected.csv" "$CSV"

# One undo gives back the order before the last sort.
keys ctrl+z
keys ctrl+s
wait_same_bytes "$E2E_TMP/before_third.csv" "$CSV"

keys alt+f x
wait_app_exit
echo "sort_menu: ok"
