// Reads a worksheet of a workbook (the first visible one unless an index is given), its format
// recognised by content, not by name: a ZIP package is an Office Open XML workbook (.xlsx, .xlsm)
// or, by its mimetype, an OpenDocument spreadsheet (.ods); an OLE2 compound file is an Excel
// 97-2003 or 5.0/95 workbook (.xls). Never throws; bad input of any kind gives a failed result.
#pragma once

#include "workbook/workbook_read_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tavlo {

WorkbookReadResult ReadWorkbook(QByteArrayView bytes, const ImportProgress& progress = {},
                                int sheet = -1);
WorkbookReadResult ReadWorkbookFile(const QString& path, const ImportProgress& progress = {},
                                    int sheet = -1);

// A workbook file read from disk once, so that its sheets can be listed first (cheaply: no
// cells are read) and then the one wanted read, without reading the file again.
class WorkbookFile {
 public:
  explicit WorkbookFile(const QString& path);

  // The worksheets in workbook order with their visibility; no table, sheet -1. A file that
  // could not be read gives its failure here and in read().
  WorkbookReadResult listSheets() const;
  // The cells of the worksheet of that index (see ChooseSheet).
  WorkbookReadResult read(int sheet = -1, const ImportProgress& progress = {}) const;

 private:
  QByteArray bytes_;
  WorkbookReadResult opened_;
};

// How many times a worksheet's cells have been read in this process (lists of sheets not
// counted): lets tests see that an import reads its sheet once.
int WorkbookSheetReads();

}  // namespace tavlo
