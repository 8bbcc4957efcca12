// A worksheet's cells as a reader gives them, put straight into a cell store laid out as the
// sheet holds them: cell (row, col), counted from 0, is the store's (row + 1, col + 1); row 0
// and column 0 are left for the headers. What the cells cost there (sheet_cost.h) is counted
// as they come, so that a sheet too big for memory ends the read at the row that breaks the
// budget, before that row is stored.
//
// Readers give cells row by row: a row's cells are gathered and stored as one block when
// another row starts. A row given again later (a file out of order) is merged into what the
// store holds for it, and costed again whole, which can only overstate the cost.
#pragma once

#include "core/cell_store.h"
#include "core/sheet_cost.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <vector>

namespace tavlo {

// Thrown by SheetCells when the cells would cost more than its budget allows.
struct SheetOverBudget {
  SheetCost cost;  // with the row that broke it
};

class SheetCells {
 public:
  SheetCells() = default;
  // Another budget, for tests.
  explicit SheetCells(SheetCost budget) : cost_(budget) {}
  SheetCells(SheetCells&&) noexcept = default;
  SheetCells& operator=(SheetCells&&) noexcept = default;
  SheetCells(const SheetCells&) = delete;
  SheetCells& operator=(const SheetCells&) = delete;

  // Sets a cell; an empty text empties it; the last text set for a cell wins. Requires:
  // 0 <= row < kMaxDataRows, 0 <= col < kMaxDataCols (callers check them against the
  // limits before). Throws SheetOverBudget.
  void set(int row, int col, QStringView text);
  // The text last set for a cell so far; valid until the next change.
  QStringView textSoFar(int row, int col) const;
  // Stores the row still gathered. Requires: called after the last set() and before rows(),
  // cols(), cellCount(), text() or takeStore() are asked. Throws SheetOverBudget.
  void finish();

  // Rows and columns up to the last one holding text; 0 for an empty sheet.
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Cells holding text.
  std::int64_t cellCount() const { return cellCount_; }
  QString text(int row, int col) const;
  // What the cells cost in the store, as counted so far.
  const SheetCost& cost() const { return cost_; }
  // The store, rows() + 2 by cols() + 2 (each at least 2); the cells are left empty.
  CellStore takeStore();

 private:
  struct Gathered {
    int col;
    qsizetype at;  // in chars_
    qsizetype size;
  };

  void storeGathered();
  QStringView gatheredText(const Gathered& cell) const {
    return QStringView(chars_.data() + cell.at, cell.size);
  }
  void grow(int storeRow, int storeCol);

  CellStore store_;
  SheetCost cost_;
  // The row being gathered (-1 for none), its cells in the order given and their texts.
  int row_ = -1;
  std::vector<Gathered> gathered_;
  std::u16string chars_;  // keeps its room from row to row
  bool inOrder_ = true;
  std::vector<QStringView> fields_;  // reused for every row stored
  int rows_ = 0;
  int cols_ = 0;
  std::int64_t cellCount_ = 0;
};

}  // namespace tavlo
