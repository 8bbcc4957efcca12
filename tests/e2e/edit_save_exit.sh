#!/bin/bash
# Starts the program on a CP932 file named on the command line, moves the cursor with the
# keyboard, types into the edit line, saves through the File menu with Alt+F, S and ends it
# with Alt+F, X. The bytes on disk must be the file's, CP932 and CR LF, with the new cell.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/住所 一覧.csv"
# "名前,住所" / "山田,東京" in CP932.
printf '\x96\xbc\x91\x4f,\x8f\x5a\x8f\x8a\r\n\x8eR\x93c,\x93\x8c\x8b\x9e\r\n' >"$CSV"

start_app "$APP" "$CSV"
[[ "$(window_name "$MAIN_WINDOW")" == "TavloEditor - $CSV" ]] || fail "caption: $(window_name "$MAIN_WINDOW")"

# Focus the grid with a click on A1 (the grid starts 405 twips = 27 px below the menu bar).
click_at "$MAIN_WINDOW" 80 70
keys Down Down Right          # to B3
keys Return                   # into the edit line
type_text "abc,1"
keys Return                   # the cursor goes down to B4
keys alt+f s
expected="$E2E_TMP/expected.csv"
printf '\x96\xbc\x91\x4f,\x8f\x5a\x8f\x8a\r\n\x8eR\x93c,\x93\x8c\x8b\x9e\r\n,"abc,1"\r\n' >"$expected"
wait_same_bytes "$expected" "$CSV"
keys alt+f x
wait_app_exit
echo "edit_save_exit: ok"
