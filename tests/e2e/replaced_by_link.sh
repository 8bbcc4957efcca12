#!/bin/bash
# Another program replaces the open file by a symbolic link to another file. Ctrl+S names the
# link's target first: Escape (Cancel) writes nothing; then Yes writes the sheet as a regular
# file in the link's place, and the other file stays as it was.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/sheet.csv"
OTHER="$E2E_TMP/other.csv"
printf 'a,b\r\n' >"$CSV"
printf 'other\r\n' >"$OTHER"
start_app "$APP" "$CSV"

click_at "$MAIN_WINDOW" "$(cell_x 2)" "$(cell_y 1)"
keys Return
type_text "x"
keys Return
rm "$CSV"
ln -s "$OTHER" "$CSV"

keys ctrl+s
question="$(wait_window_name '^TavloEditor$')"
click_at "$question" 10 10
keys Escape  # Cancel: nothing is written
wait_window_gone '^TavloEditor$'
[ -L "$CSV" ] || fail "Cancel replaced the link"
printf 'other\r\n' >"$E2E_TMP/expected_other.csv"
cmp -s "$OTHER" "$E2E_TMP/expected_other.csv" || fail "Cancel wrote through the link"

click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 2)"
keys ctrl+s
question="$(wait_window_name '^TavloEditor$')"
click_at "$question" 10 10
keys alt+y
printf 'a,bx\r\n' >"$E2E_TMP/expected.csv"
for _ in $(seq 100); do [ -L "$CSV" ] || break; sleep 0.1; done
[ -L "$CSV" ] && fail "Yes left the link"
wait_same_bytes "$E2E_TMP/expected.csv" "$CSV"
cmp -s "$OTHER" "$E2E_TMP/expected_other.csv" || fail "Yes wrote through the link"
echo "replaced_by_link: ok"
