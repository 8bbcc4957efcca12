// Reads the first sheet of a workbook, its format recognised by content, not by name: a ZIP
// package is an Office Open XML workbook (.xlsx, .xlsm) or, by its mimetype, an OpenDocument
// spreadsheet (.ods); an OLE2 compound file is an Excel 97-2003 or 5.0/95 workbook (.xls).
// Never throws; bad input of any kind gives a failed result.
#pragma once

#include "workbook/workbook_read_result.h"

#include <QByteArrayView>
#include <QString>

namespace tavlo {

WorkbookReadResult ReadWorkbook(QByteArrayView bytes, const ImportProgress& progress = {});
WorkbookReadResult ReadWorkbookFile(const QString& path, const ImportProgress& progress = {});

}  // namespace tavlo
