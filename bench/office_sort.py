#!/usr/bin/python3
"""The office suite's sort of a CSV sheet, for comparison with our own (search_sort_bench).

Starts a headless office suite, loads the file with the CP932 filter options 44,34,64,1, and
times sorting every line by one column, ascending then descending, as its Data > Sort does.
Needs Debian's libreoffice-calc-nogui (or -calc) and python3-uno; says so and stops without them.

Usage: bench/office_sort.py FILE.csv [COLUMN]      (COLUMN counts from 0; default 1)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.table import TableSortField
except ImportError:
    print("office_sort: python3-uno is not installed; nothing measured")
    sys.exit(0)


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe, deadline):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    while True:
        try:
            return resolver.resolve(
                "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            if time.time() > deadline:
                raise
            time.sleep(0.2)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    path = os.path.abspath(sys.argv[1])
    column = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    office = shutil.which("soffice")
    if not office:
        print("office_sort: soffice is not installed; nothing measured")
        return 0
    profile = tempfile.mkdtemp()
    pipe = "tavlo_office_sort_%d" % os.getpid()
    proc = subprocess.Popen(
        [office, "--headless", "--invisible", "--norestore", "--nologo",
         "-env:UserInstallation=file://" + profile, "--accept=pipe,name=%s;urp;" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        ctx = connect(pipe, time.time() + 60)
        desktop = ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", ctx)
        start = time.time()
        doc = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(path), "_blank", 0,
            (prop("Hidden", True), prop("FilterName", "Text - txt - csv (StarCalc)"),
             prop("FilterOptions", "44,34,64,1")))
        load = time.time() - start
        sheet = doc.Sheets.getByIndex(0)
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        last_row = cursor.RangeAddress.EndRow
        last_col = cursor.RangeAddress.EndColumn
        area = sheet.getCellRangeByPosition(0, 0, last_col, last_row)
        times = []
        for ascending in (True, False):
            field = TableSortField()
            field.Field = column
            field.IsAscending = ascending
            field.IsCaseSensitive = False
            descriptor = area.createSortDescriptor()
            for p in descriptor:
                if p.Name == "SortFields":
                    p.Value = uno.Any("[]com.sun.star.table.TableSortField", (field,))
                elif p.Name == "ContainsHeader":
                    p.Value = False
            start = time.time()
            area.sort(descriptor)
            times.append(time.time() - start)
        print("office suite, %s: %d lines x %d columns loaded in %.2f s; sort by column %d "
              "ascending %.2f s, descending %.2f s"
              % (os.path.basename(path), last_row + 1, last_col + 1, load, column, times[0],
                 times[1]))
        doc.close(True)
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
        shutil.rmtree(profile, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
