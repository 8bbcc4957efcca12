#!/usr/bin/python3
"""Turns the number-format fixtures into cases of the import tests.

Run make_format_fixtures.js first (it writes the ExcelJS and SheetJS workbooks from
format_rows.json). This script converts the ExcelJS workbook with LibreOffice's headless
converter to .xls, .ods and .xlsx of LibreOffice's own, then writes every case's expected.cells
from LibreOffice's "as shown" CSV export of that very file (the first visible sheet), with the
deliberate differences below.
"""

import csv
import io
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# Where the import shows a cell differently from LibreOffice's export, on purpose:
DIFFERENCES = {
    # General writes its exponent with two digits or more, as spreadsheets show it in a cell
    # (the export writes three).
    "1E+020": "1E+20",
    # Times are rounded to the nearest second before they are shown (9:05:39.98 is 9:05:40);
    # the export cuts the fraction off.
    "2024/03/01 09:05:39": "2024/03/01 09:05:40",
}


# Formulas whose result is a truth value show TRUE and FALSE whatever the file kind; the
# export of an .xls shows them as 1 and 0.
TRUTH_ROWS = {"真偽の式": "TRUE", "偽の式": "FALSE"}


def soffice(args, profile):
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless"] + args,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def convert(source, case, filter_spec, ext, profile):
    folder = os.path.join(HERE, case)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with tempfile.TemporaryDirectory() as outdir:
        soffice(["--convert-to", f"{ext}:{filter_spec}", "--outdir", outdir, source], profile)
        shutil.copy(os.path.join(outdir, "book." + ext), os.path.join(folder, "book." + ext))


def shown_csv(book, sheet, profile):
    """LibreOffice's as-shown export of one sheet (counted from 1), UTF-8, comma-separated."""
    with tempfile.TemporaryDirectory() as outdir:
        options = f"44,34,76,1,,0,false,true,true,false,false,{sheet}"
        soffice(["--convert-to", f"csv:Text - txt - csv (StarCalc):{options}", "--outdir", outdir,
                 book], profile)
        produced = [f for f in os.listdir(outdir) if f.endswith(".csv")]
        with open(os.path.join(outdir, produced[0]), encoding="utf-8", newline="") as f:
            return list(csv.reader(io.StringIO(f.read())))


def column_letters(col):
    letters = ""
    while col:
        col, rest = divmod(col - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters


def escape(text):
    return (text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")
            .replace("\t", "\\t"))


def write_expected(case, rows):
    cells = {}
    for r, row in enumerate(rows, 1):
        for c, text in enumerate(row, 1):
            if text != "":
                cells[(r, c)] = DIFFERENCES.get(text, text)
        if row and row[0] in TRUTH_ROWS:
            cells[(r, 2)] = TRUTH_ROWS[row[0]]
    height = max((r for r, _ in cells), default=0)
    width = max((c for _, c in cells), default=0)
    with open(os.path.join(HERE, case, "expected.cells"), "w", encoding="utf-8",
              newline="\n") as out:
        out.write(f"size {height} {width}\n")
        for (r, c) in sorted(cells):
            out.write(f"{column_letters(c)}{r}\t{escape(cells[(r, c)])}\n")


def main():
    with tempfile.TemporaryDirectory() as profile:
        source = os.path.join(HERE, "formats_exceljs", "book.xlsx")
        convert(source, "formats_libreoffice_xls", "MS Excel 97", "xls", profile)
        convert(source, "formats_libreoffice_ods", "calc8", "ods", profile)
        convert(source, "formats_libreoffice_xlsx", "Calc MS Excel 2007 XML", "xlsx", profile)
        # The ExcelJS book and LibreOffice's copies keep a hidden first sheet.
        for case, ext, sheet in [("formats_exceljs", "xlsx", 2),
                                 ("formats_libreoffice_xls", "xls", 2),
                                 ("formats_libreoffice_ods", "ods", 2),
                                 ("formats_libreoffice_xlsx", "xlsx", 2),
                                 ("formats_sheetjs_xlsx", "xlsx", 1),
                                 ("formats_sheetjs_xls", "xls", 1)]:
            book = os.path.join(HERE, case, "book." + ext)
            write_expected(case, shown_csv(book, sheet, profile))


if __name__ == "__main__":
    main()
