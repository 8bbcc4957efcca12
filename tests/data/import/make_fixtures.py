#!/usr/bin/python3
"""Writes the workbook fixtures of the import tests, each with the sheet it should give.

Run from anywhere with Debian's python3 (python3-openpyxl, python3-xlwt) and LibreOffice's
headless converter on the PATH. Every case folder gets book.<ext> and expected.cells:

    size <rows> <cols>
    <cell>\t<text>

one line per non-empty cell, the text with \\n, \\r, \\t and \\\\ escaped. A case without
expected.cells must fail; its expected.failure holds the stage number.
"""

import datetime
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
import xlwt
from openpyxl.utils import get_column_letter

HERE = os.path.dirname(os.path.abspath(__file__))


def case_dir(name):
    path = os.path.join(HERE, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def escape(text):
    return (text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")
            .replace("\t", "\\t"))


def write_expected(folder, cells):
    """cells: {(row, col): text}, counted from 1."""
    cells = {k: v for k, v in cells.items() if v != ""}
    rows = max((r for r, _ in cells), default=0)
    cols = max((c for _, c in cells), default=0)
    with open(os.path.join(folder, "expected.cells"), "w", encoding="utf-8", newline="\n") as out:
        out.write(f"size {rows} {cols}\n")
        for (r, c) in sorted(cells):
            out.write(f"{get_column_letter(c)}{r}\t{escape(cells[(r, c)])}\n")


def write_failure(folder, stage):
    with open(os.path.join(folder, "expected.failure"), "w", encoding="utf-8") as out:
        out.write(f"{stage}\n")


def convert(source, folder, filter_spec, ext):
    """LibreOffice's headless converter, in a private profile so it never meets a running one."""
    with tempfile.TemporaryDirectory() as profile, tempfile.TemporaryDirectory() as outdir:
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                        "--convert-to", f"{ext}:{filter_spec}", "--outdir", outdir, source],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        produced = os.path.join(outdir, os.path.splitext(os.path.basename(source))[0] + "." + ext)
        shutil.copy(produced, os.path.join(folder, "book." + ext))


# ---- the common sheet: Japanese text, numbers, dates, booleans, formulas, empty cells ----

def fill_common(ws):
    """Fills a worksheet and returns what the import should show (formulas by their values)."""
    ws["A1"] = "名前"
    ws["B1"] = "数量"
    ws["C1"] = "日付"
    ws["D1"] = "備考"
    ws["A2"] = "りんご"
    ws["B2"] = 3
    ws["C2"] = datetime.date(2024, 3, 1)
    ws["C2"].number_format = "yyyy/m/d"
    ws["D2"] = "一行目\n二行目"
    ws["A3"] = "みかん"
    ws["B3"] = 0.1
    ws["C3"] = datetime.datetime(2024, 3, 1, 13, 45, 30)
    ws["C3"].number_format = "yyyy/mm/dd hh:mm:ss"
    ws["D3"] = True
    ws["A4"] = "合計"
    ws["B4"] = "=B2+B3"
    ws["C4"] = datetime.time(13, 45, 30)
    ws["C4"].number_format = "h:mm:ss"
    ws["D4"] = False
    # Row 5 left empty; row 6 has a gap at B.
    ws["A6"] = 81022745596535296
    ws["C6"] = -12.5
    ws["D6"] = '=A2&"ジュース"'
    ws["A7"] = 1234567.891
    ws["B7"] = datetime.date(2024, 12, 31)
    ws["B7"].number_format = 'yyyy"年"m"月"d"日"'
    return {
        (1, 1): "名前", (1, 2): "数量", (1, 3): "日付", (1, 4): "備考",
        (2, 1): "りんご", (2, 2): "3", (2, 3): "2024/3/1", (2, 4): "一行目\n二行目",
        (3, 1): "みかん", (3, 2): "0.1", (3, 3): "2024/03/01 13:45:30", (3, 4): "TRUE",
        (4, 1): "合計", (4, 2): "3.1", (4, 3): "13:45:30", (4, 4): "FALSE",
        (6, 1): "8.10227455965353E+16", (6, 3): "-12.5", (6, 4): "りんごジュース",
        (7, 1): "1234567.891", (7, 2): "2024年12月31日",
    }


def make_openpyxl_cases():
    # openpyxl stores formulas without results: those cells come in empty.
    folder = case_dir("xlsx_openpyxl")
    wb = openpyxl.Workbook()
    expected = fill_common(wb.active)
    wb.create_sheet("二枚目")["A1"] = "読まれないシート"
    wb.save(os.path.join(folder, "book.xlsx"))
    expected.pop((4, 2))
    expected.pop((6, 4))
    write_expected(folder, expected)

    # The same workbook through LibreOffice: formulas now carry their cached values.
    source = os.path.join(folder, "book.xlsx")
    full = fill_common(openpyxl.Workbook().active)
    lo = case_dir("xlsx_libreoffice")
    convert(source, lo, "Calc MS Excel 2007 XML", "xlsx")
    write_expected(lo, full)
    ods = case_dir("ods_libreoffice")
    convert(source, ods, "calc8", "ods")
    write_expected(ods, full)
    biff8 = case_dir("xls_libreoffice_biff8")
    convert(source, biff8, "MS Excel 97", "xls")
    write_expected(biff8, full)

    # Wider than the default sheet: 40 columns, 3 rows.
    wide = case_dir("xlsx_wide")
    wb = openpyxl.Workbook()
    ws = wb.active
    expected = {}
    for c in range(1, 41):
        for r in range(1, 4):
            ws.cell(row=r, column=c, value=f"{get_column_letter(c)}{r}")
            expected[(r, c)] = f"{get_column_letter(c)}{r}"
    wb.save(os.path.join(wide, "book.xlsx"))
    write_expected(wide, expected)

    # 3 rows x 4 columns, the size rule's plain case.
    small = case_dir("xlsx_3x4")
    wb = openpyxl.Workbook()
    ws = wb.active
    expected = {}
    for r in range(1, 4):
        for c in range(1, 5):
            ws.cell(row=r, column=c, value=r * 10 + c)
            expected[(r, c)] = str(r * 10 + c)
    wb.save(os.path.join(small, "book.xlsx"))
    write_expected(small, expected)


def make_xlwt_case():
    folder = case_dir("xls_xlwt")
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("シート1")
    date_style = xlwt.easyxf(num_format_str="yyyy/mm/dd")
    time_style = xlwt.easyxf(num_format_str="h:mm:ss")
    ws.write(0, 0, "名前")
    ws.write(0, 1, "値")
    ws.write(1, 0, "整数")
    ws.write(1, 1, 42)
    ws.write(2, 0, "小数")
    ws.write(2, 1, 0.1)
    ws.write(3, 0, "大きな数")
    ws.write(3, 1, 81022745596535296)
    ws.write(4, 0, "日付")
    ws.write(4, 1, datetime.date(2024, 3, 1), date_style)
    ws.write(5, 0, "時刻")
    ws.write(5, 1, 45351.5732638889, time_style)
    ws.write(6, 0, "真偽")
    ws.write(6, 1, True)
    ws.write(7, 0, "改行")
    ws.write(7, 1, "上\n下")
    ws.write(9, 3, "離れたセル")
    wb.add_sheet("Sheet2").write(0, 0, "読まれないシート")
    wb.save(os.path.join(folder, "book.xls"))
    write_expected(folder, {
        (1, 1): "名前", (1, 2): "値", (2, 1): "整数", (2, 2): "42",
        (3, 1): "小数", (3, 2): "0.1", (4, 1): "大きな数", (4, 2): "8.10227455965353E+16",
        (5, 1): "日付", (5, 2): "2024/03/01", (6, 1): "時刻", (6, 2): "13:45:30",
        (7, 1): "真偽", (7, 2): "TRUE", (8, 1): "改行", (8, 2): "上\n下",
        (10, 4): "離れたセル",
    })


# ---- a package written part by part: what the libraries above never produce ----

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
</Types>"""

REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def write_package(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            z.writestr(name, text)


def make_handmade_xlsx():
    folder = case_dir("xlsx_handmade")
    root_rels = f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="{REL_NS}/officeDocument" Target="/xl/workbook.xml"/>
</Relationships>"""
    workbook = f"""<?xml version="1.0" encoding="UTF-8"?>
<x:workbook xmlns:x="{MAIN_NS}" xmlns:r="{REL_NS}">
<x:workbookPr date1904="1"/>
<x:sheets><x:sheet name="グラフ" sheetId="3" r:id="rId9"/><x:sheet name="データ" sheetId="1" r:id="rId7"/><x:sheet name="後" sheetId="2" r:id="rId1"/></x:sheets>
</x:workbook>"""
    workbook_rels = f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="{REL_NS}/worksheet" Target="/xl/worksheets/later.xml"/>
<Relationship Id="rId7" Type="{REL_NS}/worksheet" Target="/xl/worksheets/data%20sheet.xml"/>
<Relationship Id="rId9" Type="{REL_NS}/chartsheet" Target="chartsheets/sheet1.xml"/>
<Relationship Id="rId3" Type="{REL_NS}/sharedStrings" Target="../xl/strings.xml"/>
<Relationship Id="rId4" Type="{REL_NS}/styles" Target="/xl/styles.xml"/>
</Relationships>"""
    strings = f"""<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="{MAIN_NS}" count="4" uniqueCount="4">
<si><t>東京</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh><phoneticPr fontId="1"/></si>
<si><r><rPr><b/></rPr><t>太字</t></r><r><t xml:space="preserve"> と普通</t></r></si>
<si><t>改行_x000D_
あり</t></si>
<si><t>_x005F_x0041_ と _x0041_</t></si>
</sst>"""
    styles = f"""<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="{MAIN_NS}">
<numFmts count="2"><numFmt numFmtId="164" formatCode="[$-411]ggge&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="165" formatCode="0.00E+00"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="46"/></cellXfs>
</styleSheet>"""
    sheet = f"""<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="{MAIN_NS}">
<dimension ref="A1:XFD1048576"/>
<sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>
<row r="2"><c r="A2" t="inlineStr"><is><t>インライン</t></is></c><c r="B2" t="inlineStr"><is><r><t>リッチ</t></r><r><t>文字</t></r><rPh sb="0" eb="1"><t>ヨミ</t></rPh></is></c></row>
<row><c><v>1</v></c><c><v>2.5</v></c><c/><c><v>4</v></c></row>
<row r="5"><c r="A5" t="str"><f>"文字"&amp;"列"</f><v>文字列</v></c><c r="B5" t="b"><f>1=1</f><v>1</v></c><c r="C5" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="D5"><f>SUM(A3:B3)</f><v>3.5</v></c><c r="E5"><f>NOW()</f></c></row>
<row r="6"><c r="A6" s="1"><v>0</v></c><c r="B6" s="1"><v>43890</v></c><c r="C6" s="2"><v>43890</v></c><c r="D6" s="3"><v>12345</v></c><c r="E6" s="4"><v>1.5</v></c></row>
<row r="7"><c r="A7" t="d"><v>2024-03-01T13:45:30</v></c><c r="B7"><v>1E+300</v></c><c r="C7"><v>1.0000000000000001E-3</v></c><c r="D7"><v> 12 </v></c></row>
<row r="9"><c r="C9" t="inlineStr"><is><t>最後</t></is></c></row>
</sheetData>
</worksheet>"""
    later = f"""<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="{MAIN_NS}"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>違う</t></is></c></row></sheetData></worksheet>"""
    write_package(os.path.join(folder, "book.xlsx"), [
        ("[Content_Types].xml", CONTENT_TYPES),
        ("_rels/.rels", root_rels),
        ("xl/workbook.xml", workbook),
        ("xl/_rels/workbook.xml.rels", workbook_rels),
        ("xl/strings.xml", strings),
        ("xl/styles.xml", styles),
        ("xl/worksheets/data sheet.xml", sheet),
        ("xl/worksheets/later.xml", later),
    ])
    # date1904: serial 0 is 1904/01/01, 43890 is 2024/03/01.
    write_expected(folder, {
        (1, 1): "東京", (1, 2): "太字 と普通", (1, 3): "改行\r\nあり", (1, 4): "_x0041_ と A",
        (2, 1): "インライン", (2, 2): "リッチ文字",
        (3, 1): "1", (3, 2): "2.5", (3, 4): "4",
        (5, 1): "文字列", (5, 2): "TRUE", (5, 3): "#DIV/0!", (5, 4): "3.5",
        (6, 1): "1904/01/01", (6, 2): "2024/03/01", (6, 3): "令和6年3月1日", (6, 4): "1.23E+04",
        (6, 5): "36:00:00",
        (7, 1): "2024/03/01 13:45:30", (7, 2): "1E+300", (7, 3): "0.001", (7, 4): "12",
        (9, 3): "最後",
    })


def make_handmade_ods():
    # Repeated rows and columns, value types, paragraphs, spaces, a note left out, and
    # LibreOffice's trailing empty rows up to the last row of the sheet.
    folder = case_dir("ods_handmade")
    content = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">
<office:body><office:spreadsheet>
<table:table table:name="一">
<table:table-column table:number-columns-repeated="3"/>
<table:table-header-rows>
<table:table-row><table:table-cell office:value-type="string"><text:p>見出し</text:p></table:table-cell><table:table-cell table:number-columns-repeated="2" office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell></table:table-row>
</table:table-header-rows>
<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="string"><text:p>二行<text:s text:c="2"/>重ね</text:p><text:p>段落<text:tab/>二<text:line-break/>三</text:p><office:annotation><text:p>メモ</text:p></office:annotation></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="5"/></table:table-row>
<table:table-row><table:table-cell office:value-type="percentage" office:value="0.25"><text:p>25%</text:p></table:table-cell><table:table-cell office:value-type="date" office:date-value="2024-03-01"><text:p>2024年3月1日</text:p></table:table-cell><table:table-cell office:value-type="date" office:date-value="2024-03-01T13:45:29.6"/><table:table-cell office:value-type="time" office:time-value="PT37H05M00S"/><table:table-cell office:value-type="boolean" office:boolean-value="false"><text:p>偽</text:p></table:table-cell><table:covered-table-cell/><table:table-cell office:value-type="currency" office:currency="JPY" office:value="1500"><text:p>¥1,500</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="1048568"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
</table:table>
<table:table table:name="二"><table:table-row><table:table-cell office:value-type="string"><text:p>読まない</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document-content>"""
    path = os.path.join(folder, "book.ods")
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content, zipfile.ZIP_DEFLATED)
    write_expected(folder, {
        (1, 1): "見出し", (1, 2): "7", (1, 3): "7",
        (2, 1): "二行  重ね\n段落\t二\n三", (3, 1): "二行  重ね\n段落\t二\n三",
        (7, 1): "0.25", (7, 2): "2024/03/01", (7, 3): "2024/03/01 13:45:30", (7, 4): "37:05:00",
        (7, 5): "FALSE", (7, 7): "1500",
    })


# ---- a compound file written sector by sector, for streams no library writes ----

def compound_file(streams):
    """A version 3 compound file holding the given streams (name, bytes), each padded to at
    least 4096 bytes so that all of them live in regular sectors."""
    sector = 512
    body = []  # sectors after the header
    fat = []
    entries = []
    for name, data in streams:
        data = data + b"\0" * max(0, 4096 - len(data))
        data += b"\0" * (-len(data) % sector)
        start = len(body)
        count = len(data) // sector
        for i in range(count):
            body.append(data[i * sector:(i + 1) * sector])
            fat.append(start + i + 1 if i + 1 < count else 0xFFFFFFFE)
        entries.append((name, 2, start, len(data)))
    dir_start = len(body)
    directory = b""

    def entry(name, kind, left, right, child, start, size):
        raw = name.encode("utf-16-le") + b"\0\0"
        return (raw.ljust(64, b"\0") + struct.pack("<HBB", len(raw), kind, 1) +
                struct.pack("<III", left, right, child) + b"\0" * 16 + b"\0" * 4 + b"\0" * 16 +
                struct.pack("<IQ", start, size))

    none = 0xFFFFFFFF
    # The root's children chained through right links.
    directory += entry("Root Entry", 5, none, none, 1 if entries else none, 0xFFFFFFFE, 0)
    for i, (name, kind, start, size) in enumerate(entries):
        right = i + 2 if i + 1 < len(entries) else none
        directory += entry(name, kind, none, right, none, start, size)
    directory += b"\0" * (-len(directory) % sector)
    for i in range(len(directory) // sector):
        body.append(directory[i * sector:(i + 1) * sector])
        fat.append(dir_start + i + 1 if i + 1 < len(directory) // sector else 0xFFFFFFFE)
    fat_start = len(body)
    fat_sectors = (len(fat) + 1 + 127) // 128
    for _ in range(fat_sectors):
        fat.append(0xFFFFFFFD)
    fat += [0xFFFFFFFF] * (-len(fat) % 128)
    for i in range(fat_sectors):
        body.append(struct.pack("<128I", *fat[i * 128:(i + 1) * 128]))
    difat = [fat_start + i for i in range(fat_sectors)] + [0xFFFFFFFF] * (109 - fat_sectors)
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 +
              struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6 +
              struct.pack("<9I", 0, fat_sectors, dir_start, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE,
                          0) + struct.pack("<109I", *difat))
    assert len(header) == 512, len(header)
    return header + b"".join(body)


def biff(record_type, data=b""):
    return struct.pack("<HH", record_type, len(data)) + data


def make_crafted_xls_cases():
    bof_globals = biff(0x0809, struct.pack("<HHHHII", 0x0600, 0x0005, 0, 0, 0, 0))
    bof_sheet = biff(0x0809, struct.pack("<HHHHII", 0x0600, 0x0010, 0, 0, 0, 0))

    # The shared strings cut across CONTINUE records: in the middle of a compressed string,
    # and in the middle of a string whose continuation switches to two-byte characters; a
    # rich-text string and a phonetic block skipped; a formula with a text result.
    def sst_string(text, high, runs=0, ext=b""):
        flags = (1 if high else 0) | (8 if runs else 0) | (4 if ext else 0)
        head = struct.pack("<HB", len(text), flags)
        if runs:
            head += struct.pack("<H", runs)
        if ext:
            head += struct.pack("<I", len(ext))
        chars = text.encode("utf-16-le") if high else text.encode("latin-1")
        return head, chars, b"\0\0\0\0" * runs + ext

    h1, c1, t1 = sst_string("abcdefghij", False)
    h2, c2, t2 = sst_string("漢字カナ", True, runs=1, ext=b"\x01\0\0\0\0\0\0\0")
    h3, c3, t3 = sst_string("ABCあいう", True)
    sst_head = struct.pack("<II", 3, 3)
    # Record 1: string 1 up to "abcde"; CONTINUE: flags 0, "fghij", string 2 whole, string 3
    # up to "ABC" stored as two-byte; CONTINUE: flags 1, "あいう".
    part1 = sst_head + h1 + c1[:5]
    part2 = b"\x00" + c1[5:] + t1 + h2 + c2 + t2 + h3 + c3[:6]
    part3 = b"\x01" + c3[6:] + t3
    globals_ = (bof_globals + biff(0x0042, struct.pack("<H", 1200)) +
                biff(0x00FC, part1) + biff(0x003C, part2) + biff(0x003C, part3))
    cells = (bof_sheet +
             biff(0x00FD, struct.pack("<HHHI", 0, 0, 15, 0)) +
             biff(0x00FD, struct.pack("<HHHI", 0, 1, 15, 1)) +
             biff(0x00FD, struct.pack("<HHHI", 1, 0, 15, 2)) +
             biff(0x0006, struct.pack("<HHH", 1, 1, 15) + b"\0\0\0\0\0\0\xFF\xFF" +
                  struct.pack("<HI", 0, 0) + b"\0\0") +
             biff(0x04BC, b"\0" * 10) +
             biff(0x0207, struct.pack("<HB", 4, 0) + b"ab") + biff(0x003C, b"\x01" + "かな".encode("utf-16-le")) +
             biff(0x00BD, struct.pack("<HHHIHIH", 2, 0, 15, (7 << 2) | 2, 15, (12345 << 2) | 3, 1)) +
             biff(0x0205, struct.pack("<HHHBB", 3, 0, 15, 0x2A, 1)) +
             biff(0x0201, struct.pack("<HHH", 3, 1, 15)) +
             biff(0x000A))
    # BOUNDSHEET needs the sheet's offset: globals + its own record + EOF.
    boundsheet_len = 4 + 8 + 2
    sheet_offset = len(globals_) + boundsheet_len + 4
    name = b"\x02\x00S1"
    workbook = (globals_ + biff(0x0085, struct.pack("<IBB", sheet_offset, 0, 0) + name) +
                biff(0x000A) + cells)
    assert len(globals_) + 4 + 6 + len(name) + 4 == sheet_offset
    folder = case_dir("xls_continue")
    with open(os.path.join(folder, "book.xls"), "wb") as out:
        out.write(compound_file([("Workbook", workbook)]))
    write_expected(folder, {
        (1, 1): "abcdefghij", (1, 2): "漢字カナ", (2, 1): "ABCあいう", (2, 2): "abかな",
        (3, 1): "7", (3, 2): "123.45", (4, 1): "#N/A",
    })

    # An encrypted .xls (FILEPASS) and an encrypted .xlsx (an encrypted package in a compound
    # file): both must say they are protected.
    folder = case_dir("xls_encrypted")
    with open(os.path.join(folder, "book.xls"), "wb") as out:
        out.write(compound_file([("Workbook", bof_globals + biff(0x002F, b"\0\0") + biff(0x000A))]))
    write_failure(folder, 3)
    folder = case_dir("xlsx_encrypted")
    with open(os.path.join(folder, "book.xlsx"), "wb") as out:
        out.write(compound_file([("EncryptionInfo", b"\x04\x00\x04\x00"),
                                 ("EncryptedPackage", b"\x10" * 64)]))
    write_failure(folder, 3)


def make_biff5_case():
    """Excel 5.0/95 records with Shift_JIS texts (code page 932). The converter here reads but
    no longer writes this format, so the records are written one by one and then read back by
    the converter, which must see the same sheet."""
    def text(value):
        return value.encode("cp932")

    def bof(kind):
        return biff(0x0809, struct.pack("<HHHH", 0x0500, kind, 0x0DBB, 0x07CC))

    def xf(fmt, style):
        return biff(0x00E0, struct.pack("<HHHHIHH", 0, fmt, 0xFFF5 if style else 0x0001, 0x20C0,
                                        0, 0, 0))

    font = text("ＭＳ Ｐゴシック")
    globals_ = (bof(0x0005) + biff(0x0042, struct.pack("<H", 932)) +
                biff(0x0022, struct.pack("<H", 0)) +
                biff(0x0031, struct.pack("<HHHHHBBBBB", 220, 0, 0x7FFF, 400, 0, 0, 0, 128, 0,
                                         len(font)) + font) * 5 +
                biff(0x041E, struct.pack("<HB", 164, 10) + b"yyyy/mm/dd") +
                b"".join(xf(0, True) for _ in range(15)) + xf(0, False) + xf(164, False))
    sheet_name = text("表")

    def label(row, col, value):
        data = text(value)
        return biff(0x0204, struct.pack("<HHHH", row, col, 15, len(data)) + data)

    formula_text = text("かな")
    cells = (bof(0x0010) +
             biff(0x0000, struct.pack("<HHHHH", 0, 4, 0, 3, 0)) +
             label(0, 0, "名前") + label(0, 1, "値") +
             label(1, 0, "整数") + biff(0x027E, struct.pack("<HHHI", 1, 1, 15, (42 << 2) | 2)) +
             label(2, 0, "小数") + biff(0x0203, struct.pack("<HHHd", 2, 1, 15, 0.1)) +
             label(3, 0, "日付") + biff(0x0203, struct.pack("<HHHd", 3, 1, 16, 45352.0)) +
             label(4, 0, "数式") +
             biff(0x0006, struct.pack("<HHH", 4, 1, 15) + b"\0\0\0\0\0\0\xFF\xFF" +
                  struct.pack("<HIH", 0, 0, 2 + len(formula_text)) + b"\x17" +
                  bytes([len(formula_text)]) + formula_text) +
             biff(0x0207, struct.pack("<H", len(formula_text)) + formula_text) +
             label(5, 0, "記号～①") +
             biff(0x000A))
    boundsheet = lambda offset: biff(0x0085, struct.pack("<IHB", offset, 0, len(sheet_name)) +
                                     sheet_name)
    offset = len(globals_) + len(boundsheet(0)) + len(biff(0x000A))
    workbook = globals_ + boundsheet(offset) + biff(0x000A) + cells
    folder = case_dir("xls_biff5")
    path = os.path.join(folder, "book.xls")
    with open(path, "wb") as out:
        out.write(compound_file([("Book", workbook)]))
    expected = {
        (1, 1): "名前", (1, 2): "値", (2, 1): "整数", (2, 2): "42", (3, 1): "小数", (3, 2): "0.1",
        (4, 1): "日付", (4, 2): "2024/03/01", (5, 1): "数式", (5, 2): "かな", (6, 1): "記号～①",
    }
    write_expected(folder, expected)
    # The converter's reading of the same file, as CSV in UTF-8.
    with tempfile.TemporaryDirectory() as profile, tempfile.TemporaryDirectory() as outdir:
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                        "--infilter=MS Excel 95", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                        "--outdir", outdir, path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(outdir, "book.csv"), encoding="utf-8") as f:
            seen = [line.rstrip("\n").split(",") for line in f]
    for (r, c), value in expected.items():
        got = seen[r - 1][c - 1] if r - 1 < len(seen) and c - 1 < len(seen[r - 1]) else None
        if got != value:
            print(f"BIFF5 fixture: the converter reads {get_column_letter(c)}{r} as {got!r}, "
                  f"not {value!r}", file=sys.stderr)


def make_broken_cases():
    # A package cut short.
    source = os.path.join(HERE, "xlsx_3x4", "book.xlsx")
    with open(source, "rb") as f:
        data = f.read()
    folder = case_dir("xlsx_truncated")
    with open(os.path.join(folder, "book.xlsx"), "wb") as out:
        out.write(data[:len(data) // 2])
    write_failure(folder, 2)
    # A compound file cut short.
    with open(os.path.join(HERE, "xls_xlwt", "book.xls"), "rb") as f:
        data = f.read()
    folder = case_dir("xls_truncated")
    with open(os.path.join(folder, "book.xls"), "wb") as out:
        out.write(data[:1536])
    write_failure(folder, 3)
    # A text file named as a workbook.
    folder = case_dir("not_a_workbook")
    with open(os.path.join(folder, "book.xlsx"), "wb") as out:
        out.write("名前,値\r\nりんご,3\r\n".encode("utf-8"))
    write_failure(folder, 1)
    # An encrypted OpenDocument package.
    folder = case_dir("ods_encrypted")
    with zipfile.ZipFile(os.path.join(folder, "book.ods"), "w") as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("META-INF/manifest.xml", """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">
<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"><manifest:encryption-data manifest:checksum-type="SHA1/1K" manifest:checksum="AAAA"/></manifest:file-entry>
</manifest:manifest>""")
        z.writestr("content.xml", os.urandom(256))
    write_failure(folder, 2)


def minimal_xlsx(path, sheet_xml, compression=zipfile.ZIP_DEFLATED):
    root_rels = f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="{REL_NS}/officeDocument" Target="xl/workbook.xml"/></Relationships>"""
    workbook = f"""<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>"""
    rels = f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="{REL_NS}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>"""
    with zipfile.ZipFile(path, "w", compression, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", root_rels)
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", rels)
        z.writestr("xl/worksheets/sheet1.xml", sheet_xml)


def make_hostile_cases():
    head = f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN_NS}"><sheetData>'
    tail = "</sheetData></worksheet>"
    # 64 MiB of blanks squeezed into a few dozen kilobytes.
    folder = case_dir("xlsx_zip_bomb")
    minimal_xlsx(os.path.join(folder, "book.xlsx"), head + " " * (64 << 20) + tail)
    write_failure(folder, 2)
    # Nesting far deeper than any workbook part.
    folder = case_dir("xlsx_deep_nesting")
    minimal_xlsx(os.path.join(folder, "book.xlsx"),
                 head + "<row>" + "<x>" * 100000 + "</x>" * 100000 + "</row>" + tail)
    write_failure(folder, 2)
    # A cell one column past the sheet's capacity.
    folder = case_dir("xlsx_too_wide")
    minimal_xlsx(os.path.join(folder, "book.xlsx"),
                 head + '<row r="1"><c r="XFE1"><v>1</v></c></row>' + tail)
    write_failure(folder, 2)
    # Entity expansion (a document type declaration) is refused outright.
    folder = case_dir("xlsx_entities")
    minimal_xlsx(os.path.join(folder, "book.xlsx"),
                 '<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa">'
                 '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>'
                 f'<worksheet xmlns="{MAIN_NS}"><sheetData><row r="1"><c r="A1" t="inlineStr">'
                 '<is><t>&b;</t></is></c></row></sheetData></worksheet>')
    write_failure(folder, 2)
    # A row with text repeated past the last row of the sheet.
    folder = case_dir("ods_too_many_rows")
    content = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet><table:table table:name="S">
<table:table-row table:number-rows-repeated="2000000"><table:table-cell table:number-columns-repeated="16384" office:value-type="float" office:value="1"/></table:table-row>
</table:table></office:spreadsheet></office:body></office:document-content>"""
    with zipfile.ZipFile(os.path.join(folder, "book.ods"), "w") as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content, zipfile.ZIP_DEFLATED)
    write_failure(folder, 2)
    # Within the sheet's rows and columns, but more cells with text than the import keeps.
    folder = case_dir("ods_too_many_cells")
    with zipfile.ZipFile(os.path.join(folder, "book.ods"), "w") as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content.replace('"2000000"', '"1048576"')
                   .replace('"16384"', '"17"'), zipfile.ZIP_DEFLATED)
    write_failure(folder, 2)


def main():
    make_openpyxl_cases()
    make_xlwt_case()
    make_handmade_xlsx()
    make_handmade_ods()
    make_crafted_xls_cases()
    make_biff5_case()
    make_broken_cases()
    make_hostile_cases()
    return 0


if __name__ == "__main__":
    sys.exit(main())
