#include "workbook/sheet_cells.h"

#include <algorithm>

namespace tavlo {

void SheetCells::set(int row, int col, QStringView text) {
  if (row != row_) {
    storeGathered();
    row_ = row;
  }
  if (!gathered_.empty() && col <= gathered_.back().col) inOrder_ = false;
  gathered_.push_back({col, static_cast<qsizetype>(chars_.size()), text.size()});
  chars_.append(text.utf16(), static_cast<std::size_t>(text.size()));
}

QStringView SheetCells::textSoFar(int row, int col) const {
  if (row == row_) {
    for (auto at = gathered_.rbegin(); at != gathered_.rend(); ++at)
      if (at->col == col) return gatheredText(*at);
  }
  if (row + 1 >= store_.rows() || col + 1 > store_.rowLength(row + 1)) return {};
  return store_.view(row + 1, col + 1);
}

void SheetCells::storeGathered() {
  if (gathered_.empty()) return;
  if (!inOrder_)
    std::stable_sort(gathered_.begin(), gathered_.end(),
                     [](const Gathered& a, const Gathered& b) { return a.col < b.col; });
  const int storeRow = row_ + 1;
  const int held = storeRow < store_.rows() ? store_.rowLength(storeRow) : 0;
  const int width = std::max(held, gathered_.back().col + 1);
  fields_.assign(static_cast<std::size_t>(width), QStringView());
  // What the row holds already (only when it is given again), then the cells given, the last
  // for a column winning.
  for (int c = 0; c < held; ++c)
    fields_[static_cast<std::size_t>(c)] = store_.view(storeRow, c + 1);
  for (const Gathered& cell : gathered_)
    fields_[static_cast<std::size_t>(cell.col)] = gatheredText(cell);
  std::int64_t textCells = 0;
  std::int64_t units = 0;
  int length = 0;
  for (std::size_t c = 0; c < fields_.size(); ++c) {
    if (fields_[c].isEmpty()) continue;
    ++textCells;
    units += fields_[c].size();
    length = static_cast<int>(c) + 1;
  }
  fields_.resize(static_cast<std::size_t>(length));
  if (held > 0) {
    for (int c = 1; c <= held; ++c) cellCount_ -= store_.view(storeRow, c).isEmpty() ? 0 : 1;
  }
  if (length > 0) {
    // Costed before the store grows for it.
    cost_.addRow(length, textCells, units);
    if (!cost_.fits()) throw SheetOverBudget{cost_};
    grow(storeRow, length);
  }
  if (length > 0 || held > 0) store_.setRowCells(storeRow, 1, fields_);
  cellCount_ += textCells;
  gathered_.clear();
  chars_.clear();
  inOrder_ = true;
  row_ = -1;
}

void SheetCells::grow(int storeRow, int storeCol) {
  int rows = store_.rows();
  if (storeRow >= rows) {
    // By half again: a row at a time would move the row handles for every row.
    rows = std::max(storeRow + 2, rows + rows / 2);
  }
  const int cols = std::max(store_.cols(), storeCol + 2);
  if (rows != store_.rows() || cols != store_.cols()) store_.resize(rows, cols);
}

void SheetCells::finish() {
  storeGathered();
  rows_ = std::max(store_.lastUsedRow(), 0);
  cols_ = std::max(store_.lastUsedCol(), 0);
}

QString SheetCells::text(int row, int col) const {
  if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return {};
  return store_.view(row + 1, col + 1).toString();
}

CellStore SheetCells::takeStore() {
  store_.resize(rows_ + 2, cols_ + 2);
  CellStore taken = std::move(store_);
  store_ = CellStore();
  rows_ = 0;
  cols_ = 0;
  cellCount_ = 0;
  return taken;
}

}  // namespace tavlo
