#!/bin/bash
# Workbook import with real input. Two .xlsx fixtures are imported through シート >
# xls,xlsxからインポート and its file dialog (the path typed), the import window's OK pressed,
# and each sheet saved with File > 名前を付けて保存 through the real save dialog: the first under
# the name the dialog offers (the workbook's name with .csv, beside it), the second under a
# typed name. The saved bytes must be the fixture's expected cells as this program writes CSV:
# CP932, CR LF, every line as wide as the widest; a field that holds a comma, a double quote or
# a line break, or begins with a blank, in double quotes with its inner quotes doubled. Then a
# workbook of number formats as .xlsx and its .xls copy, each with a hidden first sheet and two
# visible ones (the list of sheets answered with Enter): both saved files hold the same bytes,
# the texts the formats show.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"
DATA="$(cd "$(dirname "$0")/../data/import" && pwd)"

# expected_csv CELLS: the CSV file the cells of an expected.cells table give.
expected_csv() {
  python3 - "$1" <<'EOF' | iconv -f UTF-8 -t CP932
import sys
cells, rows, cols = {}, 0, 0
with open(sys.argv[1], encoding="utf-8") as f:
    for line in f.read().split("\n"):
        if line.startswith("size "):
            rows, cols = (int(n) for n in line.split()[1:])
        elif line:
            ref, text = line.split("\t", 1)
            letters = ref.rstrip("0123456789")
            col = 0
            for ch in letters:
                col = col * 26 + ord(ch) - 64
            text = (text.replace("\\\\", "\0").replace("\\n", "\n").replace("\\r", "\r")
                    .replace("\\t", "\t").replace("\0", "\\"))
            cells[(int(ref[len(letters):]), col)] = text
def field(t):
    if any(ch in t for ch in ',"\r\n') or t[:1] in (" ", "\t", "\u3000", "\ufeff"):
        return '"' + t.replace('"', '""') + '"'
    return t
out = []
for r in range(1, rows + 1):
    out.append(",".join(field(cells.get((r, c), "")) for c in range(1, cols + 1)) + "\r\n")
sys.stdout.write("".join(out))
EOF
}

start_xvfb
start_app "$APP"
click_at "$MAIN_WINDOW" 80 70

# import_workbook PATH [list]: シート > xls,xlsxからインポート; with "list", the list of
# visible sheets is answered with Enter.
import_workbook() {
  keys alt+s x
  wait_dialog '^xls,xlsxからインポート$' >/dev/null
  keys ctrl+a
  type_text "$1"
  keys Return
  if [ "${2:-}" == "list" ]; then
    wait_dialog '^シートの選択$' >/dev/null
    keys Return
  fi
  wait_dialog '^インポート$' >/dev/null
  screenshot "$SHOTS/import_done_$(basename "$(dirname "$1")").png"
  keys Return
  wait_window_gone '^インポート$'
  # An imported sheet is an untitled document with unsaved changes.
  [ "$(window_name "$MAIN_WINDOW")" == "TavloEditor - *無題" ] \
    || fail "caption after the import: $(window_name "$MAIN_WINDOW")"
  click_at "$MAIN_WINDOW" 80 70
}

mkdir -p "$E2E_TMP/lo" "$E2E_TMP/wide"
cp "$DATA/xlsx_libreoffice/book.xlsx" "$E2E_TMP/lo/book.xlsx"
cp "$DATA/xlsx_wide/book.xlsx" "$E2E_TMP/wide/book.xlsx"

# Japanese text, numbers, dates and times, booleans, a formula's cached value, a line break
# in a cell, an empty row.
import_workbook "$E2E_TMP/lo/book.xlsx" list
save_as
expected_csv "$DATA/xlsx_libreoffice/expected.cells" >"$E2E_TMP/lo_expected.csv"
wait_same_bytes "$E2E_TMP/lo_expected.csv" "$E2E_TMP/lo/book.csv"
wait_caption book.csv
click_at "$MAIN_WINDOW" 80 70

# 40 columns, wider than the default sheet; the saved sheet replaced without a question.
import_workbook "$E2E_TMP/wide/book.xlsx"
save_as "$E2E_TMP/wide/wide_sheet.csv"
expected_csv "$DATA/xlsx_wide/expected.cells" >"$E2E_TMP/wide_expected.csv"
wait_same_bytes "$E2E_TMP/wide_expected.csv" "$E2E_TMP/wide/wide_sheet.csv"

# Number formats: the .xlsx and its .xls copy give the same bytes.
wait_caption wide_sheet.csv
click_at "$MAIN_WINDOW" 80 70
mkdir -p "$E2E_TMP/fmt"
cp "$DATA/formats_exceljs/book.xlsx" "$E2E_TMP/fmt/formats.xlsx"
cp "$DATA/formats_libreoffice_xls/book.xls" "$E2E_TMP/fmt/formats.xls"
import_workbook "$E2E_TMP/fmt/formats.xlsx" list
save_as "$E2E_TMP/fmt/from_xlsx.csv"
expected_csv "$DATA/formats_exceljs/expected.cells" >"$E2E_TMP/fmt_expected.csv"
wait_same_bytes "$E2E_TMP/fmt_expected.csv" "$E2E_TMP/fmt/from_xlsx.csv"
wait_caption from_xlsx.csv
click_at "$MAIN_WINDOW" 80 70
import_workbook "$E2E_TMP/fmt/formats.xls" list
save_as "$E2E_TMP/fmt/from_xls.csv"
wait_same_bytes "$E2E_TMP/fmt/from_xlsx.csv" "$E2E_TMP/fmt/from_xls.csv"

click_at "$MAIN_WINDOW" 80 70
keys alt+f x
wait_app_exit
echo "import_xlsx: ok"
