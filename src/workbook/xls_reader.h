// Reads a worksheet (the first visible one unless told) of an Excel 97-2003 (BIFF8) or Excel 5.0/95
// (BIFF5, texts in the workbook's code page) workbook from its compound file: the shared strings
// across CONTINUE records, text, number, boolean and error cells, formula cells by their cached
// results (a text result in the STRING record after the formula), numbers as their formats show
// them.
#pragma once

#include "workbook/workbook_read_result.h"

#include <QByteArrayView>
#include <QString>

namespace tavlo {

class CompoundFile;

// Reads the worksheet of that index (see ChooseSheet). Requires: file.isOpen(). Throws
// ImportFailure (compound file stage) when it cannot.
WorkbookReadResult ReadXls(const CompoundFile& file, int sheet = -1,
                           const ImportProgress& progress = {},
                           WorkbookReadScope scope = WorkbookReadScope::Sheet);

// Bytes in a Windows code page as BIFF5 stores them (932 for Japanese, 1252 for Western, ...);
// an unknown code page reads as Latin-1.
QString DecodeCodePage(QByteArrayView bytes, int codePage);

}  // namespace tavlo
