// Reads a worksheet of a workbook (the first visible one unless an index is given), its format
// recognised by content, not by name: a ZIP package is an Office Open XML workbook (.xlsx, .xlsm)
// or, by its mimetype, an OpenDocument spreadsheet (.ods); an OLE2 compound file is an Excel
// 97-2003 or 5.0/95 workbook (.xls). Never throws; bad input of any kind gives a failed result.
#pragma once

#include "workbook/workbook_read_result.h"

#include <QByteArrayView>
#include <QString>

namespace tavlo {

WorkbookReadResult ReadWorkbook(QByteArrayView bytes, const ImportProgress& progress = {},
                                int sheet = -1);
WorkbookReadResult ReadWorkbookFile(const QString& path, const ImportProgress& progress = {},
                                    int sheet = -1);

}  // namespace tavlo
