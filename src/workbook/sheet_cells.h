// A worksheet's cells as a reader gives them, put straight into a cell store laid out as the
// sheet holds them: cell (row, col), counted from 0, is the store's (row + 1, col + 1); row 0
// and column 0 are left for the headers. What the cells cost there (sheet_cost.h) is counted
// as they come, so that a sheet too big for memory ends the read at the row that breaks the
// budget, before that row is stored.
//
// Readers give cells row by row: a row's cells are gathered and stored as one block when
// another row starts. A row given again later (a file out of order) is merged into what the
// store holds for it, and costed again whole, which can only overstate the cost.
//
// A long text kept in the pool (a shared string) can be shown by any number of cells, each
// holding a copy of it in the store; a text far to the right costs a word for every empty cell
// before it. Stored as they came, a few kilobytes of workbook could fill the whole budget
// before it is found too big. Such cells (and every cell of a row mostly empty) are costed as
// they come but filled in only by finish(), when the whole sheet is known to fit.
#pragma once

#include "core/cell_store.h"
#include "core/sheet_cost.h"
#include "workbook/text_pool.h"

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

  // Texts kept for any number of cells while the sheet is read; emptied by finish().
  TextPool& pool() { return pool_; }

  // Sets a cell; an empty text empties it; the last text set for a cell wins. Requires:
  // 0 <= row < kMaxDataRows, 0 <= col < kMaxDataCols (callers check them against the
  // limits before). Throws SheetOverBudget.
  void set(int row, int col, QStringView text) { gather(row, col, text, false); }
  // The same for a text of pool().
  void set(int row, int col, TextPool::Text text) { gather(row, col, text.view(), true); }
  // The text last set for a cell so far; valid until the next change.
  QStringView textSoFar(int row, int col) const;
  // Stores the row still gathered and the long pooled texts. Requires: called after the last
  // set() and before rows(), cols(), cellCount(), text() or takeStore() are asked. Throws
  // SheetOverBudget.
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
    qsizetype at;  // in chars_, or nothing for a pooled text
    qsizetype size;
    const char16_t* pooled;
  };
  // A cell whose text (in pool_ or waiting_) is filled in by finish().
  struct Deferred {
    int row;
    int col;
    QStringView text;
  };

  void gather(int row, int col, QStringView text, bool pooled);
  QStringView gatheredText(const Gathered& cell) const {
    return cell.pooled ? QStringView(cell.pooled, cell.size)
                       : QStringView(chars_.data() + cell.at, cell.size);
  }
  void storeGathered();
  // Takes the deferred cells of a row given again back into fields_; how many held text.
  int takeDeferred(int row);
  void fillDeferred();
  void grow(int storeRow, int storeCol);

  CellStore store_;
  SheetCost cost_;
  TextPool pool_;
  // The row being gathered (-1 for none), its cells in the order given and their texts.
  int row_ = -1;
  std::vector<Gathered> gathered_;
  std::u16string chars_;  // keeps its room from row to row
  bool inOrder_ = true;
  // The last row stored: a row after it holds nothing yet.
  int lastStoredRow_ = -1;
  std::vector<Deferred> deferred_;
  // Copies of the texts of mostly empty rows, apart from the readers' kept texts.
  TextPool waiting_;
  std::vector<QStringView> fields_;  // reused for every row stored
  std::vector<char> pooledFields_;   // which of fields_ are long pooled texts
  int rows_ = 0;
  int cols_ = 0;
  std::int64_t cellCount_ = 0;
};

}  // namespace tavlo
