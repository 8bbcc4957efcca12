#!/bin/bash
# Printing a long list with its titles and page numbers, and cancelling a long print.
# A sheet of 300 rows (titles in row 1) is opened and row 1 frozen (シート > 1行目を固定化);
# in the print window the titles' check box (off at first) and ページ番号 are ticked, and the
# PDF entry prints. Every page of the PDF starts with the title row and page 2 ends with
# "2 / N". The finished job says where the PDF went. Then a sheet of 800 pages is printed and
# cancelled in the progress dialog: no PDF is left, and the program says so.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"
command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null || fail "pdfinfo/pdftotext missing"
export CUPS_SERVER="$E2E_TMP/no-print-server"

start_xvfb
CSV="$E2E_TMP/list.csv"
awk 'BEGIN {
  printf "品番,品名,数量,単価,備考\r\n"
  for (r = 2; r <= 300; r++) printf "P%04d,品名%d,%d,%d,備考%d\r\n", r, r, r % 17, r * 10, r
}' >"$CSV"
start_app "$APP" "$CSV"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
keys alt+s 1  # シート > 1行目を固定化

open_print_window
screenshot "$SHOTS/print_titles_window.png"
# The options row lies under the first row of controls, 32 px from the top: its first check
# box (the titles', off) at the left. A click ticks it and gives it the focus; Alt+T takes it
# off and puts it back on; Tab moves to ページ番号, space ticks it.
click_at "$FORM" 14 42
keys alt+t alt+t Tab space
screenshot "$SHOTS/print_titles_preview.png"
keys Return            # 印刷開始
wait_dialog '^PDFファイルに出力$' >/dev/null
keys Return            # the offered name: list.pdf beside the sheet
PDF="$E2E_TMP/list.pdf"
# The message comes once the PDF is whole.
for _ in $(seq 600); do pdfinfo "$PDF" >/dev/null 2>&1 && break; sleep 0.1; done
DONE="$(other_window_named '^印刷$' "$FORM")"
wait_focus "$DONE"
screenshot "$SHOTS/print_titles_done.png"
keys Return
wait_window_gone '^印刷$'
pdfinfo "$PDF" >/dev/null 2>&1 || fail "no PDF beside the sheet"
pages="$(pdfinfo "$PDF" | sed -n 's/^Pages: *//p')"
[ "$pages" -ge 3 ] || fail "the PDF has $pages pages"
for page in $(seq "$pages"); do
  text="$(pdftotext -layout -f "$page" -l "$page" "$PDF" -)"
  first="$(grep -m1 . <<<"$text")"
  grep -q "品番 *品名 *数量 *単価 *備考" <<<"$first" || fail "page $page starts with '$first'"
  [ "$(grep -c "品番" <<<"$text")" == 1 ] || fail "page $page has its titles more than once"
  grep -q "^ *$page / $pages *$" <<<"$text" || fail "page $page has no '$page / $pages'"
done
pdftotext -layout -f 2 -l 2 "$PDF" - | grep -q "2 / $pages" || fail "no '2 / $pages' on page 2"
# The page numbers' check is kept (line 20), the file name's is off, the titles' kept (line 22).
settings="$(ls "$XDG_DATA_HOME"/*/mvprt* | head -1)"
mapfile -t lines < <(tr -d '\r' <"$settings")
[ "${#lines[@]}" == 22 ] && [ "${lines[19]}" == 1 ] && [ "${lines[20]}" == 0 ] &&
  [ "${lines[21]}" == 1 ] ||
  fail "settings file: ${lines[*]}"

# 800 pages: 44800 rows, 56 to an A4 page, of 9 columns that share its width; each cell's text
# is cut at its edge.
BIG="$E2E_TMP/big.csv"
awk 'BEGIN {
  for (r = 1; r <= 44800; r++) {
    line = ""
    for (c = 1; c <= 9; c++) line = line (c > 1 ? "," : "") "行" r "列" c "のとても長い品名と説明の文章です"
    printf "%s\r\n", line
  }
}' >"$BIG"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
keys alt+f x
wait_app_exit
start_app "$APP" "$BIG"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
open_print_window
keys Return            # 印刷開始
wait_dialog '^PDFファイルに出力$' >/dev/null
keys Return
# The progress dialog: its キャンセル button at its bottom right.
PROGRESS="$(other_window_named '^印刷$' "$FORM")"
screenshot "$SHOTS/print_progress.png"
click_at "$PROGRESS" $(($(window_width "$PROGRESS") - 50)) $(($(window_height "$PROGRESS") - 22))
# The message that follows, once the progress dialog has gone.
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^印刷$' 2>/dev/null | grep -qx "$PROGRESS" || break
  sleep 0.1
done
CANCELLED="$(other_window_named '^印刷$' "$FORM")"
wait_focus "$CANCELLED"
screenshot "$SHOTS/print_cancelled.png"
keys Return
wait_window_gone '^印刷$'
[ ! -e "$E2E_TMP/big.pdf" ] || fail "the cancelled print left big.pdf"
ls -A "$E2E_TMP" | grep -q '\.print-[0-9a-f]*$' && fail "the cancelled print left a partial file"
[ -n "$DONE" ] && [ -n "$CANCELLED" ] || fail "no message"

click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
keys alt+f x
wait_app_exit
echo "print_titles: ok"
