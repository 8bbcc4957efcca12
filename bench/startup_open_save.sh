#!/bin/bash
# The real program under Xvfb: from process start until the window's caption names the file
# (start-up and open, told by bench/caption_wait as the caption changes), then File > Save
# (Alt+F, S) until the new file has replaced the old one.
# Wall seconds with the processor seconds the program used up to that moment. With
# --soffice, the same files are also loaded and saved by a headless office suite in the same
# run, for comparison (CP932 import and export filter options 44,34,64,1).
#
# Usage: bench/startup_open_save.sh [--soffice] BUILD_DIR FILE.csv...
# The benchmark files: build/bench/csv_bench FOLDER leaves cp932.csv and utf8.csv in FOLDER.
set -euo pipefail
WITH_SOFFICE=0
if [ "${1:-}" = "--soffice" ]; then
  WITH_SOFFICE=1
  shift
fi
BUILD_DIR="$(cd "$1" && pwd)"
shift
APP="$BUILD_DIR/tavlo-editor"
# The end-to-end runs' set-up: a private home and data folder, a locked X display, and the
# program and the server stopped on exit.
source "$(dirname "$0")/../tests/e2e/e2e_lib.sh"
TMP="$E2E_TMP"
start_xvfb

now() { date +%s.%N; }
# A pause that starts no process: waiting loops take no processor time from the program.
mkfifo "$TMP/never"
exec 9<>"$TMP/never"
pause() { read -r -t "$1" -u 9 || true; }
# Processor seconds of a running process (user + system).
cpu_of() {
  awk -v tck="$(getconf CLK_TCK)" '{ print ($14 + $15) / tck }' "/proc/$1/stat"
}

printf '%-14s %8s %14s %14s\n' file MB "start+open" "save"
for file in "$@"; do
  name="$(basename "$file")"
  copy="$TMP/$name"
  cp "$file" "$copy"
  mb="$(awk -v b="$(stat -c %s "$copy")" 'BEGIN { printf "%.1f", b / 1e6 }')"
  # The watcher listens before the program starts and takes no processor time until told.
  "$BUILD_DIR/bench/caption_wait" "TavloEditor - $copy" >"$TMP/caption" &
  WAIT_PID=$!
  until [ -s "$TMP/caption" ]; do sleep 0.01; done
  start="$(now)"
  "$APP" "$copy" >"$TMP/app.log" 2>&1 &
  APP_PID=$!
  while kill -0 "$WAIT_PID" 2>/dev/null; do
    kill -0 "$APP_PID" 2>/dev/null || { echo "the program ended:" >&2; cat "$TMP/app.log" >&2; exit 1; }
    pause 0.05
  done
  read -r opened window < <(sed -n 2p "$TMP/caption")
  open_cpu="$(cpu_of "$APP_PID")"
  # Without a window manager a click gives the focus.
  xdotool mousemove --window "$window" 400 300 click 1
  sleep 0.3
  xdotool key alt+f
  sleep 0.3
  touch "$TMP/before-save"
  save_start="$(now)"
  xdotool key s
  # The saved file replaces the old one by a rename: the name then has a newer time.
  until [ "$copy" -nt "$TMP/before-save" ]; do pause 0.005; done
  saved="$(now)"
  save_cpu="$(awk -v a="$(cpu_of "$APP_PID")" -v b="$open_cpu" 'BEGIN { print a - b }')"
  cmp -s "$file" "$copy" || echo "$name: the saved file differs" >&2
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
  awk -v n="$name" -v mb="$mb" -v s="$start" -v o="$opened" -v oc="$open_cpu" -v ss="$save_start" \
    -v e="$saved" -v sc="$save_cpu" \
    'BEGIN { printf "%-14s %8s %6.3f/%6.3f %6.3f/%6.3f\n", n, mb, o - s, oc, e - ss, sc }'
done

if [ "$WITH_SOFFICE" = 1 ]; then
  echo
  echo "office suite, headless load + save (wall/processor seconds):"
  # Its first start makes a profile; that is not what is measured.
  printf 'a,b\r\n' >"$TMP/warm.csv"
  soffice -env:UserInstallation="file://$TMP/office" --headless --convert-to csv \
    --outdir "$TMP/warm" "$TMP/warm.csv" >/dev/null 2>&1 || true
  for file in "$@"; do
    name="$(basename "$file")"
    mkdir -p "$TMP/out"
    /usr/bin/time -f "%e %U %S" -o "$TMP/time" soffice -env:UserInstallation="file://$TMP/office" \
      --headless --infilter="CSV:44,34,64,1" \
      --convert-to 'csv:Text - txt - csv (StarCalc):44,34,64,1' --outdir "$TMP/out" "$file" \
      >/dev/null 2>&1
    read -r wall user sys <"$TMP/time"
    awk -v n="$name" -v w="$wall" -v c="$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" \
      'BEGIN { printf "%-14s %6.3f/%6.3f\n", n, w, c }'
  done
fi
echo
echo "start+open: process start until the caption names the file; save: S in the open File menu until the file is replaced."
