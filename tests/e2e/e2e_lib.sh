#!/bin/bash
# Helpers for driving the real program under Xvfb with real key and mouse events.
# Requires: Xvfb, xdotool, xauth (and imagemagick for screenshots).
set -euo pipefail

E2E_TMP="$(mktemp -d)"
export HOME="$E2E_TMP/home" XDG_DATA_HOME="$E2E_TMP/data" XDG_CONFIG_HOME="$E2E_TMP/config"
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Where screenshots go: E2E_SCREENSHOT_DIR keeps them to be looked at.
SHOTS="${E2E_SCREENSHOT_DIR:-$E2E_TMP}"
mkdir -p "$SHOTS"
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
XVFB_PID=""
APP_PID=""

cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  # Waited for: a server still going away could remove the socket of the next run's server,
  # which takes the same display number.
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$E2E_TMP/app.log" ]; then
    echo "--- the program's output:" >&2
    tail -n 40 "$E2E_TMP/app.log" >&2
  fi
  if [ -n "$XVFB_PID" ]; then
    kill -0 "$XVFB_PID" 2>/dev/null || echo "--- the X server has ended" >&2
    echo "--- the X server's output (display $DISPLAY):" >&2
    tail -n 20 "$E2E_TMP/xvfb.log" >&2
  fi
  exit 1
}

# Xvfb's -displayfd takes no lock on the display it picks, so two servers started at the same
# time both took :0 and one removed the other's socket. A numbered display is locked: a server
# finding its number taken ends at once, and the next number is tried.
start_xvfb() {
  local display
  for display in $(seq $((100 + $$ % 400)) $((139 + $$ % 400))); do
    # -noreset: by default the server resets when its last client leaves, and a program
    # started again right after a kill finds it resetting and cannot connect.
    Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp -noreset >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      if DISPLAY=":$display" xdotool getmouselocation >/dev/null 2>&1; then
        export DISPLAY=":$display"
        return 0
      fi
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  done
  fail "Xvfb did not start"
}

# start_app BINARY [ARGS...]: starts the program and waits for its main window.
start_app() {
  "$@" >"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
  # A start with a big file under the sanitizers may take a while on a loaded machine: up to a
  # minute, which costs a run that passes nothing.
  MAIN_WINDOW="$(wait_window_name 'TavloEditor - ' 600 "$APP_PID")"
  # The window shows before a file named on the command line fills it: wait for its name (a
  # question at the start may come first; the script that expects it checks the name itself).
  if [ $# -ge 2 ]; then caption_is "$2" 600 || true; fi
  # The file named on the command line is read on another thread from the start: Qt must
  # still take the thread that runs main for its own.
  ! grep -q "not created in the main() thread" "$E2E_TMP/app.log" || fail "Qt's main thread"
}

# caption_is NAME [TENTHS]: whether the main window's caption becomes "TavloEditor - NAME"
# within TENTHS tenths of a second (30 s unless given).
caption_is() {
  for _ in $(seq "${2:-300}"); do
    [ "$(window_name "$MAIN_WINDOW")" == "TavloEditor - $1" ] && return 0
    sleep 0.1
  done
  return 1
}

# wait_caption NAME [TENTHS]: waits for that caption, as caption_is; fails when it never comes.
wait_caption() {
  caption_is "$@" || fail "caption: '$(window_name "$MAIN_WINDOW")', not 'TavloEditor - $1'"
}

# wait_window_name PATTERN [TENTHS] [PID]: the id of the first visible window whose name
# matches, waited for up to TENTHS tenths of a second (30 s unless given); with PID, only a
# window of that process, so a killed program's window the X server still lists is not taken.
wait_window_name() {
  local id="" by_pid=()
  [ -n "${3:-}" ] && by_pid=(--pid "$3")
  for _ in $(seq "${2:-300}"); do
    id="$(xdotool search --onlyvisible "${by_pid[@]}" --name "$1" 2>/dev/null | head -1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window named '$1'"
}

window_name() { xdotool getwindowname "$1"; }
window_height() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^HEIGHT=//p'; }
window_width() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^WIDTH=//p'; }

# other_window_named PATTERN EXCEPT: the id of a visible window of that name other than EXCEPT
# (a message over a window of the same name), waited for up to 30 s.
other_window_named() {
  local id
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null || true); do
      [ "$id" != "$2" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  fail "no second window named '$1'"
}

# wait_focus WINDOW: waits until WINDOW has the keyboard focus. A dialog is listed as soon as
# it is mapped, before it takes the focus: keys sent then would go to the window under it.
wait_focus() {
  for _ in $(seq 300); do
    [ "$(xdotool getwindowfocus -f 2>/dev/null)" == "$1" ] && return 0
    sleep 0.1
  done
  fail "window $1 ($(window_name "$1" 2>/dev/null)) never took the keyboard focus"
}

# wait_dialog PATTERN: the id of the visible window whose name matches, once it has the focus.
wait_dialog() {
  local id
  id="$(wait_window_name "$1")"
  wait_focus "$id"
  echo "$id"
}

# program_windows: how many of the program's windows are visible, menus and open lists among
# them. wait_program_windows TEST N: waits until that count passes [ count TEST N ].
program_windows() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l; }
wait_program_windows() {
  for _ in $(seq 300); do
    [ "$(program_windows)" "$1" "$2" ] && return 0
    sleep 0.1
  done
  fail "the program shows $(program_windows) windows, not $1 $2"
}

# Where a cell is on the screen. The window fills the screen at 15 twips per pixel: the header
# row's top is at y 49, rows are 18 pixels high, the header column 40 pixels wide and the
# columns 73 pixels wide.
cell_x() { echo $((40 + 73 * ($1 - 1) + 36)); }    # column number, A = 1
cell_y() { echo $((49 + 18 + 18 * ($1 - 1) + 9)); }  # row number
header_y=$((49 + 9))                                 # the header row

# click_at WINDOW X Y: a left click at a point of a window (no window manager: focus by click).
click_at() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.2
}

# drag FROM_COLUMN FROM_ROW TO_COLUMN TO_ROW: a drag with the left button, by way of the point
# half-way, as a hand moves.
drag() {
  xdotool mousemove --window "$MAIN_WINDOW" "$(cell_x "$1")" "$(cell_y "$2")" mousedown 1
  sleep 0.2
  xdotool mousemove --window "$MAIN_WINDOW" "$(( ($(cell_x "$1") + $(cell_x "$3")) / 2 ))" \
    "$(( ($(cell_y "$2") + $(cell_y "$4")) / 2 ))"
  sleep 0.2
  xdotool mousemove --window "$MAIN_WINDOW" "$(cell_x "$3")" "$(cell_y "$4")"
  sleep 0.2
  xdotool mouseup 1
  sleep 0.4
}

keys() {
  xdotool key --delay 60 "$@"
  sleep 0.3
}

type_text() {
  xdotool type --delay 60 "$1"
  sleep 0.3
}

# kill_app: kills the program as a crash would (SIGKILL) and waits until its main window is
# gone from the X server, so the next start does not find the dead one.
kill_app() {
  kill -9 "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
  for _ in $(seq 100); do
    xdotool getwindowname "$MAIN_WINDOW" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  fail "the killed program's window stayed"
}

# wait_app_exit: waits (up to 30 s: a sanitizer build ends slowly) until the program has ended.
wait_app_exit() {
  for _ in $(seq 300); do
    kill -0 "$APP_PID" 2>/dev/null || { APP_PID=""; return 0; }
    sleep 0.1
  done
  fail "the program did not end"
}

# screenshot FILE: the screen, for the eye. A window just shown or changed paints a moment
# later, and nothing tells from outside when it has: the short wait is for that.
screenshot() {
  sleep 0.5
  import -window root "$1" 2>/dev/null || true
}

# wait_window_gone PATTERN: waits until no visible window's name matches.
wait_window_gone() {
  # A window may stay while slow work ends (printing in a sanitizer build on a busy machine).
  for _ in $(seq 600); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window named '$1' stayed open"
}

# wait_same_bytes EXPECTED FILE: waits until FILE holds exactly the bytes of EXPECTED (a save
# runs after the key that asks for it); on a timeout shows both and fails.
wait_same_bytes() {
  for _ in $(seq 300); do
    cmp -s "$1" "$2" && return 0
    sleep 0.1
  done
  cmp "$1" "$2" >&2 || true
  echo "expected:" >&2
  od -c "$1" | head -n 40 >&2 || true
  echo "got:" >&2
  od -c "$2" | head -n 40 >&2 || true
  fail "$2 differs from the expected bytes"
}

# wait_file_has FILE PATTERN MESSAGE: waits until FILE holds a line matching PATTERN (a save
# runs after the key that asks for it); fails with MESSAGE when it never does.
wait_file_has() {
  for _ in $(seq 300); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$3"
}

# save_as [PATH]: File > 名前を付けて保存 through the save dialog; the offered name unless a
# path is given.
save_as() {
  keys alt+f a
  wait_dialog '^保存|名前を付けて保存|Save As' >/dev/null
  if [ -n "${1:-}" ]; then
    keys ctrl+a
    type_text "$1"
  fi
  keys Return
}

# Print and sort windows, which several scripts drive.

# open_print_window: File > 印刷, past the no-printer message (no print server is reachable in
# a test, so the PDF entry is the only printer); sets MESSAGE and FORM, the print window on the
# whole screen, where the preview is large enough to read.
open_print_window() {
  keys alt+f p
  # Both are titled 印刷; the message comes first and is the smaller.
  MESSAGE="$(wait_dialog '^印刷$')"
  [ "$(window_height "$MESSAGE")" -lt 300 ] || fail "no no-printer message before the print window"
  keys Return
  FORM="$(other_window_named '^印刷$' "$MESSAGE")"
  xdotool windowmove "$FORM" 0 0 windowsize "$FORM" 1280 800
  for _ in $(seq 50); do [ "$(window_height "$FORM")" == 800 ] && break; sleep 0.1; done
}

# cp932 TEXT: the text (UTF-8 here, with \r\n escapes) in the program's default code page;
# expect TEXT: that as the expected file.
cp932() { printf "$1" | iconv -f UTF-8 -t CP932; }
expect() { cp932 "$1" >"$E2E_TMP/expected.csv"; }

# open_sort_dialog: シート > 並べ替え; sets SORT_DIALOG.
open_sort_dialog() {
  keys alt+s s
  SORT_DIALOG="$(wait_dialog '^並べ替え$')"
}
# The sort dialog's options sit in two rows of two, 130 px apart, the first at (86, 65).
option_x() { echo $((86 + ($1 % 2) * 130)); }
option_y() { echo $((65 + ($1 / 2) * 32)); }
# sorted: leaves the sort dialog with Enter and saves.
sorted() {
  keys Return
  wait_window_gone '^並べ替え$'
  click_at "$MAIN_WINDOW" "$(cell_x 4)" "$(cell_y 12)"
  keys ctrl+s
}
