// Reads a table (the first visible one unless told) of an OpenDocument spreadsheet (.ods) from
// its package: repeated rows and columns, value types, numbers, dates and times as their data
// styles show them, text paragraphs joined with line breaks.
#pragma once

#include "workbook/workbook_read_result.h"

namespace tavlo {

class ZipPackage;

// Reads the table of that index (see ChooseSheet). Requires: package.isOpen(). Throws
// ImportFailure (package stage) when it cannot.
WorkbookReadResult ReadOds(ZipPackage& package, int sheet = -1, const ImportProgress& progress = {},
                           WorkbookReadScope scope = WorkbookReadScope::Sheet);

}  // namespace tavlo
