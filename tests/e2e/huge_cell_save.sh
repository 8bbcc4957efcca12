#!/bin/bash
# A file whose first field is 10 MB: the program opens it, the mouse clicks around the huge
# cell and into it, text is typed into another cell, Ctrl+S saves (the bytes are checked, the
# huge field among them), and the program ends without a question.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/huge.csv"
# Line 1: a field of 10 MiB (no comma or quote, so it is written back bare), then "b".
python3 - "$CSV" <<'PY'
import sys
field = (b"Lorem ipsum 123 dolor sit amet. " * (10 * 1024 * 1024 // 32 + 1))[: 10 * 1024 * 1024]
with open(sys.argv[1], "wb") as f:
    f.write(field + b",b\r\n1,2\r\n3,\r\n")
PY

started=$(date +%s%N)
start_app "$APP" "$CSV"
wait_window_name "huge.csv" >/dev/null
echo "huge_cell_save: the file is open after $(( ($(date +%s%N) - started) / 1000000 )) ms"

# Grid rows are 18 px from y 68 (A1 at 80,70); columns 73 px from x 40.
click_at "$MAIN_WINDOW" 150 88   # B2
click_at "$MAIN_WINDOW" 80 70    # A1, the huge cell
click_at "$MAIN_WINDOW" 80 88    # A2
click_at "$MAIN_WINDOW" 80 70    # A1 again
keys Right Left                  # across and back on the keyboard
click_at "$MAIN_WINDOW" 150 106  # B3, empty
keys Return                      # into the edit line
type_text "new"
keys Return                      # down to B4
keys ctrl+s

expected="$E2E_TMP/expected.csv"
python3 - "$expected" <<'PY'
import sys
field = (b"Lorem ipsum 123 dolor sit amet. " * (10 * 1024 * 1024 // 32 + 1))[: 10 * 1024 * 1024]
with open(sys.argv[1], "wb") as f:
    f.write(field + b",b\r\n1,2\r\n3,new\r\n")
PY
wait_same_bytes "$expected" "$CSV"

# Saved: the program ends at once, without asking.
keys alt+f x
wait_app_exit
echo "huge_cell_save: ok"
