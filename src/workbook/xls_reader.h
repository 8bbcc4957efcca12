// Reads the first worksheet of an Excel 97-2003 (BIFF8) or Excel 5.0/95 (BIFF5, texts in the
// workbook's code page) workbook from its compound file: the shared strings across CONTINUE
// records, text, number, boolean and error cells, and formula cells by their cached results.
#pragma once

#include "workbook/workbook_read_result.h"

#include <QByteArrayView>
#include <QString>

namespace tavlo {

class CompoundFile;

// Requires: file.isOpen(). Throws ImportFailure (compound file stage) when it cannot.
WorkbookReadResult ReadXls(const CompoundFile& file, const ImportProgress& progress = {});

// Bytes in a Windows code page as BIFF5 stores them (932 for Japanese, 1252 for Western, ...);
// an unknown code page reads as Latin-1.
QString DecodeCodePage(QByteArrayView bytes, int codePage);

}  // namespace tavlo
