// What a sheet's cells will cost in the cell store, worked out before any is stored, so that a
// workbook, a CSV file or a paste that would need more memory than a desktop can give is
// refused while the open sheet is still whole.
//
// The store keeps each row as one block: a word for every cell up to the row's last text,
// then every cell's own copy of its text. So a few texts far to the right cost a word for each
// empty cell before them, and one long text shown by many cells (a shared string) costs a copy
// per cell. Two budgets: the whole store, and the part of it that only records empty cells; a
// wide but sparse sheet of ordinary size stays far below both.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>

namespace tavlo {

inline constexpr std::uint64_t kMaxSheetStoreBytes = std::uint64_t{2} << 30;
inline constexpr std::uint64_t kMaxEmptyCellBytes = std::uint64_t{512} << 20;

class SheetCost {
 public:
  SheetCost() = default;
  // Other budgets, for tests.
  SheetCost(std::uint64_t maxBytes, std::uint64_t maxEmptyCellBytes)
      : maxBytes_(maxBytes), maxEmptyCellBytes_(maxEmptyCellBytes) {}

  // A row by its last column holding text (from 1; 0 for none), how many of its cells hold
  // text and their UTF-16 units together.
  void addRow(std::int64_t lastCol, std::int64_t textCells, std::int64_t textUnits);
  // A row by its cells from column 1 on.
  void addRow(std::span<const QStringView> cells);
  // Bytes already held (a sheet a paste adds to).
  void addBytes(std::uint64_t bytes) { bytes_ += bytes; }

  std::uint64_t bytes() const { return bytes_; }
  std::uint64_t emptyCellBytes() const { return emptyCellBytes_; }
  bool fits() const { return bytes_ <= maxBytes_ && emptyCellBytes_ <= maxEmptyCellBytes_; }

  // "シートが大きすぎます" and, on a second line, the figure against the budget it breaks.
  QString refusalText() const;

 private:
  std::uint64_t maxBytes_ = kMaxSheetStoreBytes;
  std::uint64_t maxEmptyCellBytes_ = kMaxEmptyCellBytes;
  std::uint64_t bytes_ = 0;
  std::uint64_t emptyCellBytes_ = 0;
};

}  // namespace tavlo
