#!/bin/bash
# Big sheets stay readable: a sheet of 1,000,001 rows scrolled to its end (the header column
# wide enough for the row numbers) and a sheet of 300 columns at its right edge (long column
# labels as letter x count in the headers and the address box). Takes a screenshot of each;
# with E2E_SHOTS set to a folder they are kept there to be looked at.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"
SHOTS="${E2E_SHOTS:-$SHOTS}"
mkdir -p "$SHOTS"

start_xvfb
TALL="$E2E_TMP/tall.csv"
WIDE="$E2E_TMP/wide.csv"
python3 - "$TALL" "$WIDE" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"".join(b"%d,x\r\n" % i for i in range(1, 1_000_002)))
with open(sys.argv[2], "wb") as f:
    f.write(b",".join(b"c%d" % c for c in range(1, 301)) + b"\r\n")
PY

start_app "$APP" "$TALL"
wait_window_name "tall.csv" >/dev/null
click_at "$MAIN_WINDOW" 80 70
keys ctrl+Down Up Up
screenshot "$SHOTS/rows_1000000.png"
[ -s "$SHOTS/rows_1000000.png" ] || fail "no screenshot of the tall sheet"
keys alt+f x
wait_app_exit

start_app "$APP" "$WIDE"
wait_window_name "wide.csv" >/dev/null
click_at "$MAIN_WINDOW" 80 70
keys End Left Left
screenshot "$SHOTS/cols_300.png"
[ -s "$SHOTS/cols_300.png" ] || fail "no screenshot of the wide sheet"
keys alt+f x
wait_app_exit
echo "big_sheet_screens: ok (screenshots in $SHOTS)"
