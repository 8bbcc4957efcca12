#!/bin/bash
# A find without a hit on the largest sheet, 1,048,576 rows by 16,384 columns, holding two
# cells: the walk passes over the empty cells, so the answer 「見つかりませんでした」 comes at
# once rather than after minutes with the window frozen. The time it took is printed; a find
# for the far cell then lands on it (shot for the eye), and the far cell edited there is saved
# at once: the save's check of every cell, too, passes over the empty ones.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
# sparse_sheet FAR_TEXT: "near" in A1 and FAR_TEXT in the last cell, nothing between.
sparse_sheet() {
  awk -v far="$1" 'BEGIN {
    printf "near\r\n"
    for (i = 2; i < 1048576; i++) printf "\r\n"
    for (c = 1; c < 16384; c++) printf ","
    printf "%s\r\n", far
  }'
}
CSV="$E2E_TMP/sparse.csv"
sparse_sheet far >"$CSV"
start_app "$APP" "$CSV"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"

keys ctrl+f
wait_window_name '^検索$' >/dev/null
type_text "zzz"
start=$(date +%s%N)
xdotool key Return
wait_window_name '^TavloEditor$' >/dev/null
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
echo "search_sparse: the answer came after ${elapsed} ms"
screenshot "$SHOTS/search_sparse_not_found.png"
keys Return
wait_window_gone '^TavloEditor$'

# The far cell is found, past every empty row and column; the box offers the last text.
xdotool key ctrl+a BackSpace
type_text "far"
keys Return
keys Escape
wait_window_gone '^検索$'
screenshot "$SHOTS/search_sparse_far.png"

keys Return  # into the edit line
keys End
type_text "zzz"
keys Return
keys ctrl+s
sparse_sheet farzzz >"$E2E_TMP/expected.csv"
wait_same_bytes "$E2E_TMP/expected.csv" "$CSV"

keys alt+f x
wait_app_exit
echo "search_sparse: ok"
