#!/bin/bash
# Files the desktop hands over. The desktop entry, indexed in a temporary XDG_DATA_HOME, makes
# the program the one for CSV and TSV files but not for every text file. A spreadsheet's
# 「Unicode テキスト」 (UTF-16 LE with its mark, TAB-separated, named .txt) started as the entry
# starts it opens, and Ctrl+S writes the very same bytes; so does a .tsv. A path with spaces
# typed without quotes opens the file it names. A name of another kind gets the warning and
# the empty sheet stays.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"
ENTRY="$(dirname "$0")/../../data/tavlo-editor.desktop"

# The desktop's choice, as a package manager's trigger would index the entry; only the
# temporary folders count.
mkdir -p "$XDG_DATA_HOME/applications"
cp "$ENTRY" "$XDG_DATA_HOME/applications/"
update-desktop-database "$XDG_DATA_HOME/applications"
default_for() {
  XDG_DATA_DIRS="$E2E_TMP/none" XDG_CONFIG_DIRS="$E2E_TMP/none" xdg-mime query default "$1"
}
[ "$(default_for text/tab-separated-values)" == "tavlo-editor.desktop" ] ||
  fail "default for text/tab-separated-values: '$(default_for text/tab-separated-values)'"
[ "$(default_for text/plain)" != "tavlo-editor.desktop" ] || fail "the default for every .txt"
! grep -q '^text/plain=' "$XDG_DATA_HOME/applications/mimeinfo.cache" ||
  fail "offered for text/plain"

# started_as_the_entry FILE: the entry's command with FILE in place of %f; waits for the
# window that names FILE.
started_as_the_entry() {
  local exec_line
  exec_line="$(sed -n 's/^Exec=//p' "$ENTRY")"
  [ "$exec_line" == "tavlo-editor -- %f" ] || fail "Exec: $exec_line"
  "$APP" -- "$1" >"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
  MAIN_WINDOW="$(wait_window_name 'TavloEditor - ' 600)"
  wait_caption "$1" 600
}

start_xvfb
TXT="$E2E_TMP/Unicode テキスト.txt"
python3 - "$TXT" <<'PY'
import sys
open(sys.argv[1], "wb").write(b"\xff\xfe" + "氏名\t部署\r\n山田\t営業\r\n".encode("utf-16-le"))
PY
cp "$TXT" "$E2E_TMP/txt.orig"
started_as_the_entry "$TXT"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
keys ctrl+s
wait_same_bytes "$E2E_TMP/txt.orig" "$TXT"
# B2 holds 営業 when the TAB split the line: emptied, the file ends in an empty field.
click_at "$MAIN_WINDOW" "$(cell_x 2)" "$(cell_y 2)"
keys Delete
keys ctrl+s
python3 - "$E2E_TMP/expected" <<'PY'
import sys
open(sys.argv[1], "wb").write(b"\xff\xfe" + "氏名\t部署\r\n山田\t\r\n".encode("utf-16-le"))
PY
wait_same_bytes "$E2E_TMP/expected" "$TXT"
keys alt+f x
wait_app_exit

# A .tsv in a folder whose name has a space, typed without quotes: the names arrive apart.
mkdir -p "$E2E_TMP/My Files"
TSV="$E2E_TMP/My Files/list.tsv"
printf 'a\tb\r\n1\t2\r\n' >"$TSV"
cp "$TSV" "$E2E_TMP/tsv.orig"
# shellcheck disable=SC2086 # split on purpose, as an unquoted path is
"$APP" $E2E_TMP/My Files/list.tsv >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
MAIN_WINDOW="$(wait_window_name 'TavloEditor - ' 600)"
wait_caption "$TSV" 600
click_at "$MAIN_WINDOW" "$(cell_x 2)" "$(cell_y 2)"
keys ctrl+s
wait_same_bytes "$E2E_TMP/tsv.orig" "$TSV"
keys alt+f x
wait_app_exit

# Another kind of file: the warning, and the empty sheet stays.
"$APP" "$E2E_TMP/report.pdf" >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
box="$(wait_window_name '^TavloEditor$')"
screenshot "$SHOTS/command_line_txt.png"
xdotool key --window "$box" Return || true
click_at "$box" 10 10 || true
keys Return
main="$(wait_window_name 'TavloEditor - ')"
[[ "$(window_name "$main")" == "TavloEditor - 無題" ]] || fail "caption: $(window_name "$main")"
echo "command_line_txt: ok"
