#!/bin/bash
# A command-line file that is not a CSV file gets the warning; the empty sheet stays.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
"$APP" "$E2E_TMP/notes.txt" >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
box="$(wait_window_name '^TavloEditor$')"
screenshot "${E2E_SCREENSHOT_DIR:-$E2E_TMP}/command_line_txt.png"
xdotool key --window "$box" Return || true
click_at "$box" 10 10 || true
keys Return
main="$(wait_window_name 'TavloEditor - ')"
[[ "$(window_name "$main")" == "TavloEditor - 無題" ]] || fail "caption: $(window_name "$main")"
echo "command_line_txt: ok"
