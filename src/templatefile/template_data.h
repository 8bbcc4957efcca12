// What a template file holds: a sheet's shape without its data.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tavlo {

struct TemplateData {
  QString name;
  QString version;   // major and minor number, two digits each ("0205" for 2.5)
  QString fontName;  // the texts of the two font lists
  QString fontSize;
  // Counts as the file gives them (header column and row included); never negative. They
  // may exceed what a sheet holds: the lists below then keep only what a sheet can use.
  std::int64_t cols = 0;
  std::int64_t rows = 0;
  int fixedCols = 1;  // 1, or 2 with column A frozen
  int fixedRows = 1;  // 1, or 2 with the first data row frozen
  // Widths of columns 0.. and heights of rows 0.., twips; -1 where the file holds no usable
  // size (the sheet then keeps its own). Only as many as the file holds.
  std::vector<int> colWidths;
  std::vector<int> rowHeights;
  QStringList fixedRowTexts;  // row 1, columns 1.. (present while fixedRows is 2)
  QStringList fixedColTexts;  // column 1, rows 1.. (present while fixedCols is 2)
};

}  // namespace tavlo
