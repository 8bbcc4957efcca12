#include "workbook/imported_table.h"

#include <algorithm>

namespace tavlo {

namespace {

bool colLess(const ImportedTable::Cell& cell, int col) {
  return cell.col < col;
}

}  // namespace

void ImportedTable::set(int row, int col, QString text) {
  const auto r = static_cast<std::size_t>(row);
  if (text.isEmpty()) {
    if (r >= rows_.size()) return;
    auto& cells = rows_[r];
    const auto at = std::lower_bound(cells.begin(), cells.end(), col, colLess);
    if (at == cells.end() || at->col != col) return;
    cells.erase(at);
    --cellCount_;
    // Bounds shrink only at the end, which is all a reader ever needs.
    while (!rows_.empty() && rows_.back().empty()) rows_.pop_back();
    if (col + 1 == cols_) {
      cols_ = 0;
      for (const auto& each : rows_)
        if (!each.empty()) cols_ = std::max(cols_, each.back().col + 1);
    }
    return;
  }
  if (r >= rows_.size()) rows_.resize(r + 1);
  auto& cells = rows_[r];
  // Cells nearly always arrive in order: appending is the common case.
  if (cells.empty() || cells.back().col < col) {
    cells.push_back({col, std::move(text)});
    ++cellCount_;
  } else {
    const auto at = std::lower_bound(cells.begin(), cells.end(), col, colLess);
    if (at != cells.end() && at->col == col) {
      at->text = std::move(text);
    } else {
      cells.insert(at, {col, std::move(text)});
      ++cellCount_;
    }
  }
  cols_ = std::max(cols_, col + 1);
}

QString ImportedTable::text(int row, int col) const {
  if (row < 0 || row >= rows()) return {};
  const auto& cells = rows_[static_cast<std::size_t>(row)];
  const auto at = std::lower_bound(cells.begin(), cells.end(), col, colLess);
  if (at == cells.end() || at->col != col) return {};
  return at->text;
}

}  // namespace tavlo
