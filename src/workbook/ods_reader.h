// Reads the first table of an OpenDocument spreadsheet (.ods) from its package: repeated rows
// and columns, value types, text paragraphs joined with line breaks.
#pragma once

#include "workbook/workbook_read_result.h"

namespace tavlo {

class ZipPackage;

// Requires: package.isOpen(). Throws ImportFailure (package stage) when it cannot.
WorkbookReadResult ReadOds(ZipPackage& package, const ImportProgress& progress = {});

}  // namespace tavlo
