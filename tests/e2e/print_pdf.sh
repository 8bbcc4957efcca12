#!/bin/bash
# Printing into a PDF file with real input. A sheet of 110 rows by 25 columns (Japanese text in
# column A, "R<row>C<col>" elsewhere) is opened, File > 印刷 shows the print window (after the
# no-printer message: no print server is reachable here, so the PDF entry is the only one);
# the preview is shot in A4 portrait, then the orientation becomes landscape (shot again), the
# paper A3 and the top margin 20, and 印刷開始 asks for the PDF's name, which is accepted as
# offered (the sheet's name with .pdf, beside it); a message says where it went. The PDF must have A3 landscape pages, six of
# them, in the order down then across, with the ink of page 1 starting at the margins; the
# settings file written on closing holds the choices.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"
command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null || fail "pdfinfo/pdftotext missing"

# The printers are the print server's: one that cannot be reached gives none, on any machine.
export CUPS_SERVER="$E2E_TMP/no-print-server"

start_xvfb
CSV="$E2E_TMP/sheet.csv"
awk 'BEGIN {
  for (r = 1; r <= 110; r++) {
    line = "行" r "の品名"
    for (c = 2; c <= 25; c++) line = line ",R" r "C" c
    printf "%s\r\n", line
  }
}' >"$CSV"
start_app "$APP" "$CSV"
click_at "$MAIN_WINDOW" 80 70

# The print window is sizable: on the whole screen the preview is large enough to read.
open_print_window
screenshot "$SHOTS/print_a4_portrait.png"

# At 15 twips per pixel the printer list is at (72, 8), 185 × 20 px; the tab order runs
# printer, paper, orientation, copies (the copies box is off for the PDF entry). A click opens
# the printer list, Escape closes it and leaves it the focus. The margin boxes sit in the bottom
# bar, 20 px high, the top margin's box at x 80, 33 px wide.
click_at "$FORM" 150 17
# Escape before the list has opened would close the window instead.
wait_program_windows -gt 2
keys Escape
keys Tab Tab Down      # orientation: 縦長 → 横長
screenshot "$SHOTS/print_a4_landscape.png"
keys shift+Tab Down    # paper: A4 → A3
form_height="$(window_height "$FORM")"
click_at "$FORM" 96 $((form_height - 11))
type_text "20"
screenshot "$SHOTS/print_a3_landscape.png"

keys Return            # 印刷開始, the window's default button
wait_dialog '^PDFファイルに出力$' >/dev/null
screenshot "$SHOTS/print_pdf_dialog.png"
keys Return            # the offered name
PDF="$E2E_TMP/sheet.pdf"
# The PDF appears whole once the job has ended (a slow build may still be writing it); a
# minute at most. The job then says where it went, in a message over the print window.
for _ in $(seq 600); do pdfinfo "$PDF" >/dev/null 2>&1 && break; sleep 0.1; done
pdfinfo "$PDF" >/dev/null 2>&1 || fail "no whole PDF beside the sheet"
DONE="$(other_window_named '^印刷$' "$FORM")"
wait_focus "$DONE"
keys Return
wait_window_gone '^印刷$'

# A3 landscape is 420 × 297 mm, 1190.55 × 841.89 points. With the top margin 20 (1195 twips)
# and the others 10 (597 twips) a page holds 54 rows of 275 twips (usable height 16838 − 1195 −
# 597 − 100 = 14946) and 20 columns of 1100 twips (usable width 23811 − 2 × 597 − 100 = 22517):
# 3 row pages × 2 column pages. With the margin left at 10 it would be 2 × 2.
info="$(pdfinfo "$PDF")"
pages="$(sed -n 's/^Pages: *//p' <<<"$info")"
[ "$pages" == 6 ] || fail "the PDF has $pages pages, not 6"
# Every page A3 landscape, within a point (Qt writes whole points: 1191 x 842).
pdfinfo -f 1 -l "$pages" "$PDF" | awk -v pages="$pages" '
  /^Page +[0-9]+ size:/ {
    n++
    if (!($4 > 1189.5 && $4 < 1191.5 && $6 > 840.9 && $6 < 842.9)) { print "page " $2 ": " $0; bad = 1 }
  }
  END { exit bad || n != pages }' >&2 || fail "not every page is A3 landscape"

# The margins on paper: page 1 drawn at 72 dpi starts its ink 597 twips (29.85 pt) from the
# left edge and 1195 twips (59.75 pt) from the top.
pdftoppm -f 1 -l 1 -r 72 -png "$PDF" "$E2E_TMP/page"
offset="$(convert "$E2E_TMP"/page*1.png -trim -format '%X %Y' info:)"
awk -v o="$offset" 'BEGIN { split(o, a, " "); exit !(a[1] >= 28 && a[1] <= 31 && a[2] >= 58 && a[2] <= 61) }' \
  || fail "page 1's ink starts at '$offset', not at the margins"

# Down the sheet first, then across.
page_text() { pdftotext -layout -f "$1" -l "$1" "$PDF" -; }
has() { grep -q -- "$2" <<<"$(page_text "$1")" || fail "page $1 lacks $2"; }
lacks() { grep -q -- "$2" <<<"$(page_text "$1")" && fail "page $1 holds $2"; true; }
has 1 "行1の品名"; has 1 "R54C20"; lacks 1 "R55C2\b"; lacks 1 "R1C21"
has 2 "行55の品名"; has 2 "R108C20"; lacks 2 "R109C2\b"
has 3 "行110の品名"; has 3 "R109C2\b"; lacks 3 "R1C2\b"
has 4 "R1C21"; has 4 "R54C25"; lacks 4 "行1の品名"; lacks 4 "R55C21"
has 5 "R55C21"; has 6 "R110C25"

# Closing wrote the settings: the PDF entry, paper index 2 (A3), orientation 1, top margin 20.
settings="$(ls "$XDG_DATA_HOME"/*/mvprt* 2>/dev/null | head -1 || true)"
[ -n "$settings" ] || fail "no print settings file"
mapfile -t lines < <(iconv -f CP932 -t UTF-8 "$settings" | tr -d '\r')
[ "${lines[0]}" == "PDFファイルに出力" ] && [ "${lines[2]}" == 2 ] && [ "${lines[3]}" == 1 ] &&
  [ "${lines[9]}" == 20 ] && [ "${lines[10]}" == 10 ] || fail "settings file: ${lines[*]}"

click_at "$MAIN_WINDOW" 80 70
keys alt+f x
wait_app_exit
echo "print_pdf: ok"
