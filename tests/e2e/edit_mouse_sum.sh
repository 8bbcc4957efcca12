#!/bin/bash
# Real keys and mouse on the edit line and the grid: a run of numbers dragged from its empty end
# cell up to its first cell shows the sum badge, and a click on the badge writes the sum; text
# typed into the edit line moves on with Enter and Tab; a drag from bottom-right to top-left
# leaves the cursor on the top-left cell. File > Save then shows every cell in its place.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/sums.csv"
printf '10\r\n20\r\n30.5\r\n' >"$CSV"
start_app "$APP" "$CSV"

click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"

# A4 up to A1: the badge "合計：60.5" appears at A4's bottom-right corner.
drag 1 4 1 1
screenshot "$SHOTS/sum_badge.png"
# A click on the badge, just inside its top-left corner.
click_at "$MAIN_WINDOW" $((40 + 73 + 12)) $((49 + 18 + 18 * 4 + 6))

# B1, then into the edit line: Enter moves down, Tab moves right.
click_at "$MAIN_WINDOW" "$(cell_x 2)" "$(cell_y 1)"
keys Return
type_text "abc"
keys Return
type_text "def"
keys Tab
type_text "ghi"
keys Return

# D6 up and left to C5: the cursor ends on C5, where Enter on the grid and typing land.
drag 4 6 3 5
keys Return
type_text "TL"
keys Return

keys alt+f s
expected="$E2E_TMP/expected.csv"
# Each line has the fields it was read with, or as many as its cells now need.
printf '10,abc\r\n20,def,ghi\r\n30.5\r\n60.5\r\n,,TL\r\n' >"$expected"
wait_same_bytes "$expected" "$CSV"
keys alt+f x
wait_app_exit
echo "edit_mouse_sum: ok"
