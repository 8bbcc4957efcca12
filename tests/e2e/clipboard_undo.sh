#!/bin/bash
# Copies a block with Ctrl+C and pastes it elsewhere in the sheet with Ctrl+V, checks the X
# clipboard's text, then pastes text that another program (xclip) put on the clipboard from
# the edit line, saves, takes the paste back with Ctrl+Z and saves again. The saved bytes
# show each step.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"
command -v xclip >/dev/null || { echo "clipboard_undo: xclip missing, skipped"; exit 0; }

XCLIP_PID=""
stop_xclip() {
  [ -n "$XCLIP_PID" ] && { kill "$XCLIP_PID" 2>/dev/null; wait "$XCLIP_PID" 2>/dev/null; } || true
}
trap 'stop_xclip; cleanup' EXIT

start_xvfb
CSV="$E2E_TMP/block.csv"
printf 'a,b\r\nc,d\r\n' >"$CSV"

start_app "$APP" "$CSV"

# Select A1:B2 with the keyboard and copy it.
click_at "$MAIN_WINDOW" 80 70
keys shift+Right shift+Down
keys ctrl+c
expected_clip="$E2E_TMP/expected.clip"
printf 'a\tb\r\nc\td\r\n' >"$expected_clip"
xclip -selection clipboard -o >"$E2E_TMP/got.clip"
cmp "$E2E_TMP/got.clip" "$expected_clip" || { od -c "$E2E_TMP/got.clip"; fail "copied text"; }

# Paste it at B4.
keys Down Down Down Right
keys ctrl+v

# Another program's text, pasted from the edit line at A7.
# In the foreground (-quiet) so that this script owns it and ends it.
printf 'x\ty\r\n' >"$E2E_TMP/other.clip"
xclip -selection clipboard -i -quiet "$E2E_TMP/other.clip" >/dev/null 2>&1 &
XCLIP_PID=$!
for _ in $(seq 100); do
  xclip -selection clipboard -o 2>/dev/null | cmp -s - "$E2E_TMP/other.clip" && break
  sleep 0.1
done
keys Down Down Down Left
keys Return
keys ctrl+v
keys alt+f s
expected="$E2E_TMP/expected.csv"
# The file's own lines stay as they were read; new lines have as many fields as the line read
# above them, or as their cells need.
printf 'a,b\r\nc,d\r\n,\r\n,a,b\r\n,c,d\r\n,\r\nx,y\r\n' >"$expected"
wait_same_bytes "$expected" "$CSV"

# Ctrl+Z takes the last paste back.
keys ctrl+z
keys alt+f s
printf 'a,b\r\nc,d\r\n,\r\n,a,b\r\n,c,d\r\n' >"$expected"
wait_same_bytes "$expected" "$CSV"

keys alt+f x
wait_app_exit
echo "clipboard_undo: ok"
