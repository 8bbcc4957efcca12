/*
 * Stores a sheet's cells. Each row's data cells, from column 1 on, are packed into one RowBlock in
 * arena memory. Column 0, the row header, is kept apart as a number, and header texts that are not
 * plain numbers go in a map keyed by row. Every edit builds a whole new block from views into the
 * old one before replacing it, so those views stay valid while they are copied. columnUse_ counts
 * non-empty cells per column over rows 1 on for lastUsedCol, and styles_ is kept in step through
 * resize, touch, insert, remove and permute calls.
 */
#include "core/cell_store.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace tavlo {

namespace {

// Indexes reach the store from files and the clipboard through several layers; a bad one is
// refused here in every build rather than trusted to the callers.
void require(bool condition, const char* what) {
  // Throws instead of asserting, so a bad index is rejected the same way in every build.
  if (!condition) throw std::out_of_range(what);
}

}  // namespace

void CellStore::checkCell(int row, int col) const {
  require(row >= 0 && row < rows() && col >= 0 && col < cols_, "CellStore: no such cell");
}

void CellStore::checkRowSpan(int row, int firstCol, std::size_t count) const {
  // firstCol starts at 1 because column 0 is not in the blocks. The sum is taken in long long, so
  // a huge count cannot wrap past the check.
  require(row >= 0 && row < rows() && firstCol >= 1 &&
              static_cast<long long>(firstCol) + static_cast<long long>(count) <= cols_,
          "CellStore: cells outside the sheet");
}

// Word 0 holds the cell count. Words 1..count+1 hold each cell's start offset, plus the end of the
// last cell, and then all characters follow with no separators. Cells "ab", "", "c" give count 3,
// offsets 0, 2, 2, 3 and characters "abc".
CellStore::RowBlock CellStore::RowBlock::build(std::span<const QStringView> cells,
                                               BlockArena& arena) {
  int count = static_cast<int>(cells.size());
  while (count > 0 && cells[count - 1].isEmpty()) --count;
  RowBlock block;
  if (count == 0) return block;
  std::size_t chars = 0;
  for (int i = 0; i < count; ++i) chars += static_cast<std::size_t>(cells[i].size());
  const std::size_t headerWords = static_cast<std::size_t>(count) + 2;
  block.data_ =
      static_cast<char16_t*>(arena.allocate((headerWords * kWordChars + chars) * sizeof(char16_t)));
  char16_t* base = block.data_;
  auto putWord = [base](std::size_t index, std::uint32_t value) {
    std::memcpy(base + index * kWordChars, &value, sizeof value);
  };
  putWord(0, static_cast<std::uint32_t>(count));
  char16_t* out = base + headerWords * kWordChars;
  std::uint32_t offset = 0;
  for (int i = 0; i < count; ++i) {
    putWord(static_cast<std::size_t>(i) + 1, offset);
    const auto size = static_cast<std::size_t>(cells[i].size());
    if (size) std::memcpy(out + offset, cells[i].utf16(), size * sizeof(char16_t));
    offset += static_cast<std::uint32_t>(size);
  }
  putWord(static_cast<std::size_t>(count) + 1, offset);
  return block;
}

QStringView CellStore::RowBlock::cell(int index) const {
  // An index past the stored cells reads as empty, which is how trimmed trailing cells come back.
  if (index < 0 || index >= count()) return {};
  const std::uint32_t begin = word(index + 1);
  const std::uint32_t end = word(index + 2);
  // Characters start after the count + 2 header words.
  const char16_t* chars = data_ + (static_cast<std::size_t>(count()) + 2) * kWordChars;
  return QStringView(chars + begin, static_cast<qsizetype>(end - begin));
}

void CellStore::trackRemoved(const RowBlock& block) {
  // Block index i is column i + 1, and only non-empty cells were counted.
  for (int i = 0; i < block.count(); ++i)
    if (!block.cell(i).isEmpty()) --columnUse_[static_cast<std::size_t>(i) + 1];
}

void CellStore::trackAdded(const RowBlock& block) {
  for (int i = 0; i < block.count(); ++i)
    if (!block.cell(i).isEmpty()) ++columnUse_[static_cast<std::size_t>(i) + 1];
}

std::vector<QStringView> CellStore::cellsOf(int row) const {
  // The views point into the row's block and die with it, so they must be used before the block is
  // replaced.
  const RowBlock& block = rows_[static_cast<std::size_t>(row)];
  std::vector<QStringView> cells(static_cast<std::size_t>(block.count()));
  for (int i = 0; i < block.count(); ++i) cells[static_cast<std::size_t>(i)] = block.cell(i);
  return cells;
}

void CellStore::resize(int rows, int cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  if (cols < cols_) {
    styles_.limitFields(std::max(cols - 1, 0));
    // Cut the dropped columns out of every row that reaches them.
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      RowBlock& block = rows_[r];
      // A row storing no more than cols - 1 cells already fits.
      if (block.count() <= cols - 1) continue;
      std::vector<QStringView> cells = cellsOf(static_cast<int>(r));
      cells.resize(static_cast<std::size_t>(std::max(cols - 1, 0)));
      RowBlock shorter = build(cells);
      // Row 0 is never counted, so only rows from 1 on adjust columnUse_.
      if (r >= 1) {
        trackRemoved(block);
        trackAdded(shorter);
      }
      block = std::move(shorter);
    }
  }
  cols_ = cols;
  // Growing adds zero counts for the new columns; shrinking drops the counts of the columns cut
  // above.
  columnUse_.resize(static_cast<std::size_t>(cols_), 0);
  if (static_cast<std::size_t>(rows) < rows_.size()) {
    // Counts go down only for the rows being cut, row 0 excepted. Header texts of those rows are
    // erased, since their keys would point past the end.
    for (std::size_t r = std::max<std::size_t>(rows, 1); r < rows_.size(); ++r)
      trackRemoved(rows_[r]);
    for (auto it = rowHeaderTexts_.begin(); it != rowHeaderTexts_.end();)
      it = it->first >= rows ? rowHeaderTexts_.erase(it) : std::next(it);
  }
  rows_.resize(static_cast<std::size_t>(rows));
  // New rows get header 0, which reads as empty.
  rowHeaders_.resize(static_cast<std::size_t>(rows), 0);
  styles_.resize(rows);
}

void CellStore::clear() {
  // Sizes stay; only contents, headers, counts and styles are reset.
  for (RowBlock& block : rows_) block = RowBlock();
  std::fill(rowHeaders_.begin(), rowHeaders_.end(), 0);
  rowHeaderTexts_.clear();
  std::fill(columnUse_.begin(), columnUse_.end(), 0);
  styles_.reset();
}

QStringView CellStore::view(int row, int col) const {
  checkCell(row, col);
  if (col == 0) {
    // Row numbers are kept as numbers; the caller gets a view of a text made on the fly,
    // so only text() may be used for the header column.
    return {};
  }
  return rows_[static_cast<std::size_t>(row)].cell(col - 1);
}

QString CellStore::text(int row, int col) const {
  checkCell(row, col);
  if (col == 0) {
    // 0 means empty, and kHeaderTextTag means the text lives in rowHeaderTexts_; any other value
    // is shown as a decimal.
    const std::uint32_t value = rowHeaders_[static_cast<std::size_t>(row)];
    if (value == 0) return {};
    if (value == kHeaderTextTag) return rowHeaderTexts_.at(row);
    return QString::number(value);
  }
  return view(row, col).toString();
}

std::uint32_t CellStore::encodeHeader(int row, QStringView text) {
  // Erases the old text entry first, so a row that changes from text to number keeps no stale
  // entry.
  rowHeaderTexts_.erase(row);
  if (text.isEmpty()) return 0;
  // A plain decimal without leading zeros is stored as its number.
  if (text.size() <= 9 && text[0] != u'0') {
    std::uint32_t value = 0;
    bool digits = true;
    for (QChar ch : text) {
      if (ch < u'0' || ch > u'9') {
        digits = false;
        break;
      }
      value = value * 10 + static_cast<std::uint32_t>(ch.unicode() - u'0');
    }
    if (digits) return value;
  }
  rowHeaderTexts_.emplace(row, text.toString());
  return kHeaderTextTag;
}

void CellStore::setText(int row, int col, QStringView text) {
  checkCell(row, col);
  if (col == 0) {
    rowHeaders_[static_cast<std::size_t>(row)] = encodeHeader(row, text);
    return;
  }
  RowBlock& block = rows_[static_cast<std::size_t>(row)];
  // Writing what is already there changes nothing and leaves the style untouched. Writing an empty
  // text into a cell past the stored ones is such a case.
  if (block.cell(col - 1) == text) return;
  std::vector<QStringView> cells = cellsOf(row);
  // The row grows so that index col - 1 exists; build trims it again when the new text is empty.
  if (cells.size() < static_cast<std::size_t>(col)) cells.resize(static_cast<std::size_t>(col));
  // The new block must be built before the old one (which the views point into) goes away.
  cells[static_cast<std::size_t>(col) - 1] = text;
  RowBlock replacement = build(cells);
  if (row >= 1) {
    trackRemoved(block);
    trackAdded(replacement);
  }
  block = std::move(replacement);
  // Only data-cell changes touch styles_; header edits return above without it.
  styles_.touch(row);
}

void CellStore::setRowNumber(int row, std::uint32_t number) {
  // The tag value is refused, since it would read back as a text header.
  require(row >= 0 && row < rows() && number != kHeaderTextTag, "CellStore: no such row number");
  if (rowHeaders_[static_cast<std::size_t>(row)] == kHeaderTextTag) rowHeaderTexts_.erase(row);
  rowHeaders_[static_cast<std::size_t>(row)] = number;
}

// Replaces everything from firstCol on, so cells after the given fields become empty. With cells
// a,b,c,d, setRowCells(row, 2, {x}) leaves a,x.
void CellStore::setRowCells(int row, int firstCol, std::span<const QStringView> fields) {
  checkRowSpan(row, firstCol, fields.size());
  RowBlock& block = rows_[static_cast<std::size_t>(row)];
  RowBlock replacement;
  if (firstCol == 1) {
    replacement = build(fields);
  } else {
    std::vector<QStringView> cells = cellsOf(row);
    // Keeps the cells before firstCol, padded with empty ones if the row was shorter.
    cells.resize(static_cast<std::size_t>(firstCol) - 1);
    cells.insert(cells.end(), fields.begin(), fields.end());
    replacement = build(cells);
  }
  if (row >= 1) {
    trackRemoved(block);
    trackAdded(replacement);
  }
  block = std::move(replacement);
  styles_.touch(row);
}

// Overwrites only the given range and keeps what follows. With a,b,c,d, replaceRowCells(row, 2,
// {x}) gives a,x,c,d.
void CellStore::replaceRowCells(int row, int firstCol, std::span<const QStringView> fields) {
  checkRowSpan(row, firstCol, fields.size());
  RowBlock& block = rows_[static_cast<std::size_t>(row)];
  const auto first = static_cast<std::size_t>(firstCol) - 1;
  const std::size_t end = first + fields.size();
  bool same = true;
  // A range that matches the stored cells returns without rebuilding the row or touching its
  // style.
  for (std::size_t i = 0; i < fields.size() && same; ++i)
    same = block.cell(static_cast<int>(first + i)) == fields[i];
  if (same) return;
  std::vector<QStringView> cells = cellsOf(row);
  if (cells.size() < end) cells.resize(end);
  std::copy(fields.begin(), fields.end(), cells.begin() + static_cast<std::ptrdiff_t>(first));
  // Built before the old block (which the views point into) goes away.
  RowBlock replacement = build(cells);
  if (row >= 1) {
    trackRemoved(block);
    trackAdded(replacement);
  }
  block = std::move(replacement);
  styles_.touch(row);
}

void CellStore::clearRowCells(int row, int firstCol, int lastCol) {
  require(row >= 0 && row < rows() && firstCol >= 1 && lastCol < cols_,
          "CellStore: cells outside the sheet");
  const RowBlock& block = rows_[static_cast<std::size_t>(row)];
  // Most rows of a big selection hold nothing there: no work for them.
  bool empty = true;
  // Only cells up to the stored count can be non-empty. A range that starts past them finds
  // nothing and returns.
  for (int c = firstCol; c <= std::min(lastCol, block.count()) && empty; ++c)
    empty = block.cell(c - 1).isEmpty();
  if (empty) return;
  // With 3 stored cells, clearing columns 2 to 10 blanks only columns 2 and 3.
  const std::vector<QStringView> blanks(
      static_cast<std::size_t>(std::min(lastCol, block.count()) - firstCol + 1));
  replaceRowCells(row, firstCol, blanks);
}

void CellStore::insertRow(int at) {
  insertRows(at, 1);
}

void CellStore::removeRow(int at) {
  removeRows(at, 1);
}

void CellStore::insertRows(int at, int count) {
  // at may equal rows() to append. New rows are empty, so no use count changes.
  require(at >= 0 && at <= rows() && count >= 0, "CellStore: no such row");
  if (count == 0) return;
  std::vector<RowBlock> blanks(static_cast<std::size_t>(count));
  rows_.insert(rows_.begin() + at, std::make_move_iterator(blanks.begin()),
               std::make_move_iterator(blanks.end()));
  rowHeaders_.insert(rowHeaders_.begin() + at, static_cast<std::size_t>(count), 0);
  styles_.insert(at, count);
  if (!rowHeaderTexts_.empty()) {
    std::unordered_map<int, QString> shifted;
    // Header texts are keyed by row, so every key at or after `at` moves down by count.
    for (auto& [r, t] : rowHeaderTexts_) shifted.emplace(r >= at ? r + count : r, std::move(t));
    rowHeaderTexts_ = std::move(shifted);
  }
}

void CellStore::removeRows(int first, int count) {
  // first <= rows() - count keeps first + count from overflowing.
  require(first >= 0 && count >= 0 && first <= rows() - count, "CellStore: no such row");
  if (count == 0) return;
  // Use counts go down for the removed rows except row 0, which was never counted.
  for (int r = std::max(first, 1); r < first + count; ++r)
    trackRemoved(rows_[static_cast<std::size_t>(r)]);
  rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
  rowHeaders_.erase(rowHeaders_.begin() + first, rowHeaders_.begin() + first + count);
  styles_.remove(first, count);
  if (!rowHeaderTexts_.empty()) {
    std::unordered_map<int, QString> shifted;
    for (auto& [r, t] : rowHeaderTexts_) {
      // Texts of removed rows are dropped, and later keys move up by count.
      if (r >= first && r < first + count) continue;
      shifted.emplace(r >= first + count ? r - count : r, std::move(t));
    }
    rowHeaderTexts_ = std::move(shifted);
  }
}

void CellStore::insertCols(int at, int count) {
  // at runs from 1 to cols_, so column 0 never shifts, and at == cols_ adds columns at the end.
  require(at >= 1 && at <= cols_ && count >= 0, "CellStore: no such column");
  if (count == 0) return;
  // The use counts move with their columns, so no row needs to be tracked again.
  columnUse_.insert(columnUse_.begin() + at, static_cast<std::size_t>(count), 0);
  cols_ += count;
  styles_.insertFields(at, count);
  std::vector<QStringView> cells;  // one scratch list for every row
  for (RowBlock& block : rows_) {
    if (block.count() < at) continue;  // nothing stored from column `at` on
    cells.clear();
    for (int i = 0; i < block.count(); ++i) cells.push_back(block.cell(i));
    // Blanks go in at block index at - 1, which is column at, and the cells from there shift right
    // by count.
    cells.insert(cells.begin() + (at - 1), static_cast<std::size_t>(count), QStringView());
    RowBlock moved = build(cells);
    block = std::move(moved);
  }
}

void CellStore::removeCols(int first, int count) {
  require(first >= 1 && count >= 0 && first <= cols_ - count, "CellStore: no such column");
  if (count == 0) return;
  std::vector<QStringView> cells;
  for (RowBlock& block : rows_) {
    // A row with no stored cell at or after column `first` is unchanged.
    if (block.count() < first) continue;
    cells.clear();
    for (int i = 0; i < block.count(); ++i)
      if (i < first - 1 || i >= first - 1 + count) cells.push_back(block.cell(i));
    RowBlock moved = build(cells);
    block = std::move(moved);
  }
  // The counts of the removed columns go with them, and the other counts shift left along with
  // their cells.
  columnUse_.erase(columnUse_.begin() + first, columnUse_.begin() + first + count);
  cols_ -= count;
  styles_.removeFields(first, count);
}

// order[i] is the offset, within the range, of the row that moves to first + i. With first 5 and
// order {2, 0, 1}, row 5 gets old row 7, row 6 gets old row 5 and row 7 gets old row 6.
void CellStore::permuteRows(int first, std::span<const int> order) {
  const auto n = order.size();
  require(first >= 0 && static_cast<long long>(first) + static_cast<long long>(n) <= rows(),
          "CellStore: no such rows");
  std::vector<RowBlock> blocks(n);
  std::vector<std::uint32_t> headers(n);
  std::unordered_map<int, QString> texts;
  for (std::size_t i = 0; i < n; ++i) {
    const auto from = static_cast<std::size_t>(first + order[i]);
    // Every row is moved out before any is written back, so no source is overwritten before it is
    // read.
    blocks[i] = std::move(rows_[from]);
    headers[i] = rowHeaders_[from];
    // Texts are collected under the rows they move to.
    if (headers[i] == kHeaderTextTag)
      texts.emplace(first + static_cast<int>(i), rowHeaderTexts_.at(static_cast<int>(from)));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto to = static_cast<std::size_t>(first) + i;
    rows_[to] = std::move(blocks[i]);
    rowHeaders_[to] = headers[i];
    // Each destination's old text entry is erased before the collected ones go in, so a row that
    // now has a numeric header keeps no stale text.
    rowHeaderTexts_.erase(static_cast<int>(to));
  }
  for (auto& [r, t] : texts) rowHeaderTexts_[r] = std::move(t);
  styles_.permute(first, order);
}

int CellStore::lastUsedRow() const {
  // Row 0 is not searched; gives -1 when no row from 1 on stores a cell.
  for (int r = rows() - 1; r >= 1; --r)
    if (!rows_[static_cast<std::size_t>(r)].empty()) return r;
  return -1;
}

int CellStore::lastUsedCol() const {
  // Reads the counts instead of scanning rows, and never reports column 0.
  for (int c = cols_ - 1; c >= 1; --c)
    if (columnUse_[static_cast<std::size_t>(c)] > 0) return c;
  return -1;
}

std::size_t CellStore::storedBytes() const {
  // Header words take 4 bytes each, and the header text map is not counted.
  std::size_t total = rows_.capacity() * sizeof(RowBlock) + rowHeaders_.capacity() * 4;
  for (const RowBlock& block : rows_) total += block.bytes();
  return total;
}

}  // namespace tavlo
