#!/bin/bash
# The built package, unpacked into a temporary folder: its program opens a file under Xvfb,
# and once its desktop entry is installed into a temporary XDG_DATA_HOME the desktop names it
# as the program for CSV files. Skipped (77) when no package has been built.
source "$(dirname "$0")/e2e_lib.sh"
# Arguments: the built program (unused), the project folder, the version.
DEB="$(ls "$2"/tavlo-editor_"$3"_*.deb 2>/dev/null | head -n 1 || true)"
[ -n "$DEB" ] || { echo "no package tavlo-editor_$3_*.deb in $2: skipped"; exit 77; }
ROOT="$E2E_TMP/root"
dpkg -x "$DEB" "$ROOT"
APP="$ROOT/usr/bin/tavlo-editor"

# The desktop's choice: the entry and the associations it carries, as a package manager's
# trigger would index them.
mkdir -p "$XDG_DATA_HOME/applications"
cp "$ROOT/usr/share/applications/tavlo-editor.desktop" "$XDG_DATA_HOME/applications/"
update-desktop-database "$XDG_DATA_HOME/applications"
# Only the temporary folders count: what this machine has installed says nothing here.
default="$(XDG_DATA_DIRS="$E2E_TMP/none" XDG_CONFIG_DIRS="$E2E_TMP/none" \
  xdg-mime query default text/csv)"
[ "$default" == "tavlo-editor.desktop" ] || fail "default for text/csv: '$default'"
grep -q '^text/tab-separated-values=.*tavlo-editor.desktop' \
  "$XDG_DATA_HOME/applications/mimeinfo.cache" || fail "not offered for TSV files"
# Not the program for every text file: a .txt stays with the user's editor.
! grep -q '^text/plain=' "$XDG_DATA_HOME/applications/mimeinfo.cache" || fail "offered for text/plain"

printf 'a,b\r\n1,2\r\n' >"$E2E_TMP/sample.csv"
start_xvfb
# As the desktop starts it: the entry's command with the file in place of %f.
exec_line="$(sed -n 's/^Exec=//p' "$XDG_DATA_HOME/applications/tavlo-editor.desktop")"
[ "$exec_line" == "tavlo-editor -- %f" ] || fail "Exec: $exec_line"
"$APP" -- "$E2E_TMP/sample.csv" >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
main="$(wait_window_name 'sample\.csv$')"
[[ "$(window_name "$main")" == "TavloEditor - $E2E_TMP/sample.csv" ]] ||
  fail "caption: $(window_name "$main")"
# The manual is found where the package put it, beside bin/ under the same root.
[ -f "$ROOT/usr/share/tavlo-editor/help.htm" ] || fail "no manual in the package"
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""
echo "package_desktop: ok"
