// Collects a reader's cells into the sheet's cells, holding every cell to the sheet's capacity
// and the import's budgets of cells and kept text.
#pragma once

#include "workbook/import_failure.h"
#include "workbook/import_limits.h"
#include "workbook/sheet_cells.h"
#include "workbook/text_pool.h"

namespace tavlo {

class SheetCellSink {
 public:
  SheetCellSink(SheetCells& cells, ImportStage stage)
      : cells_(cells), pool_(cells.pool()), stage_(stage) {}

  // Requires nothing of row and col: out-of-range positions end the read as too big.
  void put(qint64 row, qint64 col, TextPool::Text text) { store(row, col, text); }
  void put(qint64 row, qint64 col, QStringView text) {
    // A text of its own counts against the budget of text as a kept one does.
    if (text.size() > kMaxCellTextUnits ||
        text.size() > kMaxImportTextUnits - pool_.keptUnits() - ownUnits_)
      tooBig();
    ownUnits_ += text.size();
    store(row, col, text);
  }
  // A text kept for any number of cells.
  TextPool::Text keep(QStringView text) {
    if (text.size() > kMaxCellTextUnits ||
        text.size() > kMaxImportTextUnits - pool_.keptUnits() - ownUnits_)
      tooBig();
    return pool_.keep(text);
  }
  // Fails before a run of count more cells is put, when they could not all be kept.
  void expect(qint64 count) const {
    if (count > kMaxImportCells - cellsPut_) tooBig();
  }
  [[noreturn]] void tooBig() const { throw ImportFailure{stage_, TooBigReason()}; }
  ImportStage stage() const { return stage_; }
  const SheetCells& cells() const { return cells_; }

 private:
  // text: a QStringView, or a TextPool::Text of pool_.
  template <typename Text>
  void store(qint64 row, qint64 col, Text text) {
    if (row < 0 || col < 0 || row >= kMaxImportRows || col >= kMaxImportCols) tooBig();
    if (text.isEmpty()) return;
    cells_.set(static_cast<int>(row), static_cast<int>(col), text);
    if (++cellsPut_ > kMaxImportCells) tooBig();
  }

  SheetCells& cells_;
  TextPool& pool_;
  ImportStage stage_;
  // Cells put so far, a cell put again counted again.
  qint64 cellsPut_ = 0;
  // UTF-16 units of the texts put that were not kept in the pool.
  qint64 ownUnits_ = 0;
};

}  // namespace tavlo
