#!/bin/bash
# Prints a sheet of several pages through the program onto a real CUPS queue (cups-pdf) and
# onto the PDF entry, and checks the pages and texts of both PDF files.
#   cups_print.sh PRINT_SHEET_TOOL
# Needs root, cups and printer-driver-cups-pdf; skips (exit 77) when cupsd cannot be started
# here, and never touches a scheduler that is already running.
set -u
TOOL="$1"
SKIP=77

skip() {
  echo "SKIP: $*"
  exit "$SKIP"
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for program in cupsd lpadmin lpstat pdfinfo pdftotext; do
  command -v "$program" >/dev/null 2>&1 || skip "$program is not installed"
done
[ "$(id -u)" = 0 ] || skip "starting cupsd needs root"
[ -f /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd ] || skip "printer-driver-cups-pdf is not installed"
if lpstat -r 2>/dev/null | grep -q "is running"; then
  skip "a CUPS scheduler is already running; it is left alone"
fi

WORK="$(mktemp -d)"
CUPSD_PID=""
QUEUE_ADDED=""
cleanup() {
  [ -n "$QUEUE_ADDED" ] && lpadmin -x cups-pdf 2>/dev/null
  if [ -n "$CUPSD_PID" ]; then
    kill "$CUPSD_PID" 2>/dev/null
    wait "$CUPSD_PID" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

cupsd -f >"$WORK/cupsd.log" 2>&1 &
CUPSD_PID=$!
for _ in $(seq 100); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  kill -0 "$CUPSD_PID" 2>/dev/null || break
  sleep 0.1
done
lpstat -r 2>/dev/null | grep -q "is running" || skip "cupsd did not start: $(cat "$WORK/cupsd.log")"
lpadmin -p cups-pdf -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null ||
  skip "the cups-pdf queue could not be added"
QUEUE_ADDED=1

# 150 rows of 14 columns: several pages down and across on A4.
CSV="$WORK/sheet.csv"
for i in $(seq 150); do
  line="r${i}c1"
  for j in $(seq 2 14); do line="$line,r${i}c${j}"; done
  printf '%s\r\n' "$line"
done >"$CSV"

export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"
export XDG_RUNTIME_DIR="$WORK/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# check_pdf FILE PAGES: page count, paper, and the first and last cells' texts.
check_pdf() {
  local pages
  pages="$(pdfinfo "$1" | awk '/^Pages:/ {print $2}')"
  [ "$pages" = "$2" ] || fail "$1 has $pages pages, the window counted $2"
  pdfinfo "$1" | grep -q "Page size:.*(A4)" || fail "$1 is not on A4"
  pdftotext -layout "$1" "$1.txt" || fail "no text in $1"
}

# The PDF entry.
result="$("$TOOL" "$CSV" "PDFファイルに出力" "$WORK/entry.pdf")" || fail "printing to a PDF file failed"
expected="${result#pages=}"
[ "$expected" -ge 4 ] || fail "the sheet should have several pages, not $expected"
check_pdf "$WORK/entry.pdf" "$expected"
grep -q "r1c1 " "$WORK/entry.pdf.txt" || fail "r1c1 is not in the PDF file"
grep -q "r150c14" "$WORK/entry.pdf.txt" || fail "r150c14 is not in the PDF file"
echo "PDF entry: $expected pages"

# The real queue: cups-pdf writes into the PDF folder of the job's user.
OUT_DIR="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
mkdir -p "$OUT_DIR"
touch "$WORK/marker"
result="$("$TOOL" "$CSV" cups-pdf)" || fail "printing on cups-pdf failed"
[ "${result#pages=}" = "$expected" ] || fail "the queue's job counted ${result#pages=} pages"
printed=""
for _ in $(seq 300); do
  printed="$(find "$OUT_DIR" -maxdepth 1 -name '*.pdf' -newer "$WORK/marker" | head -1)"
  [ -n "$printed" ] && ! lpstat -o cups-pdf 2>/dev/null | grep -q . && break
  sleep 0.2
done
[ -n "$printed" ] || fail "cups-pdf wrote no file into $OUT_DIR"
mv "$printed" "$WORK/queue.pdf"
check_pdf "$WORK/queue.pdf" "$expected"
# Ghostscript in the queue turns the fonts into Type 3 fonts whose characters pdftotext can
# no longer name (some it drops). What is left to compare is the layout of the texts: page by
# page, the same lines holding the same number of cells.
shape() { awk 'BEGIN { RS = "\f" } { n = split($0, lines, "\n"); s = ""
  for (i = 1; i <= n; i++) if (lines[i] ~ /[^ ]/) s = s " " split(lines[i], w, " +")
  print NR ":" s }' "$1"; }
[ "$(shape "$WORK/entry.pdf.txt")" = "$(shape "$WORK/queue.pdf.txt")" ] ||
  fail "the queue's pages are not laid out like the PDF file's"
echo "cups-pdf: $expected pages"
