/*
 * Adds up each row's cost in the cell store and the share of it spent on empty cells, then phrases
 * the refusal against the budget broken. A row with its last text in column 10, 3 texts and 50
 * units costs (10+2)×4 + 50×2 = 148 bytes, of which (10−3)×4 = 28 are for empty cells.
 */
#include "core/sheet_cost.h"

#include <algorithm>

namespace tavlo {

namespace {

// One 32-bit word per cell up to the last text, two more per row (the count and the end).
constexpr std::uint64_t kWordBytes = 4;
constexpr std::uint64_t kRowWords = 2;

QString Figure(std::uint64_t bytes) {
  constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
  constexpr double kMiB = 1024.0 * 1024.0;
  // From 1000 MiB up the figure is shown in GB with one decimal, so 1000 MiB reads "1.0 GB"; below
  // that it is whole MB.
  if (bytes >= (std::uint64_t{1000} << 20))
    return QString::number(static_cast<double>(bytes) / kGiB, 'f', 1) + QStringLiteral(" GB");
  return QString::number(static_cast<double>(bytes) / kMiB, 'f', 0) + QStringLiteral(" MB");
}

}  // namespace

void SheetCost::addRow(std::int64_t lastCol, std::int64_t textCells, std::int64_t textUnits) {
  // A row without text costs nothing, not even its two words.
  if (lastCol <= 0) return;
  const auto cells = static_cast<std::uint64_t>(lastCol);
  // Clamped so that the count of empty cells cannot wrap below zero.
  const auto filled = static_cast<std::uint64_t>(std::clamp<std::int64_t>(textCells, 0, lastCol));
  bytes_ += (cells + kRowWords) * kWordBytes + static_cast<std::uint64_t>(textUnits) * 2;
  emptyCellBytes_ += (cells - filled) * kWordBytes;
}

void SheetCost::addRow(std::span<const QStringView> cells) {
  std::int64_t last = 0, filled = 0, units = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].isEmpty()) continue;
    // Empty cells after the last text are not counted, matching the store, which holds cells only
    // up to the last text.
    last = static_cast<std::int64_t>(i) + 1;
    ++filled;
    units += cells[i].size();
  }
  addRow(last, filled, units);
}

QString SheetCost::refusalText() const {
  QString text = QStringLiteral("シートが大きすぎます\r\n");
  text += QStringLiteral("必要なメモリ：約 ") + Figure(bytes_);
  // The empty-cell budget is named when it is the one exceeded; otherwise the figure is set
  // against the whole budget.
  if (emptyCellBytes_ > maxEmptyCellBytes_) {
    text += QStringLiteral("（うち空のセルの分 ") + Figure(emptyCellBytes_) +
            QStringLiteral("、上限 ") + Figure(maxEmptyCellBytes_) + QStringLiteral("）");
  } else {
    text += QStringLiteral("（上限 ") + Figure(maxBytes_) + QStringLiteral("）");
  }
  return text;
}

}  // namespace tavlo
