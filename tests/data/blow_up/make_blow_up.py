#!/usr/bin/env python3
"""Small workbooks that would grow to gigabytes in the grid: a text far to the right on many
rows, and one long shared text shown by many cells. Standard library only; run from anywhere:

    python3 tests/data/blow_up/make_blow_up.py
"""
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
</Types>"""
ODS_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet><table:table table:name="S">"""
ODS_TAIL = "</table:table></office:spreadsheet></office:body></office:document-content>"


def xlsx(path, sheet_rows, shared=None):
    rels = f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="{REL_NS}/officeDocument" Target="xl/workbook.xml"/></Relationships>"""
    workbook = f"""<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>"""
    book_rels = (f'<?xml version="1.0" encoding="UTF-8"?>'
                 f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 f'<Relationship Id="rId1" Type="{REL_NS}/worksheet" Target="worksheets/sheet1.xml"/>')
    if shared is not None:
        book_rels += f'<Relationship Id="rId2" Type="{REL_NS}/sharedStrings" Target="sharedStrings.xml"/>'
    book_rels += "</Relationships>"
    sheet = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN_NS}"><sheetData>'
             + "".join(sheet_rows) + "</sheetData></worksheet>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", rels)
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", book_rels)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        if shared is not None:
            z.writestr("xl/sharedStrings.xml",
                       f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN_NS}" count="1" '
                       f'uniqueCount="1"><si><t>{shared}</t></si></sst>')


def ods(path, rows):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", ODS_HEAD + rows + ODS_TAIL, zipfile.ZIP_DEFLATED)


def far_right_rows(count):
    return [f'<row r="{r}"><c r="XFD{r}"><v>1</v></c></row>' for r in range(1, count + 1)]


def far_right_ods_row(repeat):
    return (f'<table:table-row table:number-rows-repeated="{repeat}">'
            '<table:table-cell table:number-columns-repeated="16383"/>'
            '<table:table-cell office:value-type="float" office:value="1"/></table:table-row>')


def case(name):
    folder = os.path.join(HERE, name)
    os.makedirs(folder, exist_ok=True)
    return folder


def main():
    # One cell in column XFD on each of 16,384 rows: a gigabyte of empty cells in the grid.
    xlsx(os.path.join(case("xlsx_far_right"), "book.xlsx"), far_right_rows(16384))
    # The same on a thousand rows, a wide but sparse sheet of ordinary size: it imports.
    xlsx(os.path.join(case("xlsx_far_right_fits"), "book.xlsx"), far_right_rows(1000))
    # One row repeated 16,384 times, and 1,048,576 times (the sheet's every row).
    ods(os.path.join(case("ods_far_right_repeat"), "book.ods"), far_right_ods_row(16384))
    ods(os.path.join(case("ods_far_right_all_rows"), "book.ods"), far_right_ods_row(1048576))
    # One shared text of 1,048,576 characters shown by 10,000 cells: 20 GB of copies.
    rows = [f'<row r="{r}"><c r="A{r}" t="s"><v>0</v></c></row>' for r in range(1, 10001)]
    xlsx(os.path.join(case("xlsx_shared_huge_text"), "book.xlsx"), rows, shared="x" * 1048576)


if __name__ == "__main__":
    main()
