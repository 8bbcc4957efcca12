#include "workbook/sheet_cells.h"

#include <algorithm>

namespace tavlo {

namespace {

// Pooled texts at least this long are filled in at the end; shorter ones cost no more than
// the markup that shows them.
constexpr qsizetype kDeferredUnits = 64;
// Rows with at least this many empty cells before their last text are filled in at the end too:
// each empty cell costs a word in the store, a few texts far to the right thousands.
constexpr std::int64_t kSparseEmptyCells = 1024;

}  // namespace

void SheetCells::gather(int row, int col, QStringView text, bool pooled) {
  if (row != row_) {
    storeGathered();
    row_ = row;
  }
  if (!gathered_.empty() && col <= gathered_.back().col) inOrder_ = false;
  if (pooled && text.size() >= kDeferredUnits) {
    gathered_.push_back({col, 0, text.size(), text.utf16()});
    return;
  }
  gathered_.push_back({col, static_cast<qsizetype>(chars_.size()), text.size(), nullptr});
  chars_.append(text.utf16(), static_cast<std::size_t>(text.size()));
}

QStringView SheetCells::textSoFar(int row, int col) const {
  if (row == row_) {
    for (auto at = gathered_.rbegin(); at != gathered_.rend(); ++at)
      if (at->col == col) return gatheredText(*at);
  }
  for (auto at = deferred_.rbegin(); at != deferred_.rend(); ++at)
    if (at->row == row && at->col == col) return at->text;
  if (row + 1 >= store_.rows() || col + 1 > store_.rowLength(row + 1)) return {};
  return store_.view(row + 1, col + 1);
}

int SheetCells::takeDeferred(int row) {
  int held = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < deferred_.size(); ++i) {
    const Deferred& cell = deferred_[i];
    if (cell.row != row) {
      deferred_[kept++] = cell;
      continue;
    }
    const auto col = static_cast<std::size_t>(cell.col);
    if (col >= fields_.size()) {
      fields_.resize(col + 1);
      pooledFields_.resize(col + 1, 0);
    }
    if (fields_[col].isEmpty()) ++held;
    fields_[col] = cell.text;
    pooledFields_[col] = 1;
  }
  deferred_.resize(kept);
  return held;
}

void SheetCells::storeGathered() {
  if (gathered_.empty()) return;
  if (!inOrder_)
    std::stable_sort(gathered_.begin(), gathered_.end(),
                     [](const Gathered& a, const Gathered& b) { return a.col < b.col; });
  const int storeRow = row_ + 1;
  fields_.clear();
  pooledFields_.clear();
  // A row given again: what it holds already, then the cells given, the last for a column
  // winning.
  int heldCells = 0;
  if (row_ <= lastStoredRow_) {
    const int held = storeRow < store_.rows() ? store_.rowLength(storeRow) : 0;
    fields_.resize(static_cast<std::size_t>(held));
    pooledFields_.resize(static_cast<std::size_t>(held), 0);
    for (int c = 0; c < held; ++c) {
      fields_[static_cast<std::size_t>(c)] = store_.view(storeRow, c + 1);
      if (!fields_[static_cast<std::size_t>(c)].isEmpty()) ++heldCells;
    }
    heldCells += takeDeferred(row_);
  }
  const auto width = std::max(fields_.size(), static_cast<std::size_t>(gathered_.back().col) + 1);
  fields_.resize(width);
  pooledFields_.resize(width, 0);
  for (const Gathered& cell : gathered_) {
    fields_[static_cast<std::size_t>(cell.col)] = gatheredText(cell);
    pooledFields_[static_cast<std::size_t>(cell.col)] = cell.pooled ? 1 : 0;
  }
  std::int64_t textCells = 0;
  std::int64_t units = 0;
  int length = 0;
  for (std::size_t c = 0; c < fields_.size(); ++c) {
    if (fields_[c].isEmpty()) continue;
    ++textCells;
    units += fields_[c].size();
    length = static_cast<int>(c) + 1;
  }
  if (length > 0) {
    // Costed before the store grows for it.
    cost_.addRow(length, textCells, units);
    if (!cost_.fits()) throw SheetOverBudget{cost_};
    grow(storeRow, length);
  }
  // The long pooled texts wait for finish(), and so do all the cells of a row mostly empty.
  const bool sparse = length - textCells >= kSparseEmptyCells;
  int stored = 0;
  for (std::size_t c = 0; c < fields_.size(); ++c) {
    if (fields_[c].isEmpty()) continue;
    if (pooledFields_[c] || sparse) {
      const QStringView text = pooledFields_[c] ? fields_[c] : waiting_.keep(fields_[c]).view();
      deferred_.push_back({row_, static_cast<int>(c), text});
      fields_[c] = QStringView();
    } else {
      stored = static_cast<int>(c) + 1;
    }
  }
  fields_.resize(static_cast<std::size_t>(stored));
  if (stored > 0 || (row_ <= lastStoredRow_ && storeRow < store_.rows()))
    store_.setRowCells(storeRow, 1, fields_);
  cellCount_ += textCells - heldCells;
  lastStoredRow_ = std::max(lastStoredRow_, row_);
  gathered_.clear();
  chars_.clear();
  inOrder_ = true;
  row_ = -1;
}

void SheetCells::fillDeferred() {
  std::stable_sort(deferred_.begin(), deferred_.end(), [](const Deferred& a, const Deferred& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  for (std::size_t first = 0; first < deferred_.size();) {
    const int row = deferred_[first].row;
    std::size_t end = first;
    while (end < deferred_.size() && deferred_[end].row == row) ++end;
    const int storeRow = row + 1;
    const int held = store_.rowLength(storeRow);
    fields_.assign(static_cast<std::size_t>(std::max(held, deferred_[end - 1].col + 1)),
                   QStringView());
    for (int c = 0; c < held; ++c)
      fields_[static_cast<std::size_t>(c)] = store_.view(storeRow, c + 1);
    for (std::size_t i = first; i < end; ++i)
      fields_[static_cast<std::size_t>(deferred_[i].col)] = deferred_[i].text;
    store_.setRowCells(storeRow, 1, fields_);
    first = end;
  }
  deferred_.clear();
  waiting_ = TextPool();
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
  fillDeferred();
  pool_ = TextPool();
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
