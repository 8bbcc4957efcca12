#!/bin/bash
# Rows and columns with real input: rows 2 and 3 selected through the row header (a click and a
# Shift+click), two rows inserted through the Sheet menu with the keyboard (Alt+S, arrow keys,
# Enter), column B deleted through the column header's popup menu, the count dialog opened
# and closed with Esc. File > Save then shows every cell in its place.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"
SHOTS="${E2E_SCREENSHOT_DIR:-$E2E_TMP}"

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

# シート > 行の挿入: the menu opens on 行の高さ; down past 列の幅 and the separator.
keys alt+s
keys Down Down
keys Return
sleep 0.3

# Column B through its header, then the popup's 列の削除(&D).
click_at "$MAIN_WINDOW" "$(cell_x 2)" "$header_y"
xdotool mousemove --window "$MAIN_WINDOW" "$(cell_x 2)" "$header_y" click 3
sleep 0.5
keys d
sleep 0.3

# The count dialog: opened from the menu (six items down from 行の高さ),
# looked at, and left with Esc.
keys alt+s
keys Down Down Down Down Down Down
keys Return
DIALOG="$(wait_window_name '列・行数設定')"
sleep 0.5
screenshot "$SHOTS/count_dialog.png"
keys Escape
sleep 0.3
xdotool search --onlyvisible --name '列・行数設定' >/dev/null 2>&1 && fail "the count dialog stayed open"
[ -n "$DIALOG" ] || fail "no count dialog"
# Without a window manager the keyboard focus comes back with a click.
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"

keys alt+f s
sleep 0.5
keys alt+f x
wait_app_exit

expected="$E2E_TMP/expected.csv"
printf 'a,c\r\n,\r\n,\r\nd,f\r\ng,i\r\n' >"$expected"
cmp "$CSV" "$expected" || { od -c "$CSV" | head -20; fail "saved bytes differ"; }
echo "rows_columns: ok"
