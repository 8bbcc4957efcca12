#!/bin/bash
# Sorting Japanese data as a user would: a CP932 sheet whose first line holds column titles
# (no frozen row) is sorted through シート > 並べ替え, first by a column of words in several
# scripts as text ascending, then by a column of amounts (digit grouping, full-width digits,
# units, a word, a blank) numerically ascending. The title line stays on top because the
# dialog's 「1行目を見出しとして固定する」 (off at first) is ticked. Ctrl+S after each sort writes the
# file, compared byte for byte. The dialog is shot when it opens.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/mixed.csv"
cp932 '品名,金額\r\nりんご,"1,234"\r\nApple,999\r\n林檎,１０\r\n10,5個\r\nbanana,abc\r\nバナナ,2\r\n2,\r\n' >"$CSV"
start_app "$APP" "$CSV"

tick_titles() { click_at "$SORT_DIALOG" 100 131; }

# 1. Column A as text: digits, Latin letters (case ignored), kana in reading order, kanji.
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 3)"
open_sort_dialog
screenshot "$SHOTS/sort_mixed_dialog.png"
click_at "$SORT_DIALOG" "$(option_x 2)" "$(option_y 2)"
tick_titles
sorted
expect '品名,金額\r\n10,5個\r\n2,\r\nApple,999\r\nbanana,abc\r\nバナナ,2\r\nりんご,"1,234"\r\n林檎,１０\r\n'
wait_same_bytes "$E2E_TMP/expected.csv" "$CSV"

# 2. Column B as numbers: 1,234 is 1234 and １０ is 10; the word and then the blank last.
click_at "$MAIN_WINDOW" "$(cell_x 2)" "$(cell_y 3)"
open_sort_dialog
click_at "$SORT_DIALOG" "$(option_x 0)" "$(option_y 0)"
tick_titles
sorted
expect '品名,金額\r\nバナナ,2\r\n10,5個\r\n林檎,１０\r\nApple,999\r\nりんご,"1,234"\r\nbanana,abc\r\n2,\r\n'
wait_same_bytes "$E2E_TMP/expected.csv" "$CSV"

keys alt+f x
wait_app_exit
echo "sort_mixed_scripts: ok"
