// The first sheet of a workbook as read: cell texts by row and column, counted from 0, held
// sparsely so that a few cells far apart cost no more than a few cells side by side.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace tavlo {

class ImportedTable {
 public:
  struct Cell {
    int col;
    QString text;
  };

  // Rows and columns up to the last one holding text; 0 for an empty sheet.
  int rows() const { return static_cast<int>(rows_.size()); }
  int cols() const { return cols_; }
  std::int64_t cellCount() const { return cellCount_; }

  // Sets a cell; an empty text empties it. Requires: row >= 0, col >= 0 (callers check them
  // against the limits before).
  void set(int row, int col, QString text);
  // The cells of a row that hold text, in column order. Requires: 0 <= row < rows().
  const std::vector<Cell>& row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  QString text(int row, int col) const;

 private:
  std::vector<std::vector<Cell>> rows_;
  int cols_ = 0;
  std::int64_t cellCount_ = 0;
};

}  // namespace tavlo
