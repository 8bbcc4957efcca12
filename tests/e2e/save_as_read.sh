#!/bin/bash
# Opens an LF file with quoted fields, as version-controlled files often are, edits one cell
# through the edit line and saves with Ctrl+S: diff shows one changed line, and the rest of the
# file keeps its LF line ends and its quotes.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/fruit.csv"
printf '"id","name","memo"\n"1","apple","red, round"\n"2","pear",""\n"3","fig","soft"\n' >"$CSV"
cp "$CSV" "$E2E_TMP/before.csv"

start_app "$APP" "$CSV"
[[ "$(window_name "$MAIN_WINDOW")" == "TavloEditor - $CSV" ]] || fail "caption: $(window_name "$MAIN_WINDOW")"

click_at "$MAIN_WINDOW" 80 70  # A1
keys Down Down Right           # to B3
keys Return                    # into the edit line
keys End BackSpace BackSpace BackSpace BackSpace
type_text "quince"
keys Return
keys ctrl+s
wait_file_has "$CSV" '"quince"' "the edit was not saved"
keys alt+f x
wait_app_exit

# diff answers 1 when the files differ, as they should.
changes="$(diff "$E2E_TMP/before.csv" "$CSV" | grep -c '^[<>]' || true)"
diff "$E2E_TMP/before.csv" "$CSV" || true
[[ "$changes" == 2 ]] || fail "expected one changed line, diff shows $changes lines"
expected="$E2E_TMP/expected.csv"
printf '"id","name","memo"\n"1","apple","red, round"\n"2","quince",""\n"3","fig","soft"\n' >"$expected"
cmp "$CSV" "$expected" || { od -c "$CSV" | head; fail "saved bytes differ"; }
echo "save_as_read: ok"
