// Collects a reader's cells into the table, holding every cell to the sheet's capacity and the
// import's budgets of cells and kept text.
#pragma once

#include "workbook/import_failure.h"
#include "workbook/import_limits.h"
#include "workbook/imported_table.h"

#include <algorithm>

namespace tavlo {

class SheetCellSink {
 public:
  SheetCellSink(ImportedTable& table, ImportStage stage) : table_(table), stage_(stage) {}

  // Requires nothing of row and col: out-of-range positions end the read as too big.
  void put(qint64 row, qint64 col, ImportedTable::Text text) {
    if (row < 0 || col < 0 || row >= kMaxImportRows || col >= kMaxImportCols) tooBig();
    if (text.isEmpty()) return;
    table_.set(static_cast<int>(row), static_cast<int>(col), text);
    if (table_.cellCount() > kMaxImportCells) tooBig();
  }
  void put(qint64 row, qint64 col, QStringView text) {
    if (row < 0 || col < 0 || row >= kMaxImportRows || col >= kMaxImportCols) tooBig();
    put(row, col, keep(text));
  }
  // A text kept for any number of cells.
  ImportedTable::Text keep(QStringView text) {
    if (text.size() > kMaxCellTextUnits || text.size() > kMaxImportTextUnits - table_.keptUnits())
      tooBig();
    return table_.keep(text);
  }
  // Makes room for about this many cells. The count comes from sizes a file claims: past a few
  // million the table grows as the cells come instead.
  void reserve(qint64 cells) {
    constexpr qint64 kMaxReserved = qint64{4} * 1024 * 1024;
    table_.reserve(std::clamp<qint64>(cells, 0, kMaxReserved));
  }
  // Fails before a run of count more cells is put, when they could not all be kept.
  void expect(qint64 count) const {
    if (count > kMaxImportCells - table_.cellCount()) tooBig();
  }
  [[noreturn]] void tooBig() const { throw ImportFailure{stage_, TooBigReason()}; }
  ImportStage stage() const { return stage_; }
  const ImportedTable& table() const { return table_; }

 private:
  ImportedTable& table_;
  ImportStage stage_;
};

}  // namespace tavlo
