/*
 * Holds a grid's cells together with its row heights, column widths, alignments, fixed counts,
 * cursor, selection end and first scrolled row and column. Every per-row and per-column vector is
 * kept as long as the cell store, so that indexed reads need only checkRow or checkCol. Commands
 * that change the counts re-fit those vectors and pull the cursor, selection end and view back
 * inside. Any call that may change content raises contentGeneration_, and it does so before the
 * call's own checks, so a refused call raises it too. Positions along either axis come from
 * BandPos, which walks the sizes from the grid's corner.
 */
#include "grid/grid_sheet.h"

#include "core/numbers.h"
#include "core/sheet_limits.h"
#include "search/sort_order.h"
#include "search/sort_rows.h"

#include <algorithm>

namespace tavlo {

GridSheet::GridSheet() {
  // The sheet starts at 2 x 2, and every sizing vector gets one entry per row or column to match.
  cells_.resize(2, 2);
  rowHeights_.assign(2, defaultRowHeight_);
  colWidths_.assign(2, defaultColWidth_);
  colAlignment_.assign(2, kAlignLeft);
  fixedAlignment_.assign(2, kAlignLeft);
}

// ----- counts -----

void GridSheet::setRows(int rows) {
  // The counter moves even when the checks below throw or the count is unchanged.
  ++contentGeneration_;
  if (rows < 1) throw GridError(GridError::kBadValue, "Rows");
  if (rows > kMaxGridRows) throw GridError(GridError::kTooBig, "Rows");
  if (rows == this->rows()) return;
  cells_.resize(rows, cols());
  // resize keeps the old cells; fitToCellCounts gives the new rows their default height and pulls
  // the cursor up when rows were cut.
  fitToCellCounts();
}

void GridSheet::setCols(int cols) {
  ++contentGeneration_;
  if (cols < 1) throw GridError(GridError::kBadValue, "Cols");
  if (cols > kMaxGridCols) throw GridError(GridError::kTooBig, "Cols");
  if (cols == this->cols()) return;
  cells_.resize(rows(), cols);
  fitToCellCounts();
}

void GridSheet::adoptCells(CellStore&& cells) {
  ++contentGeneration_;
  if (cells.rows() > kMaxGridRows) throw GridError(GridError::kTooBig, "Rows");
  if (cells.cols() > kMaxGridCols) throw GridError(GridError::kTooBig, "Cols");
  // The checks come before the move, so a refused store is left with the caller.
  cells_ = std::move(cells);
  cells_.resize(std::max(cells_.rows(), 2), std::max(cells_.cols(), 2));
  // The fixed counts must stay below the counts, and clampView reads them, so this runs before
  // fitToCellCounts: 5 fixed rows over an adopted 3 rows become 2.
  fixedRows_ = std::min(fixedRows_, rows() - 1);
  fixedCols_ = std::min(fixedCols_, cols() - 1);
  fitToCellCounts();
}

void GridSheet::fitToCellCounts() {
  const auto rows = static_cast<std::size_t>(this->rows());
  const auto cols = static_cast<std::size_t>(this->cols());
  // resize keeps the existing sizes and alignments; only added entries take the defaults.
  rowHeights_.resize(rows, defaultRowHeight_);
  colWidths_.resize(cols, defaultColWidth_);
  colAlignment_.resize(cols, kAlignLeft);
  fixedAlignment_.resize(cols, kAlignLeft);
  row_ = std::min(row_, this->rows() - 1);
  rowSel_ = std::min(rowSel_, this->rows() - 1);
  col_ = std::min(col_, this->cols() - 1);
  colSel_ = std::min(colSel_, this->cols() - 1);
  clampView();
}

void GridSheet::setFixedRows(int rows) {
  // Zero fixed rows is taken, but not all of them: at least one row must be able to scroll.
  if (rows < 0 || rows >= this->rows()) throw GridError(GridError::kBadValue, "FixedRows");
  fixedRows_ = rows;
}

void GridSheet::setFixedCols(int cols) {
  if (cols < 0 || cols >= this->cols()) throw GridError(GridError::kBadValue, "FixedCols");
  fixedCols_ = cols;
}

void GridSheet::keepSelectionOutOfFixedRows() {
  // With 2 fixed rows, row_ 3 and rowSel_ 1, the selection shrinks back to row 3 alone; clampView
  // then moves topRow_ to at least the fixed count.
  if (rowSel_ < fixedRows_) rowSel_ = row_;
  clampView();
}

void GridSheet::keepSelectionOutOfFixedCols() {
  if (colSel_ < fixedCols_) colSel_ = col_;
  clampView();
}

void GridSheet::checkRow(int row) const {
  if (row < 0 || row >= rows()) throw GridError(GridError::kBadIndex, "row index");
}

void GridSheet::checkCol(int col) const {
  if (col < 0 || col >= cols()) throw GridError(GridError::kBadIndex, "column index");
}

// ----- current cell, selection and view -----

void GridSheet::setCurrent(int row, int col) {
  // Both ends are equal, so selection() becomes this one cell.
  row_ = rowSel_ = row;
  col_ = colSel_ = col;
}

void GridSheet::setRowSel(int row) {
  checkRow(row);
  rowSel_ = row;
}

void GridSheet::setColSel(int col) {
  checkCol(col);
  colSel_ = col;
}

void GridSheet::setSelectionEnd(int rowSel, int colSel) {
  rowSel_ = rowSel;
  colSel_ = colSel;
}

CellBlock GridSheet::selection() const {
  // The two corners may lie either way round: row_ 5 with rowSel_ 2 gives rows 2 to 5.
  return {std::min(row_, rowSel_), std::min(col_, colSel_), std::max(row_, rowSel_),
          std::max(col_, colSel_)};
}

void GridSheet::setTopRow(int row, int maxTop) {
  if (row < fixedRows_ || row >= rows()) throw GridError(GridError::kBadIndex, "TopRow");
  // The index is checked before the cap; maxTop itself is taken as given.
  topRow_ = std::min(row, maxTop);
}

void GridSheet::setLeftCol(int col, int maxLeft) {
  if (col < fixedCols_ || col >= cols()) throw GridError(GridError::kBadIndex, "LeftCol");
  leftCol_ = std::min(col, maxLeft);
}

void GridSheet::scrollTo(int topRow, int leftCol) {
  topRow_ = topRow;
  leftCol_ = leftCol;
  clampView();
}

void GridSheet::clampView() {
  // The upper bound is raised to at least the fixed count, because std::clamp needs low <= high:
  // with 1 row and 1 fixed row both bounds are 1.
  topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, rows() - 1));
  leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, cols() - 1));
}

// ----- texts -----

QString GridSheet::text(int row, int col) const {
  checkRow(row);
  checkCol(col);
  return cells_.text(row, col);
}

bool GridSheet::textEquals(int row, int col, QStringView text) const {
  checkRow(row);
  checkCol(col);
  // Column 0 is read through text(), as the painter reads it; every other column is compared
  // through the store's view.
  return col == 0 ? cells_.text(row, 0) == text : cells_.view(row, col) == text;
}

void GridSheet::setText(int row, int col, QStringView text) {
  ++contentGeneration_;
  checkRow(row);
  checkCol(col);
  cells_.setText(row, col, text);
}

QString GridSheet::selectionText() const {
  return CellBlockText(cells_, selection());
}

void GridSheet::fillSelection(QStringView text) {
  ++contentGeneration_;
  FillCellBlock(cells_, selection(), text);
}

void GridSheet::sortSelection(int code) {
  ++contentGeneration_;
  // Only codes in the range from numeric ascending to text descending are taken.
  if (code < kSortCodeNumericAscending || code > kSortCodeTextDescending)
    throw GridError(GridError::kBadValue, "Sort");
  const CellBlock block = selection();
  const std::vector<int> order =
      SortRows(cells_, block.top, block.bottom, block.left, block.right, code);
  // SortRows returns the new order of the block's rows, and PermuteBand applies it to the heights
  // starting at block.top.
  PermuteBand(rowHeights_, block.top, order);
}

// ----- rows and columns -----

void GridSheet::addItem(QStringView text, int index) {
  ++contentGeneration_;
  // Both -1 and rows() append; anything else must be a row that already exists.
  if (index == -1) index = rows();
  if (index < 0 || index > rows()) throw GridError(GridError::kBadIndex, "AddItem");
  if (rows() + 1 > kMaxGridRows) throw GridError(GridError::kTooBig, "AddItem");
  cells_.insertRow(index);
  rowHeights_.insert(rowHeights_.begin() + index, defaultRowHeight_);
  FillRowFromText(cells_, index, text);
  // An insert at or above the cursor shifts it down a row so the same cells stay current (row_ 3,
  // insert at 2 gives 4); an insert at row 0 leaves it where it is.
  if (index <= row_ && index > 0 && row_ + 1 < rows()) ++row_;
  if (index <= rowSel_ && index > 0 && rowSel_ + 1 < rows()) ++rowSel_;
}

void GridSheet::removeItem(int index) {
  ++contentGeneration_;
  checkRow(index);
  // With 1 fixed row and 2 rows the call is refused, since afterwards no row could scroll. A fixed
  // row may itself be removed.
  if (rows() <= fixedRows_ + 1) throw GridError(GridError::kBadValue, "RemoveItem");
  cells_.removeRow(index);
  rowHeights_.erase(rowHeights_.begin() + index);
  row_ = std::min(row_, rows() - 1);
  rowSel_ = std::min(rowSel_, rows() - 1);
}

void GridSheet::insertRows(int index, int count, int height) {
  ++contentGeneration_;
  // Index 0 is refused, so the header row never moves; index rows() appends and a count of 0 is
  // taken.
  if (index < 1 || index > rows() || count < 0) throw GridError(GridError::kBadIndex, "insertRows");
  // Written as a subtraction, so rows() + count cannot overflow int.
  if (count > kMaxGridRows - rows()) throw GridError(GridError::kTooBig, "insertRows");
  if (height < 0) throw GridError(GridError::kBadValue, "RowHeight");
  cells_.insertRows(index, count);
  rowHeights_.insert(rowHeights_.begin() + index, static_cast<std::size_t>(count), height);
}

void GridSheet::removeRows(int index, int count) {
  ++contentGeneration_;
  // count > rows() - index also keeps index + count from overflowing: with 10 rows, removing 4
  // from index 7 is refused.
  if (index < 1 || count < 0 || count > rows() - index)
    throw GridError(GridError::kBadIndex, "removeRows");
  if (rows() - count <= fixedRows_) throw GridError(GridError::kBadValue, "removeRows");
  cells_.removeRows(index, count);
  rowHeights_.erase(rowHeights_.begin() + index, rowHeights_.begin() + index + count);
  row_ = std::min(row_, rows() - 1);
  rowSel_ = std::min(rowSel_, rows() - 1);
  clampView();
}

void GridSheet::insertCols(int index, int count, int width) {
  ++contentGeneration_;
  if (index < 1 || index > cols() || count < 0) throw GridError(GridError::kBadIndex, "insertCols");
  if (count > kMaxGridCols - cols()) throw GridError(GridError::kTooBig, "insertCols");
  if (width < 0) throw GridError(GridError::kBadValue, "ColWidth");
  cells_.insertCols(index, count);
  const auto at = static_cast<std::size_t>(index);
  const auto n = static_cast<std::size_t>(count);
  colWidths_.insert(colWidths_.begin() + index, n, width);
  // The new columns line up like the one they were inserted before.
  const unsigned char align = at < colAlignment_.size() ? colAlignment_[at] : kAlignLeft;
  const unsigned char fixedAlign = at < fixedAlignment_.size() ? fixedAlignment_[at] : kAlignLeft;
  colAlignment_.insert(colAlignment_.begin() + index, n, align);
  fixedAlignment_.insert(fixedAlignment_.begin() + index, n, fixedAlign);
}

void GridSheet::removeCols(int index, int count) {
  ++contentGeneration_;
  if (index < 1 || count < 0 || count > cols() - index)
    throw GridError(GridError::kBadIndex, "removeCols");
  if (cols() - count <= fixedCols_) throw GridError(GridError::kBadValue, "removeCols");
  cells_.removeCols(index, count);
  // Both alignment vectors lose the same range, so they stay as long as colWidths_.
  for (auto* codes : {&colAlignment_, &fixedAlignment_})
    codes->erase(codes->begin() + index, codes->begin() + index + count);
  colWidths_.erase(colWidths_.begin() + index, colWidths_.begin() + index + count);
  col_ = std::min(col_, cols() - 1);
  colSel_ = std::min(colSel_, cols() - 1);
  clampView();
}

void GridSheet::clear() {
  ++contentGeneration_;
  // Only the cell store is cleared; sizes, alignments, fixed counts, cursor and view stay as they
  // are.
  cells_.clear();
}

// ----- sizes and alignment -----

int GridSheet::colWidth(int col) const {
  checkCol(col);
  return colWidths_[static_cast<std::size_t>(col)];
}

void GridSheet::setColWidth(int col, int twips) {
  checkCol(col);
  // Zero is taken; only negative sizes are refused.
  if (twips < 0) throw GridError(GridError::kBadValue, "ColWidth");
  colWidths_[static_cast<std::size_t>(col)] = twips;
}

int GridSheet::rowHeight(int row) const {
  checkRow(row);
  return rowHeights_[static_cast<std::size_t>(row)];
}

void GridSheet::setRowHeight(int row, int twips) {
  checkRow(row);
  if (twips < 0) throw GridError(GridError::kBadValue, "RowHeight");
  rowHeights_[static_cast<std::size_t>(row)] = twips;
}

int GridSheet::colAlignment(int col) const {
  checkCol(col);
  return colAlignment_[static_cast<std::size_t>(col)];
}

void GridSheet::setColAlignment(int col, int code) {
  checkCol(col);
  // The code is not checked and is kept as one byte: 260 is stored as 4, kAlignCenter.
  colAlignment_[static_cast<std::size_t>(col)] = static_cast<unsigned char>(code);
}

int GridSheet::fixedAlignment(int col) const {
  checkCol(col);
  return fixedAlignment_[static_cast<std::size_t>(col)];
}

void GridSheet::setFixedAlignment(int col, int code) {
  checkCol(col);
  fixedAlignment_[static_cast<std::size_t>(col)] = static_cast<unsigned char>(code);
}

void GridSheet::setDefaultSizesFor(float points) {
  // Twips per point times 25 and 100, rounded half to even: 9 points gives 225 and 900, and 9.5
  // gives 237.5, then 238 and 950. Rows and columns that exist keep their sizes.
  defaultRowHeight_ =
      static_cast<int>(RoundHalfEven(static_cast<double>(points) * 25).value_or(240));
  defaultColWidth_ =
      static_cast<int>(RoundHalfEven(static_cast<double>(points) * 100).value_or(960));
}

namespace {

// Where a band (row or column) starts along its axis: the fixed bands stay, the rest scroll so
// that `first` follows the last fixed one.
template <typename Size>
int BandPos(int index, int fixed, int first, Size size) {
  // Fixed bands lie from the corner in order. The other bands start after the last fixed band and
  // follow `first`, so bands scrolled above it get negative positions.
  int pos = 0;
  if (index < fixed) {
    for (int i = 0; i < index; ++i) pos += size(i);
    return pos;
  }
  for (int i = 0; i < fixed; ++i) pos += size(i);
  if (index >= first) {
    // Fixed header 300 with first 5 and heights of 240: row 7 lies at 300 + 2 * 240 = 780.
    for (int i = first; i < index; ++i) pos += size(i);
  } else {
    // In the same example, row 3 lies at 300 - 2 * 240 = -180, above the scrolling area's top.
    for (int i = index; i < first; ++i) pos -= size(i);
  }
  return pos;
}

}  // namespace

int GridSheet::rowPos(int row, int headerHeight) const {
  checkRow(row);
  return BandPos(row, fixedRows_, topRow_, [&](int r) {
    // The header band counts at the size the caller shows it at, not at its stored height; the
    // cost grows with the distance walked.
    return r == 0 ? headerHeight : rowHeights_[static_cast<std::size_t>(r)];
  });
}

int GridSheet::colPos(int col, int headerWidth) const {
  checkCol(col);
  return BandPos(col, fixedCols_, leftCol_, [&](int c) {
    return c == 0 ? headerWidth : colWidths_[static_cast<std::size_t>(c)];
  });
}

}  // namespace tavlo
