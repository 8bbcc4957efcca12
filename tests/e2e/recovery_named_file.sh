#!/bin/bash
# A record of unsaved changes left by a killed copy, and a start with a file named on the
# command line. A record of another file never comes over the named one: no question, and
# Enter and Exit leave the named file as it was; the next start without a file offers the
# record. A record of the named file itself is offered, and Yes applies it to that file.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
EDITED="$E2E_TMP/edited.csv"
NAMED="$E2E_TMP/named.csv"
printf 'a,b\r\n' >"$EDITED"
printf 'named\r\n' >"$NAMED"
cp "$NAMED" "$E2E_TMP/named.orig"

records() { ls "$XDG_DATA_HOME"/*/recovery/*.rec 2>/dev/null || true; }

# kill_with_edit FILE ROW TEXT: opens FILE, types TEXT into column A of ROW, and kills the
# program once the record has followed (within 2 s).
kill_with_edit() {
  start_app "$APP" "$1"
  click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y "$2")"
  keys Return
  type_text "$3"
  keys Return
  # The record's timer, not anything to be seen: the wait is the 2 s the record may take.
  sleep 2.5
  kill_app
  [ -n "$(records)" ] || fail "no record after the kill"
}

# Started with another file: that file, and nothing asked.
kill_with_edit "$EDITED" 2 "unsaved"
start_app "$APP" "$NAMED"
# A question would come with the start; none coming shows nothing to wait for, so a while.
sleep 1.5
xdotool search --onlyvisible --name '^TavloEditor$' >/dev/null 2>&1 &&
  fail "a question came over the named file"
[ "$(window_name "$MAIN_WINDOW")" == "TavloEditor - $NAMED" ] ||
  fail "not the named file: $(window_name "$MAIN_WINDOW")"
click_at "$MAIN_WINDOW" "$(cell_x 3)" "$(cell_y 3)"
keys alt+f x
wait_app_exit
cmp -s "$NAMED" "$E2E_TMP/named.orig" || fail "the named file changed"
[ -n "$(records)" ] || fail "the record did not wait for a start without a file"

# Started without a file: offered; Yes restores it, and Ctrl+S saves it into its own file.
start_app "$APP"
question="$(wait_window_name '^TavloEditor$')"
click_at "$question" 10 10
keys Return # Yes, the default
[ "$(window_name "$MAIN_WINDOW")" == "TavloEditor - *$EDITED" ] ||
  fail "not restored: $(window_name "$MAIN_WINDOW")"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
keys ctrl+s
wait_file_has "$EDITED" unsaved "the restored sheet was not saved into its file"
keys alt+f x
wait_app_exit
cmp -s "$NAMED" "$E2E_TMP/named.orig" || fail "the named file changed"

# A record of the named file itself: offered, and Yes applies it to the file's sheet.
kill_with_edit "$EDITED" 3 "again"
start_app "$APP" "$EDITED"
question="$(wait_window_name '^TavloEditor$')"
click_at "$question" 10 10
keys Return # Yes, the default
[ "$(window_name "$MAIN_WINDOW")" == "TavloEditor - *$EDITED" ] ||
  fail "not applied: $(window_name "$MAIN_WINDOW")"
grep -q again "$EDITED" && fail "applying the record wrote the file"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
keys ctrl+s
wait_file_has "$EDITED" again "the applied record was not saved"
grep -q unsaved "$EDITED" || fail "the earlier edit went missing"
keys alt+f x
wait_app_exit
[ -z "$(records)" ] || fail "a record stayed"
echo "recovery_named_file: ok"
