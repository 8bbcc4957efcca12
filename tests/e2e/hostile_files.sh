#!/bin/bash
# Hostile things in the data folder and a small workbook that would fill gigabytes, with real
# input. A named pipe sits where the print settings are kept: Ctrl+P still opens the print
# window (after the no-printer message), and closing it refuses to write into the pipe with a
# message, leaving the pipe as it was. Then an 800-byte .ods putting one cell in column XFD on
# all 1,048,576 rows is imported over an opened CSV file: it is refused within the budgets
# (10 s, 1.5 GB peak) and the sheet keeps its file.
source "$(dirname "$0")/e2e_lib.sh"
APP="$(readlink -f "$1")"
DATA="$(cd "$(dirname "$0")/../data/blow_up" && pwd)"
export CUPS_SERVER="$E2E_TMP/no-print-server"

# The data folder is named after the executable's folder; build and bin folders say nothing.
folder="$(basename "$(dirname "$APP")")"
case "$folder" in bin | sbin | libexec | build*) folder=TavloEditor ;; esac
DATA_FOLDER="$XDG_DATA_HOME/$folder"
mkdir -p "$DATA_FOLDER" && chmod 700 "$DATA_FOLDER"
name="$(basename "$APP")"
PIPE="$DATA_FOLDER/mvprt${name%%.*}"
mkfifo "$PIPE"

start_xvfb
CSV="$E2E_TMP/kept.csv"
printf 'keep,this\r\n' >"$CSV"
start_app "$APP" "$CSV"
click_at "$MAIN_WINDOW" 80 70

keys ctrl+p
MESSAGE="$(wait_window_name '^印刷$')"
wait_focus "$MESSAGE"
keys Return
FORM="$(other_window_named '^印刷$' "$MESSAGE")"
screenshot "$SHOTS/hostile_print_window.png"
click_at "$FORM" 508 17
keys Escape
# Closing writes the settings: the pipe is refused, named in a message.
REFUSED="$(wait_dialog '^TavloEditor$')"
screenshot "$SHOTS/hostile_settings_refused.png"
keys Return
wait_window_gone '^印刷$'
[ -p "$PIPE" ] || fail "the pipe at the settings path was replaced"

# The import dialog (シート > xls,xlsxからインポート), the path typed.
mkdir -p "$E2E_TMP/book"
cp "$DATA/ods_far_right_all_rows/book.ods" "$E2E_TMP/book/book.ods"
click_at "$MAIN_WINDOW" 80 70
keys alt+s x
wait_dialog '^xls,xlsxからインポート$' >/dev/null
keys ctrl+a
type_text "$E2E_TMP/book/book.ods"
started="$(date +%s.%N)"
xdotool key Return
wait_window_name '^インポート$' >/dev/null
ended="$(date +%s.%N)"
wait_dialog '^インポート$' >/dev/null
screenshot "$SHOTS/hostile_import_refused.png"
peak_kb="$(awk '/^VmHWM:/ { print $2 }' "/proc/$APP_PID/status")"
keys Return
wait_window_gone '^インポート$'
seconds="$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.1f", b - a }')"
echo "hostile_files: import refused after ${seconds} s, peak $((peak_kb / 1024)) MB"
awk -v s="$seconds" 'BEGIN { exit !(s <= 10) }' || fail "the import took ${seconds} s"
[ "$peak_kb" -le $((1536 * 1024)) ] || fail "peak memory $((peak_kb / 1024)) MB"
[ "$(window_name "$MAIN_WINDOW")" == "TavloEditor - $CSV" ] \
  || fail "the sheet was replaced: $(window_name "$MAIN_WINDOW")"

click_at "$MAIN_WINDOW" 80 70
keys alt+f x
wait_app_exit
echo "hostile_files: ok"
