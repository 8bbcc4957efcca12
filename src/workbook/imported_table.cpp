#include "workbook/imported_table.h"

#include <algorithm>
#include <cstring>

namespace tavlo {

namespace {

// Texts are copied into blocks of this many UTF-16 units; a long text gets a block of its own.
constexpr std::size_t kBlockUnits = std::size_t{1} << 20;

bool before(const ImportedTable::Cell& a, const ImportedTable::Cell& b) {
  return a.row != b.row ? a.row < b.row : a.col < b.col;
}

}  // namespace

ImportedTable::Text ImportedTable::keep(QStringView text) {
  const auto size = static_cast<std::size_t>(text.size());
  if (size == 0) return {};
  char16_t* at;
  if (size > kBlockUnits / 4) {
    blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(size));
    at = blocks_.back().get();
  } else {
    if (size > freeUnits_) {
      blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockUnits));
      free_ = blocks_.back().get();
      freeUnits_ = kBlockUnits;
    }
    at = free_;
    free_ += size;
    freeUnits_ -= size;
  }
  std::memcpy(at, text.utf16(), size * sizeof(char16_t));
  keptUnits_ += static_cast<std::int64_t>(size);
  return Text(at, text.size());
}

void ImportedTable::set(int row, int col, Text text) {
  const Cell cell{row, col, text};
  if (ordered_ && (cells_.empty() || before(cells_.back(), cell))) {
    // A new cell after all the others: nothing there to empty.
    if (!text.isEmpty()) cells_.push_back(cell);
    return;
  }
  // Out of order, or a cell set again: finish() sorts it out, emptied cells included.
  ordered_ = false;
  cells_.push_back(cell);
}

void ImportedTable::finish() {
  if (!ordered_) {
    std::stable_sort(cells_.begin(), cells_.end(), before);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      const bool setAgain = i + 1 < cells_.size() && !before(cells_[i], cells_[i + 1]);
      if (!setAgain && !cells_[i].text.isEmpty()) cells_[kept++] = cells_[i];
    }
    cells_.resize(kept);
    ordered_ = true;
  }
  rowStarts_.clear();
  cols_ = 0;
  if (cells_.empty()) return;
  rowStarts_.assign(static_cast<std::size_t>(cells_.back().row) + 2, 0);
  std::size_t next = 0;
  for (std::size_t r = 0; r + 1 < rowStarts_.size(); ++r) {
    rowStarts_[r] = next;
    while (next < cells_.size() && cells_[next].row == static_cast<int>(r)) {
      cols_ = std::max(cols_, cells_[next].col + 1);
      ++next;
    }
  }
  rowStarts_.back() = next;
}

std::span<const ImportedTable::Cell> ImportedTable::row(int row) const {
  const auto r = static_cast<std::size_t>(row);
  return std::span<const Cell>(cells_.data() + rowStarts_.at(r),
                               cells_.data() + rowStarts_.at(r + 1));
}

QString ImportedTable::text(int row, int col) const {
  if (row < 0 || row >= rows()) return {};
  const std::span<const Cell> cells = this->row(row);
  const auto at = std::lower_bound(cells.begin(), cells.end(), col,
                                   [](const Cell& cell, int c) { return cell.col < c; });
  if (at == cells.end() || at->col != col) return {};
  return at->text.view().toString();
}

}  // namespace tavlo
