#!/bin/bash
# Real mouse on the 連番 badge: two cells holding 1 and 2 are drag-selected, the badge that
# appears under the second one is pressed, the pointer moves (no button held) down to four
# rows below the first cell, where the badge follows and shows 5, and a second press on it
# writes 3, 4 and 5. A pair of months goes on past 12月 to 1月, and a pair written 01月, 02月
# goes on in its two digits. File > Save then shows the series.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/series.csv"
printf '1,11月,01月\r\n2,12月,02月\r\n' >"$CSV"
start_app "$APP" "$CSV"

# Just inside the badge hanging from the bottom-right corner of a cell.
badge_x() { echo $((40 + 73 * $1 + 8)); }
badge_y() { echo $((49 + 18 + 18 * $1 + 6)); }
move_to() {
  xdotool mousemove --window "$MAIN_WINDOW" "$1" "$2"
  sleep 0.3
}

click_at "$MAIN_WINDOW" "$(cell_x 3)" "$(cell_y 3)"

# A1 to A2: the badge appears under A2; press it, go down to A5, press it again.
drag 1 1 1 2
screenshot "$SHOTS/serial_badge_pair.png"
click_at "$MAIN_WINDOW" "$(badge_x 1)" "$(badge_y 2)"
move_to "$(cell_x 1)" "$(cell_y 4)"
move_to "$(cell_x 1)" "$(cell_y 5)"
screenshot "$SHOTS/serial_badge_drag.png"
click_at "$MAIN_WINDOW" "$(badge_x 1)" "$(badge_y 5)"

# B1 to B2, the months: down to B4 wraps to 1月 and 2月.
drag 2 1 2 2
click_at "$MAIN_WINDOW" "$(badge_x 2)" "$(badge_y 2)"
move_to "$(cell_x 2)" "$(cell_y 4)"
click_at "$MAIN_WINDOW" "$(badge_x 2)" "$(badge_y 4)"

# C1 to C2, 01月 and 02月: down to C4 gives 03月 and 04月.
drag 3 1 3 2
click_at "$MAIN_WINDOW" "$(badge_x 3)" "$(badge_y 2)"
move_to "$(cell_x 3)" "$(cell_y 4)"
screenshot "$SHOTS/serial_badge_months.png"
click_at "$MAIN_WINDOW" "$(badge_x 3)" "$(badge_y 4)"

keys alt+f s
expected="$E2E_TMP/expected.csv"
printf '1,11月,01月\r\n2,12月,02月\r\n3,1月,03月\r\n4,2月,04月\r\n5,,\r\n' >"$expected"
wait_same_bytes "$expected" "$CSV"
keys alt+f x
wait_app_exit
echo "serial_fill: ok"
