// Reads the first worksheet of an Office Open XML workbook (.xlsx, .xlsm) from its package:
// shared and inline strings, booleans, errors, formula results by their cached values, numbers,
// dates and times as their number formats show them.
#pragma once

#include "workbook/workbook_read_result.h"

#include <QString>
#include <QStringView>

namespace tavlo {

class ZipPackage;

// Reads the worksheet of that index (see ChooseSheet). Requires: package.isOpen(). Throws
// ImportFailure (package stage) when it cannot.
WorkbookReadResult ReadXlsx(ZipPackage& package, int sheet = -1,
                            const ImportProgress& progress = {},
                            WorkbookReadScope scope = WorkbookReadScope::Sheet);

// Decodes the _xHHHH_ escapes of stored texts ("_x000D_" is a carriage return, "_x005F_" an
// underscore, so "_x005F_x0041_" stays "_x0041_").
QString DecodeXlsxEscapes(QStringView text);

}  // namespace tavlo
