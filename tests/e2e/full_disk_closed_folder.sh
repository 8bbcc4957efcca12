#!/bin/bash
# A file in a folder that takes no new file, on a disk with no room left: Ctrl+S must write it
# in place, fails, and puts the old content back; a second Ctrl+S fails the same way without
# asking about a change by another program; once there is room, Ctrl+S saves. After every
# step the old bytes are in the file. Needs the superuser (a small tmpfs is mounted; the
# program runs without the power to write where permissions forbid it): skipped otherwise.
source "$(dirname "$0")/e2e_lib.sh"
APP="$(readlink -f "$1")"

SMALL="$E2E_TMP/small"
mkdir -p "$SMALL"
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null ||
  ! mount -t tmpfs -o size=1m tmpfs "$SMALL" 2>/dev/null; then
  echo "full_disk_closed_folder: skipped (needs the superuser, mount and setpriv)"
  exit 77
fi
trap 'cleanup_mount' EXIT
cleanup_mount() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  umount -l "$SMALL" 2>/dev/null || true
  cleanup
}

mkdir "$SMALL/closed"
CSV="$SMALL/closed/data.csv"
# 409,600 bytes, a whole number of pages: any longer text needs room the disk no longer has.
for _ in $(seq 4096); do printf '%098d\r\n' 7; done >"$CSV"
cp "$CSV" "$E2E_TMP/old.csv"
chmod 555 "$SMALL/closed"
dd if=/dev/zero of="$SMALL/filler" bs=4096 2>/dev/null || true

# Without the superuser's power to write anywhere, as a user saving a file of their own.
cat >"$E2E_TMP/app" <<WRAPPER
#!/bin/sh
exec setpriv --bounding-set -dac_override,-dac_read_search "$APP" "\$@"
WRAPPER
chmod +x "$E2E_TMP/app"

start_xvfb
start_app "$E2E_TMP/app" "$CSV"

click_at "$MAIN_WINDOW" "$(cell_x 2)" "$(cell_y 1)"
keys Return
type_text "new"
keys Return

keys ctrl+s
failure="$(wait_window_name '^TavloEditor$')"
click_at "$failure" 10 10
keys Escape  # no other name
wait_window_gone '^TavloEditor$'
cmp -s "$CSV" "$E2E_TMP/old.csv" || fail "the first failed save left the file changed"

# Its own failed write is no other program's change: the failure again, whose Yes offers
# another name (cancelled here); asked about a change instead, Yes would have written.
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 2)"
keys ctrl+s
failure="$(wait_window_name '^TavloEditor$')"
click_at "$failure" 10 10
keys alt+y
wait_dialog '^保存|名前を付けて保存|Save As' >/dev/null
keys Escape
wait_window_gone '^保存|名前を付けて保存|Save As'
xdotool search --onlyvisible --name '^TavloEditor$' >/dev/null 2>&1 &&
  fail "the second save asked about a change by another program"
cmp -s "$CSV" "$E2E_TMP/old.csv" || fail "the second failed save left the file changed"
ls -A "$XDG_DATA_HOME"/*/before-save 2>/dev/null | grep -q . && fail "a copy stayed behind"

rm -f "$SMALL/filler"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 2)"
keys ctrl+s
{ printf '%098d,new\r\n' 7; tail -c +101 "$E2E_TMP/old.csv"; } >"$E2E_TMP/expected.csv"
wait_same_bytes "$E2E_TMP/expected.csv" "$CSV"
echo "full_disk_closed_folder: ok"
