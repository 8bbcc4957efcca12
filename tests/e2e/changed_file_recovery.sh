#!/bin/bash
# Another program appends a line to the open file; Ctrl+S asks before overwriting it, and No
# keeps the appended line. Then an edit, the program killed with SIGKILL, started again: the
# recovery question's Yes brings the edit back, and Ctrl+S saves it. Last, SIGTERM writes the
# record and leaves the file, and the next start's No keeps a copy of the record aside.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/shared.csv"
printf 'a,b\r\n' >"$CSV"
start_app "$APP" "$CSV"

# "x" typed after B1's text, then another program appends a line.
click_at "$MAIN_WINDOW" "$(cell_x 2)" "$(cell_y 1)"
keys Return
type_text "x"
keys Return
printf 'appended\r\n' >>"$CSV"
keys ctrl+s
question="$(wait_window_name '^TavloEditor$')"
click_at "$question" 10 10
keys Return  # No, the default
wait_window_gone '^TavloEditor$'

# The record follows within 2 s of the edit: this wait is that promise, checked by the restart.
# By then a wrong write or a second question would have come too.
sleep 2.5
expected="$E2E_TMP/expected.csv"
printf 'a,b\r\nappended\r\n' >"$expected"
cmp -s "$CSV" "$expected" || { od -c "$CSV"; fail "the appended line was overwritten"; }
xdotool search --onlyvisible --name '^TavloEditor$' >/dev/null 2>&1 && fail "asked again"
kill_app
start_app "$APP"
question="$(wait_window_name '^TavloEditor$')"
click_at "$question" 10 10
keys Return  # Yes, the default
[ "$(window_name "$MAIN_WINDOW")" == "TavloEditor - *$CSV" ] ||
  fail "not restored: $(window_name "$MAIN_WINDOW")"
# The file changed since it was opened: the save asks again, and Yes overwrites.
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
keys ctrl+s
question="$(wait_window_name '^TavloEditor$')"
click_at "$question" 10 10
keys alt+y
printf 'a,bx\r\n' >"$expected"
wait_same_bytes "$expected" "$CSV"

# SIGTERM (a logout) writes the record, never the file; the next start's No keeps a copy.
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 2)"
keys Return
type_text "term"
kill -TERM "$APP_PID"
status=0
wait "$APP_PID" || status=$?
APP_PID=""
[ "$status" -eq 143 ] || fail "SIGTERM: exit status $status"
cmp -s "$CSV" "$expected" || fail "SIGTERM wrote the file"
start_app "$APP"
question="$(wait_window_name '^TavloEditor$')"
click_at "$question" 10 10
keys alt+n
[ "$(window_name "$MAIN_WINDOW")" == "TavloEditor - 無題" ] || fail "restored after No"
grep -q term "$XDG_DATA_HOME"/*/recovered/*.rec || fail "no copy kept after No"
[ -z "$(ls "$XDG_DATA_HOME"/*/recovery/*.rec 2>/dev/null)" ] || fail "the record stayed after No"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
keys alt+f x
wait_app_exit
echo "changed_file_recovery: ok"
