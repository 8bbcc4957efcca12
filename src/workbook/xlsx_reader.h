// Reads the first worksheet of an Office Open XML workbook (.xlsx, .xlsm) from its package:
// shared and inline strings, numbers, booleans, errors, formula results by their cached
// values, dates and times by their number formats.
#pragma once

#include "workbook/workbook_read_result.h"

#include <QString>
#include <QStringView>

namespace tavlo {

class ZipPackage;

// Requires: package.isOpen(). Throws ImportFailure (package stage) when it cannot.
WorkbookReadResult ReadXlsx(ZipPackage& package, const ImportProgress& progress = {});

// Decodes the _xHHHH_ escapes of stored texts ("_x000D_" is a carriage return, "_x005F_" an
// underscore, so "_x005F_x0041_" stays "_x0041_").
QString DecodeXlsxEscapes(QStringView text);

}  // namespace tavlo
