#!/bin/bash
# Rows and columns with real input: rows 2 and 3 selected through the row header (a click and a
# Shift+click), two rows inserted through the Sheet menu with the keyboard (Alt+S and the
# item's access key), column B deleted through the column header's popup menu, the count dialog opened
# and closed with Esc. File > Save then shows every cell in its place.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/rows.csv"
printf 'a,b,c\r\nd,e,f\r\ng,h,i\r\n' >"$CSV"
start_app "$APP" "$CSV"

header_x=20

click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"

# Rows 2 and 3 through the row header.
click_at "$MAIN_WINDOW" "$header_x" "$(cell_y 2)"
xdotool keydown shift
click_at "$MAIN_WINDOW" "$header_x" "$(cell_y 3)"
xdotool keyup shift
sleep 0.2

# シート > 行の挿入: the sheet is changed.
keys alt+s i
wait_caption "*$CSV"
wait_program_windows -eq 1

# Column B through its header, then the popup's 列の削除(&D).
click_at "$MAIN_WINDOW" "$(cell_x 2)" "$header_y"
xdotool mousemove --window "$MAIN_WINDOW" "$(cell_x 2)" "$header_y" click 3
wait_program_windows -gt 1
keys d
wait_program_windows -eq 1

# The count dialog (シート > 列・行数設定), looked at, and left with Esc.
keys alt+s z
DIALOG="$(wait_dialog '列・行数設定')"
screenshot "$SHOTS/count_dialog.png"
keys Escape
wait_window_gone '列・行数設定'
[ -n "$DIALOG" ] || fail "no count dialog"
# Without a window manager the keyboard focus comes back with a click.
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"

keys alt+f s
expected="$E2E_TMP/expected.csv"
printf 'a,c\r\n,\r\n,\r\nd,f\r\ng,i\r\n' >"$expected"
wait_same_bytes "$expected" "$CSV"
keys alt+f x
wait_app_exit
echo "rows_columns: ok"
