#include "grid/grid_control.h"

#include "core/column_label.h"
#include "core/numbers.h"
#include "core/sheet_limits.h"
#include "core/text_codec.h"
#include "search/sort_order.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavlo {

namespace {

const QColor kHeaderBackground(0xE8, 0xEA, 0xED);
const QColor kHeaderSelected(0xC9, 0xD3, 0xE3);
const QColor kHeaderText(0x3C, 0x40, 0x43);
const QColor kGridLine(0xD4, 0xD7, 0xDB);
const QColor kHeaderLine(0xB0, 0xB4, 0xB9);
const QColor kSelectionTint(0x1A, 0x73, 0xE8, 0x30);
const QColor kCurrentFrame(0x1A, 0x73, 0xE8);

// Space between a cell's edge and its text, in pixels.
constexpr int kTextMarginPx = 3;
// Row labels longer than this are cut when the header column's width is worked out.
constexpr int kMaxHeaderChars = 32;
// The longest generated column label (the last column of the widest sheet) is 631 letters.
constexpr qsizetype kMaxLabelChars = 1000;

// Line breaks would spill over the rows below; show them as a visible mark instead. Bytes that
// read as no character show as a placeholder, so that they are seen rather than hidden.
QString displayText(QString text) {
  text = ShowEscapes(std::move(text));
  if (text.contains(u'\n') || text.contains(u'\r')) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\u21B5"));
    text.replace(u'\n', u'\u21B5');
    text.replace(u'\r', u'\u21B5');
  }
  return text;
}

}  // namespace

GridControl::GridControl(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);
  setFrameShape(QFrame::StyledPanel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fontName_ = font().family();
  cellFont_ = font();
  setFontSize(9.0f);
  cells_.resize(2, 2);
  rowHeights_.assign(2, defaultRowHeight());
  colWidths_.assign(2, defaultColWidth());
  colAlignment_.assign(2, kAlignLeft);
  fixedAlignment_.assign(2, kAlignLeft);
}

GridControl::~GridControl() = default;

// ----- counts -----

void GridControl::setRows(int rows) {
  ++contentGeneration_;
  if (rows < 1) throw GridError(GridError::kBadValue, "Rows");
  if (rows > kMaxGridRows) throw GridError(GridError::kTooBig, "Rows");
  if (rows == Rows()) return;
  cells_.resize(rows, Cols());
  fitToCellCounts();
}

void GridControl::setCols(int cols) {
  ++contentGeneration_;
  if (cols < 1) throw GridError(GridError::kBadValue, "Cols");
  if (cols > kMaxGridCols) throw GridError(GridError::kTooBig, "Cols");
  if (cols == Cols()) return;
  cells_.resize(Rows(), cols);
  fitToCellCounts();
}

void GridControl::adoptCells(CellStore&& cells) {
  ++contentGeneration_;
  if (cells.rows() > kMaxGridRows) throw GridError(GridError::kTooBig, "Rows");
  if (cells.cols() > kMaxGridCols) throw GridError(GridError::kTooBig, "Cols");
  cells_ = std::move(cells);
  cells_.resize(std::max(cells_.rows(), 2), std::max(cells_.cols(), 2));
  fixedRows_ = std::min(fixedRows_, Rows() - 1);
  fixedCols_ = std::min(fixedCols_, Cols() - 1);
  fitToCellCounts();
}

void GridControl::fitToCellCounts() {
  const int rows = Rows();
  const int cols = Cols();
  rowHeights_.resize(static_cast<std::size_t>(rows), defaultRowHeight());
  colWidths_.resize(static_cast<std::size_t>(cols), defaultColWidth());
  colAlignment_.resize(static_cast<std::size_t>(cols), kAlignLeft);
  fixedAlignment_.resize(static_cast<std::size_t>(cols), kAlignLeft);
  row_ = std::min(row_, rows - 1);
  rowSel_ = std::min(rowSel_, rows - 1);
  col_ = std::min(col_, cols - 1);
  colSel_ = std::min(colSel_, cols - 1);
  clampView();
  scheduleRefresh();
}

void GridControl::setFixedRows(int rows) {
  if (rows < 0 || rows >= Rows()) throw GridError(GridError::kBadValue, "FixedRows");
  fixedRows_ = rows;
  if (row_ < fixedRows_) moveCurrent(fixedRows_, col_);
  if (rowSel_ < fixedRows_) rowSel_ = row_;
  clampView();
  scheduleRefresh();
}

void GridControl::setFixedCols(int cols) {
  if (cols < 0 || cols >= Cols()) throw GridError(GridError::kBadValue, "FixedCols");
  fixedCols_ = cols;
  if (col_ < fixedCols_) moveCurrent(row_, fixedCols_);
  if (colSel_ < fixedCols_) colSel_ = col_;
  clampView();
  scheduleRefresh();
}

void GridControl::checkRow(int row) const {
  if (row < 0 || row >= Rows()) throw GridError(GridError::kBadIndex, "row index");
}

void GridControl::checkCol(int col) const {
  if (col < 0 || col >= Cols()) throw GridError(GridError::kBadIndex, "column index");
}

// ----- current cell and selection -----

void GridControl::moveCurrent(int row, int col) {
  const bool changed = row != row_ || col != col_;
  if (changed) emit LeaveCell();
  row_ = row;
  col_ = col;
  rowSel_ = row;
  colSel_ = col;
  if (changed) {
    emit EnterCell();
    emit RowColChange();
  }
  viewport()->update();
}

void GridControl::setRow(int row) {
  checkRow(row);
  moveCurrent(row, col_);
}

void GridControl::setCol(int col) {
  checkCol(col);
  moveCurrent(row_, col);
}

void GridControl::setRowSel(int row) {
  checkRow(row);
  rowSel_ = row;
  viewport()->update();
}

void GridControl::setColSel(int col) {
  checkCol(col);
  colSel_ = col;
  viewport()->update();
}

void GridControl::userMove(int row, int col, bool extend) {
  row = std::clamp(row, fixedRows_, Rows() - 1);
  col = std::clamp(col, fixedCols_, Cols() - 1);
  if (extend) {
    if (row == rowSel_ && col == colSel_) return;
    rowSel_ = row;
    colSel_ = col;
    showCell(row, col);
    viewport()->update();
  } else {
    if (row == row_ && col == col_ && rowSel_ == row && colSel_ == col) return;
    moveCurrent(row, col);
    showCell(row, col);
  }
  emit SelChange();
}

void GridControl::userSelect(int row, int col, int rowSel, int colSel) {
  const bool same = row == row_ && col == col_ && rowSel == rowSel_ && colSel == colSel_;
  if (row != row_ || col != col_) moveCurrent(row, col);
  rowSel_ = rowSel;
  colSel_ = colSel;
  viewport()->update();
  if (!same) emit SelChange();
}

// ----- scrolling -----

void GridControl::setTopRow(int row) {
  if (row < fixedRows_ || row >= Rows()) throw GridError(GridError::kBadIndex, "TopRow");
  topRow_ = std::min(row, maxTopRow());
  updateScrollBars();
  viewport()->update();
}

void GridControl::setLeftCol(int col) {
  if (col < fixedCols_ || col >= Cols()) throw GridError(GridError::kBadIndex, "LeftCol");
  leftCol_ = std::min(col, maxLeftCol());
  updateScrollBars();
  viewport()->update();
}

int GridControl::setRowPx(int row) const {
  const int twips = rowHeights_[static_cast<std::size_t>(row)];
  return twips <= 0 ? 0 : std::max(1, static_cast<int>(std::lround(twips / twipsPerPixelY())));
}

int GridControl::setColPx(int col) const {
  const int twips = colWidths_[static_cast<std::size_t>(col)];
  return twips <= 0 ? 0 : std::max(1, static_cast<int>(std::lround(twips / twipsPerPixelX())));
}

int GridControl::rowPx(int row) const {
  return row == 0 ? headerRowPx() : setRowPx(row);
}

int GridControl::colPx(int col) const {
  return col == 0 ? headerColumnPx() : setColPx(col);
}

int GridControl::headerRowPx() const {
  const int set = setRowPx(0);
  // A hidden header row stays hidden.
  if (set == 0) return 0;
  // As high as a line of the font, like a data row of the designed height.
  return std::max(set, QFontMetrics(cellFont_).height());
}

int GridControl::headerColumnPx() const {
  const int set = setColPx(0);
  if (set == 0) return 0;
  // The row labels in view: those of frozen rows and those from the top row down. The width
  // follows the scrolling, so that a sheet of a million rows is no wider than it needs to be
  // at its top.
  const QFontMetrics metrics(cellFont_);
  int widest = 0;
  auto measure = [&](int r) {
    // Row labels are numbers; a longer text is cut rather than widening without bound.
    widest = std::max(widest, metrics.horizontalAdvance(cells_.text(r, 0).left(kMaxHeaderChars)));
  };
  const int room = viewport()->height();
  int y = rowPx(0);
  for (int r = 1; r < std::min(fixedRows_, Rows()); ++r) {
    measure(r);
    y += setRowPx(r);
  }
  for (int r = topRow_; r < Rows() && y < room; ++r) {
    measure(r);
    y += setRowPx(r);
  }
  return std::max(set, widest + 2 * kTextMarginPx + 2);
}

int GridControl::ShownColWidth(int col) const {
  checkCol(col);
  const int px = colPx(col);
  if (px == setColPx(col)) return colWidths_[static_cast<std::size_t>(col)];
  return static_cast<int>(std::lround(px * twipsPerPixelX()));
}

int GridControl::ShownRowHeight(int row) const {
  checkRow(row);
  const int px = rowPx(row);
  if (px == setRowPx(row)) return rowHeights_[static_cast<std::size_t>(row)];
  return static_cast<int>(std::lround(px * twipsPerPixelY()));
}

int GridControl::fixedHeightPx() const {
  int total = 0;
  for (int r = 0; r < std::min(fixedRows_, Rows()); ++r) total += rowPx(r);
  return total;
}

int GridControl::fixedWidthPx() const {
  int total = 0;
  for (int c = 0; c < std::min(fixedCols_, Cols()); ++c) total += colPx(c);
  return total;
}

int GridControl::maxTopRow() const {
  // The last row may come up to the bottom edge, not further.
  const int room = viewport()->height() - fixedHeightPx();
  int used = 0;
  int top = Rows() - 1;
  while (top > fixedRows_) {
    used += rowPx(top);
    if (used + rowPx(top - 1) > room) break;
    --top;
  }
  return std::max(top, fixedRows_);
}

int GridControl::maxLeftCol() const {
  const int room = viewport()->width() - fixedWidthPx();
  int used = 0;
  int left = Cols() - 1;
  while (left > fixedCols_) {
    used += colPx(left);
    if (used + colPx(left - 1) > room) break;
    --left;
  }
  return std::max(left, fixedCols_);
}

int GridControl::visibleRowsFrom(int top) const {
  const int room = viewport()->height() - fixedHeightPx();
  int used = 0, count = 0;
  for (int r = top; r < Rows() && used < room; ++r, ++count) used += rowPx(r);
  return std::max(count, 1);
}

int GridControl::visibleColsFrom(int left) const {
  const int room = viewport()->width() - fixedWidthPx();
  int used = 0, count = 0;
  for (int c = left; c < Cols() && used < room; ++c, ++count) used += colPx(c);
  return std::max(count, 1);
}

void GridControl::clampView() {
  topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, Rows() - 1));
  leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, Cols() - 1));
}

void GridControl::showCell(int row, int col) {
  if (row >= fixedRows_) {
    if (row < topRow_) {
      topRow_ = row;
    } else {
      // Scroll down until the row's bottom edge is inside the view.
      const int room = viewport()->height() - fixedHeightPx();
      int used = 0;
      for (int r = topRow_; r <= row; ++r) used += rowPx(r);
      while (used > room && topRow_ < row) used -= rowPx(topRow_++);
    }
  }
  if (col >= fixedCols_) {
    if (col < leftCol_) {
      leftCol_ = col;
    } else {
      const int room = viewport()->width() - fixedWidthPx();
      int used = 0;
      for (int c = leftCol_; c <= col; ++c) used += colPx(c);
      while (used > room && leftCol_ < col) used -= colPx(leftCol_++);
    }
  }
  clampView();
  updateScrollBars();
  viewport()->update();
}

QRect GridControl::cellRect(int row, int col) const {
  checkRow(row);
  checkCol(col);
  // The same pixel sizes the painting uses, so that the rectangle matches what is drawn.
  auto offset = [](int index, int fixed, int first, auto px) {
    long long pos = 0;
    for (int i = 0; i < std::min(index, fixed); ++i) pos += px(i);
    if (index < fixed) return pos;
    if (index >= first) {
      for (int i = first; i < index; ++i) pos += px(i);
    } else {
      for (int i = index; i < first; ++i) pos -= px(i);
    }
    return pos;
  };
  const long long y = offset(row, fixedRows_, topRow_, [this](int r) { return rowPx(r); });
  const long long x = offset(col, fixedCols_, leftCol_, [this](int c) { return colPx(c); });
  const QPoint origin = viewport()->geometry().topLeft();
  return QRect(origin.x() + static_cast<int>(std::clamp<long long>(x, -(1 << 30), 1 << 30)),
               origin.y() + static_cast<int>(std::clamp<long long>(y, -(1 << 30), 1 << 30)),
               colPx(col), rowPx(row));
}

void GridControl::updateScrollBars() {
  syncingScrollBars_ = true;
  const int maxTop = maxTopRow();
  verticalScrollBar()->setRange(0, maxTop - fixedRows_);
  verticalScrollBar()->setPageStep(visibleRowsFrom(topRow_));
  verticalScrollBar()->setValue(topRow_ - fixedRows_);
  const int maxLeft = maxLeftCol();
  horizontalScrollBar()->setRange(0, maxLeft - fixedCols_);
  horizontalScrollBar()->setPageStep(visibleColsFrom(leftCol_));
  horizontalScrollBar()->setValue(leftCol_ - fixedCols_);
  syncingScrollBars_ = false;
}

void GridControl::scrollContentsBy(int, int) {
  if (syncingScrollBars_) return;
  topRow_ = std::clamp(fixedRows_ + verticalScrollBar()->value(), fixedRows_,
                       std::max(fixedRows_, Rows() - 1));
  leftCol_ = std::clamp(fixedCols_ + horizontalScrollBar()->value(), fixedCols_,
                        std::max(fixedCols_, Cols() - 1));
  viewport()->update();
}

void GridControl::scheduleRefresh() {
  // Bulk changes (a size per row of a million rows) settle the scroll bars once, later.
  if (refreshPending_) return;
  refreshPending_ = true;
  viewport()->update();
  QMetaObject::invokeMethod(
      this,
      [this] {
        refreshPending_ = false;
        refresh();
      },
      Qt::QueuedConnection);
}

void GridControl::refresh() {
  clampView();
  updateScrollBars();
  viewport()->update();
}

// ----- texts -----

QString GridControl::TextMatrix(int row, int col) const {
  checkRow(row);
  checkCol(col);
  return cells_.text(row, col);
}

bool GridControl::TextEquals(int row, int col, QStringView text) const {
  checkRow(row);
  checkCol(col);
  return col == 0 ? cells_.text(row, 0) == text : cells_.view(row, col) == text;
}

void GridControl::setTextMatrix(int row, int col, QStringView text) {
  ++contentGeneration_;
  checkRow(row);
  checkCol(col);
  cells_.setText(row, col, text);
  viewport()->update();
}

QString GridControl::Clip() const {
  const int r1 = std::min(row_, rowSel_), r2 = std::max(row_, rowSel_);
  const int c1 = std::min(col_, colSel_), c2 = std::max(col_, colSel_);
  QString out;
  for (int r = r1; r <= r2; ++r) {
    for (int c = c1; c <= c2; ++c) {
      if (c == 0) {
        out += cells_.text(r, 0);
      } else {
        out += cells_.view(r, c);
      }
      if (c < c2) out += u'\t';
    }
    if (r < r2) out += u'\r';
  }
  return out;
}

void GridControl::setClip(QStringView text) {
  ++contentGeneration_;
  const int r1 = std::min(row_, rowSel_), r2 = std::max(row_, rowSel_);
  const int c1 = std::min(col_, colSel_), c2 = std::max(col_, colSel_);
  int r = r1;
  qsizetype pos = 0;
  std::vector<QStringView> fields;
  while (r <= r2 && pos <= text.size()) {
    qsizetype lineEnd = text.indexOf(u'\r', pos);
    if (lineEnd < 0) lineEnd = text.size();
    const QStringView line = text.mid(pos, lineEnd - pos);
    int c = c1;
    qsizetype fieldPos = 0;
    // A row's data cells are written in one go: a block of many rows stays linear.
    fields.clear();
    while (c <= c2) {
      qsizetype fieldEnd = line.indexOf(u'\t', fieldPos);
      const bool last = fieldEnd < 0;
      if (last) fieldEnd = line.size();
      const QStringView field = line.mid(fieldPos, fieldEnd - fieldPos);
      if (c == 0)
        cells_.setText(r, 0, field);
      else
        fields.push_back(field);
      ++c;
      if (last) break;
      fieldPos = fieldEnd + 1;
    }
    if (!fields.empty()) cells_.replaceRowCells(r, std::max(c1, 1), fields);
    ++r;
    if (lineEnd >= text.size()) break;
    pos = lineEnd + 1;
  }
  viewport()->update();
}

void GridControl::setSort(int code) {
  ++contentGeneration_;
  if (code < kSortNumericAscending || code > kSortTextDescending)
    throw GridError(GridError::kBadValue, "Sort");
  const int r1 = std::min(row_, rowSel_), r2 = std::max(row_, rowSel_);
  const int c1 = std::min(col_, colSel_), c2 = std::max(col_, colSel_);
  const int n = r2 - r1 + 1;
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // Sorting by the last key first and the first key last with a stable sort orders by all.
  for (int c = c2; c >= c1; --c) SortRowOrder(cells_, r1, c, code, order);
  cells_.permuteRows(r1, order);
  std::vector<int> heights(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    heights[static_cast<std::size_t>(i)] =
        rowHeights_[static_cast<std::size_t>(r1 + order[static_cast<std::size_t>(i)])];
  std::copy(heights.begin(), heights.end(), rowHeights_.begin() + r1);
  viewport()->update();
}

void GridControl::AddItem(QStringView text, int index) {
  ++contentGeneration_;
  if (index == -1) index = Rows();
  if (index < 0 || index > Rows()) throw GridError(GridError::kBadIndex, "AddItem");
  if (Rows() + 1 > kMaxGridRows) throw GridError(GridError::kTooBig, "AddItem");
  cells_.insertRow(index);
  rowHeights_.insert(rowHeights_.begin() + index, defaultRowHeight());
  if (!text.isEmpty()) {
    int c = 0;
    qsizetype pos = 0;
    while (c < Cols()) {
      qsizetype end = text.indexOf(u'\t', pos);
      const bool last = end < 0;
      if (last) end = text.size();
      cells_.setText(index, c, text.mid(pos, end - pos));
      ++c;
      if (last) break;
      pos = end + 1;
    }
  }
  if (index <= row_ && index > 0 && row_ + 1 < Rows()) ++row_;
  if (index <= rowSel_ && index > 0 && rowSel_ + 1 < Rows()) ++rowSel_;
  scheduleRefresh();
}

void GridControl::RemoveItem(int index) {
  ++contentGeneration_;
  checkRow(index);
  if (Rows() <= fixedRows_ + 1) throw GridError(GridError::kBadValue, "RemoveItem");
  cells_.removeRow(index);
  rowHeights_.erase(rowHeights_.begin() + index);
  row_ = std::min(row_, Rows() - 1);
  rowSel_ = std::min(rowSel_, Rows() - 1);
  scheduleRefresh();
}

void GridControl::insertRows(int index, int count, int height) {
  ++contentGeneration_;
  if (index < 1 || index > Rows() || count < 0) throw GridError(GridError::kBadIndex, "insertRows");
  if (count > kMaxGridRows - Rows()) throw GridError(GridError::kTooBig, "insertRows");
  if (height < 0) throw GridError(GridError::kBadValue, "RowHeight");
  cells_.insertRows(index, count);
  rowHeights_.insert(rowHeights_.begin() + index, static_cast<std::size_t>(count), height);
  scheduleRefresh();
}

void GridControl::removeRows(int index, int count) {
  ++contentGeneration_;
  if (index < 1 || count < 0 || count > Rows() - index)
    throw GridError(GridError::kBadIndex, "removeRows");
  if (Rows() - count <= fixedRows_) throw GridError(GridError::kBadValue, "removeRows");
  cells_.removeRows(index, count);
  rowHeights_.erase(rowHeights_.begin() + index, rowHeights_.begin() + index + count);
  row_ = std::min(row_, Rows() - 1);
  rowSel_ = std::min(rowSel_, Rows() - 1);
  clampView();
  scheduleRefresh();
}

void GridControl::insertCols(int index, int count, int width) {
  ++contentGeneration_;
  if (index < 1 || index > Cols() || count < 0) throw GridError(GridError::kBadIndex, "insertCols");
  if (count > kMaxGridCols - Cols()) throw GridError(GridError::kTooBig, "insertCols");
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
  scheduleRefresh();
}

void GridControl::removeCols(int index, int count) {
  ++contentGeneration_;
  if (index < 1 || count < 0 || count > Cols() - index)
    throw GridError(GridError::kBadIndex, "removeCols");
  if (Cols() - count <= fixedCols_) throw GridError(GridError::kBadValue, "removeCols");
  cells_.removeCols(index, count);
  for (auto* sizes : {&colAlignment_, &fixedAlignment_})
    sizes->erase(sizes->begin() + index, sizes->begin() + index + count);
  colWidths_.erase(colWidths_.begin() + index, colWidths_.begin() + index + count);
  col_ = std::min(col_, Cols() - 1);
  colSel_ = std::min(colSel_, Cols() - 1);
  clampView();
  scheduleRefresh();
}

void GridControl::Clear() {
  ++contentGeneration_;
  cells_.clear();
  viewport()->update();
}

// ----- sizes and alignment -----

int GridControl::ColWidth(int col) const {
  checkCol(col);
  return colWidths_[static_cast<std::size_t>(col)];
}

void GridControl::setColWidth(int col, int twips) {
  checkCol(col);
  if (twips < 0) throw GridError(GridError::kBadValue, "ColWidth");
  colWidths_[static_cast<std::size_t>(col)] = twips;
  scheduleRefresh();
}

int GridControl::RowHeight(int row) const {
  checkRow(row);
  return rowHeights_[static_cast<std::size_t>(row)];
}

void GridControl::setRowHeight(int row, int twips) {
  checkRow(row);
  if (twips < 0) throw GridError(GridError::kBadValue, "RowHeight");
  rowHeights_[static_cast<std::size_t>(row)] = twips;
  scheduleRefresh();
}

int GridControl::ColAlignment(int col) const {
  checkCol(col);
  return colAlignment_[static_cast<std::size_t>(col)];
}

void GridControl::setColAlignment(int col, int code) {
  checkCol(col);
  colAlignment_[static_cast<std::size_t>(col)] = static_cast<unsigned char>(code);
  viewport()->update();
}

int GridControl::FixedAlignment(int col) const {
  checkCol(col);
  return fixedAlignment_[static_cast<std::size_t>(col)];
}

void GridControl::setFixedAlignment(int col, int code) {
  checkCol(col);
  fixedAlignment_[static_cast<std::size_t>(col)] = static_cast<unsigned char>(code);
  viewport()->update();
}

int GridControl::RowPos(int row) const {
  checkRow(row);
  auto height = [this](int r) {
    return r == 0 ? ShownRowHeight(0) : rowHeights_[static_cast<std::size_t>(r)];
  };
  int pos = 0;
  if (row < fixedRows_) {
    for (int r = 0; r < row; ++r) pos += height(r);
    return pos;
  }
  for (int r = 0; r < fixedRows_; ++r) pos += height(r);
  if (row >= topRow_) {
    for (int r = topRow_; r < row; ++r) pos += height(r);
  } else {
    for (int r = row; r < topRow_; ++r) pos -= height(r);
  }
  return pos;
}

int GridControl::ColPos(int col) const {
  checkCol(col);
  auto width = [this](int c) {
    return c == 0 ? ShownColWidth(0) : colWidths_[static_cast<std::size_t>(c)];
  };
  int pos = 0;
  if (col < fixedCols_) {
    for (int c = 0; c < col; ++c) pos += width(c);
    return pos;
  }
  for (int c = 0; c < fixedCols_; ++c) pos += width(c);
  if (col >= leftCol_) {
    for (int c = leftCol_; c < col; ++c) pos += width(c);
  } else {
    for (int c = col; c < leftCol_; ++c) pos -= width(c);
  }
  return pos;
}

int GridControl::defaultRowHeight() const {
  return static_cast<int>(RoundHalfEven(static_cast<double>(fontSize_) * 25).value_or(240));
}

int GridControl::defaultColWidth() const {
  return static_cast<int>(RoundHalfEven(static_cast<double>(fontSize_) * 100).value_or(960));
}

// ----- font and metrics -----

void GridControl::setFontName(const QString& name) {
  fontName_ = name;
  cellFont_.setFamily(name);
  viewport()->update();
}

void GridControl::setFontSize(float points) {
  if (!(points > 0) || points > 2048) throw GridError(GridError::kBadValue, "FontSize");
  fontSize_ = points;
  cellFont_.setPointSizeF(static_cast<double>(points));
  viewport()->update();
}

double GridControl::twipsPerPixelX() const {
  return 1440.0 / std::max(1, logicalDpiX());
}
double GridControl::twipsPerPixelY() const {
  return 1440.0 / std::max(1, logicalDpiY());
}

int GridControl::Width() const {
  return static_cast<int>(std::lround(width() * twipsPerPixelX()));
}
int GridControl::Height() const {
  return static_cast<int>(std::lround(height() * twipsPerPixelY()));
}

// ----- painting -----

void GridControl::paintCell(QPainter& painter, const QRect& rect, int row, int col,
                            bool fixed) const {
  const QRect inner = rect.adjusted(kTextMarginPx, 0, -kTextMarginPx, 0);
  if (inner.width() <= 0) return;
  const QString header = col == 0 ? cells_.text(row, 0) : QString();
  QStringView whole = col == 0 ? QStringView(header) : cells_.view(row, col);
  if (whole.isEmpty()) return;
  // Only what can be seen is laid out: no character is narrower than a pixel, so a cell shows
  // at most as many characters as it is pixels wide, on its one line. A cell of megabytes
  // then costs no more to draw than a short one.
  const qsizetype limit = static_cast<qsizetype>(inner.width()) + 1;
  QStringView shown = whole.left(limit);
  if (shown.size() < whole.size() && shown.back().isHighSurrogate()) shown.chop(1);
  QString text = displayText(shown.toString());
  // A column label of a wide sheet too long for its cell reads as letter × count.
  if (row == 0 && col >= 1 && whole.size() <= kMaxLabelChars &&
      painter.fontMetrics().horizontalAdvance(whole.toString()) > inner.width())
    text = CompactColumnLabel(whole);
  // Line breaks already show as arrows; TABs and the line and paragraph separators would still
  // widen or break the one line.
  for (const QChar c :
       {QChar(u'\t'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
    if (text.contains(c)) text.replace(c, u' ');
  const int code = fixed ? fixedAlignment_[static_cast<std::size_t>(col)]
                         : colAlignment_[static_cast<std::size_t>(col)];
  const QStaticText& laidOut = textCache_.get(text, cellFont_);
  const QSizeF size = laidOut.size();
  const double x = code == kAlignCenter
                       ? inner.left() + std::floor((inner.width() - size.width()) / 2)
                       : inner.left();
  const double y = inner.top() + std::floor((inner.height() - size.height()) / 2);
  // Only a text larger than its cell needs the (costly) clip.
  const bool clip = size.width() > inner.width() || size.height() > inner.height();
  if (clip) {
    painter.save();
    painter.setClipRect(inner, Qt::IntersectClip);
  }
  painter.drawStaticText(QPointF(x, y), laidOut);
  if (clip) painter.restore();
}

// Every cell has a line along its right and its bottom edge, in the header colour for header
// cells. Drawn as one long line per run of cells of one colour: a frame draws a few dozen lines
// instead of two per cell.
void GridControl::paintCellLines(QPainter& painter, const std::vector<ShownBand>& rows,
                                 const std::vector<ShownBand>& cols) const {
  QVector<QLine> lines[2];  // grid, header
  // The line along one edge of a band (a row or a column), cut where the cells change colour.
  auto addRuns = [&lines](const ShownBand& band, bool vertical,
                          const std::vector<ShownBand>& across) {
    const int at = band.start + band.size - 1;
    int runStart = -1, runEnd = -1;
    bool runHeader = false;
    auto flush = [&] {
      if (runStart < 0) return;
      lines[runHeader ? 1 : 0].push_back(vertical ? QLine(at, runStart, at, runEnd)
                                                  : QLine(runStart, at, runEnd, at));
      runStart = -1;
    };
    for (const ShownBand& cell : across) {
      if (cell.size == 0) continue;
      const bool header = band.index == 0 || cell.index == 0;
      if (runStart >= 0 && header != runHeader) flush();
      if (runStart < 0) {
        runStart = cell.start;
        runHeader = header;
      }
      runEnd = cell.start + cell.size - 1;
    }
    flush();
  };
  for (const ShownBand& col : cols)
    if (col.size > 0) addRuns(col, true, rows);
  for (const ShownBand& row : rows)
    if (row.size > 0) addRuns(row, false, cols);
  painter.setPen(kGridLine);
  painter.drawLines(lines[0]);
  painter.setPen(kHeaderLine);
  painter.drawLines(lines[1]);
}

void GridControl::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(cellFont_);
  const QRect area = viewport()->rect();
  const int r1 = std::min(row_, rowSel_), r2 = std::max(row_, rowSel_);
  const int c1 = std::min(col_, colSel_), c2 = std::max(col_, colSel_);

  // Visible rows and columns with their pixel positions and sizes, each size worked out once:
  // the header column's width measures the row labels in view.
  std::vector<ShownBand> rowsShown, colsShown;
  int y = 0, fixedH = 0;
  for (int r = 0; r < std::min(fixedRows_, Rows()); ++r) {
    rowsShown.push_back({r, y, rowPx(r)});
    y += rowsShown.back().size;
  }
  fixedH = y;
  for (int r = topRow_; r < Rows() && y < area.height(); ++r) {
    rowsShown.push_back({r, y, rowPx(r)});
    y += rowsShown.back().size;
  }
  const int bottom = y;
  int x = 0, fixedW = 0;
  for (int c = 0; c < std::min(fixedCols_, Cols()); ++c) {
    colsShown.push_back({c, x, colPx(c)});
    x += colsShown.back().size;
  }
  fixedW = x;
  for (int c = leftCol_; c < Cols() && x < area.width(); ++c) {
    colsShown.push_back({c, x, colPx(c)});
    x += colsShown.back().size;
  }
  const int right = x;

  QRect currentRect;
  for (const ShownBand& row : rowsShown) {
    if (row.size == 0) continue;
    const int r = row.index;
    for (const ShownBand& col : colsShown) {
      if (col.size == 0) continue;
      const int c = col.index;
      const QRect rect(col.start, row.start, col.size, row.size);
      const bool fixed = r < fixedRows_ || c < fixedCols_;
      const bool header = r == 0 || c == 0;
      const bool selected = r >= r1 && r <= r2 && c >= c1 && c <= c2;
      if (header) {
        const bool lit =
            (r == 0 && c >= c1 && c <= c2 && c > 0) || (c == 0 && r >= r1 && r <= r2 && r > 0);
        painter.fillRect(rect, lit ? kHeaderSelected : kHeaderBackground);
      } else if (selected && !(r == row_ && c == col_)) {
        painter.fillRect(rect, kSelectionTint);
      } else if (fixed) {
        painter.fillRect(rect, QColor(0xF6, 0xF8, 0xFA));
      }
      if (r == row_ && c == col_) currentRect = rect;
    }
  }
  paintCellLines(painter, rowsShown, colsShown);
  const QColor textColor = palette().color(QPalette::Text);
  for (const ShownBand& row : rowsShown) {
    if (row.size == 0) continue;
    for (const ShownBand& col : colsShown) {
      if (col.size == 0) continue;
      const bool header = row.index == 0 || col.index == 0;
      painter.setPen(header ? kHeaderText : textColor);
      // Cells of fixed rows take the fixed alignment; the rest, the column's own.
      paintCell(painter, QRect(col.start, row.start, col.size, row.size), row.index, col.index,
                row.index < fixedRows_);
    }
  }
  // The edges between the fixed area and the scrolling cells.
  painter.setPen(kHeaderLine);
  painter.drawLine(0, fixedH - 1, right, fixedH - 1);
  painter.drawLine(fixedW - 1, 0, fixedW - 1, bottom);
  if (!currentRect.isNull()) {
    painter.setPen(QPen(kCurrentFrame, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(currentRect.adjusted(1, 1, -1, -1));
  }
}

void GridControl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  refresh();
}

// ----- hit testing and input -----

GridControl::Hit GridControl::hitTest(QPoint pos, bool clampToCells) const {
  Hit hit;
  int y = 0;
  for (int r = 0; r < std::min(fixedRows_, Rows()); ++r) {
    y += rowPx(r);
    if (pos.y() < y) {
      hit.row = r;
      break;
    }
  }
  if (hit.row < 0) {
    int r = topRow_;
    for (; r < Rows(); ++r) {
      y += rowPx(r);
      if (pos.y() < y) break;
    }
    hit.row = r < Rows() ? r : (clampToCells ? Rows() - 1 : -1);
  }
  int x = 0;
  for (int c = 0; c < std::min(fixedCols_, Cols()); ++c) {
    x += colPx(c);
    if (pos.x() < x) {
      hit.col = c;
      break;
    }
  }
  if (hit.col < 0) {
    int c = leftCol_;
    for (; c < Cols(); ++c) {
      x += colPx(c);
      if (pos.x() < x) break;
    }
    hit.col = c < Cols() ? c : (clampToCells ? Cols() - 1 : -1);
  }
  return hit;
}

void GridControl::keyPressEvent(QKeyEvent* event) {
  event->accept();
  emit KeyDown(event);
  if (!event->isAccepted()) return;
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const int r = extend ? rowSel_ : row_;
  const int c = extend ? colSel_ : col_;
  switch (event->key()) {
    case Qt::Key_Up:
      userMove(ctrl ? fixedRows_ : r - 1, c, extend);
      break;
    case Qt::Key_Down:
      userMove(ctrl ? Rows() - 1 : r + 1, c, extend);
      break;
    case Qt::Key_Left:
      userMove(r, ctrl ? fixedCols_ : c - 1, extend);
      break;
    case Qt::Key_Right:
      userMove(r, ctrl ? Cols() - 1 : c + 1, extend);
      break;
    case Qt::Key_PageUp: {
      const int page = visibleRowsFrom(topRow_);
      topRow_ = std::max(fixedRows_, topRow_ - page);
      userMove(r - page, c, extend);
      break;
    }
    case Qt::Key_PageDown: {
      const int page = visibleRowsFrom(topRow_);
      topRow_ = std::min(maxTopRow(), topRow_ + page);
      userMove(r + page, c, extend);
      break;
    }
    case Qt::Key_Home:
      userMove(ctrl ? fixedRows_ : r, fixedCols_, extend);
      break;
    case Qt::Key_End:
      userMove(ctrl ? Rows() - 1 : r, Cols() - 1, extend);
      break;
    default:
      event->ignore();
      return;
  }
  refresh();
}

bool GridControl::focusNextPrevChild(bool) {
  // Tab belongs to the sheet, not to the window's focus chain.
  return false;
}

void GridControl::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const Hit hit = hitTest(pos, false);
  mouseRow_ = std::max(hit.row, 0);
  mouseCol_ = std::max(hit.col, 0);
  const int x = static_cast<int>(std::lround(pos.x() * twipsPerPixelX()));
  const int y = static_cast<int>(std::lround(pos.y() * twipsPerPixelY()));
  if (event->button() == Qt::LeftButton && hit.row >= 0 && hit.col >= 0) {
    setFocus(Qt::MouseFocusReason);
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool inFixedRows = hit.row < fixedRows_;
    const bool inFixedCols = hit.col < fixedCols_;
    if (inFixedRows && inFixedCols) {
      drag_ = Drag::None;
    } else if (inFixedRows) {
      drag_ = Drag::Columns;
      if (extend)
        userSelect(fixedRows_, col_, Rows() - 1, hit.col);
      else
        userSelect(fixedRows_, hit.col, Rows() - 1, hit.col);
    } else if (inFixedCols) {
      drag_ = Drag::Rows;
      if (extend)
        userSelect(row_, fixedCols_, hit.row, Cols() - 1);
      else
        userSelect(hit.row, fixedCols_, hit.row, Cols() - 1);
    } else {
      drag_ = Drag::Cells;
      if (extend)
        userSelect(row_, col_, hit.row, hit.col);
      else
        userSelect(hit.row, hit.col, hit.row, hit.col);
    }
  }
  emit MouseDown(event->button(), event->modifiers(), x, y);
}

void GridControl::mouseMoveEvent(QMouseEvent* event) {
  QPoint pos = event->position().toPoint();
  if (drag_ != Drag::None && (event->buttons() & Qt::LeftButton)) {
    // Dragging past an edge scrolls one step at a time.
    const QRect area = viewport()->rect();
    if (pos.y() >= area.height() && topRow_ < maxTopRow()) ++topRow_;
    if (pos.y() < fixedHeightPx() && topRow_ > fixedRows_) --topRow_;
    if (pos.x() >= area.width() && leftCol_ < maxLeftCol()) ++leftCol_;
    if (pos.x() < fixedWidthPx() && leftCol_ > fixedCols_) --leftCol_;
    pos.setX(std::clamp(pos.x(), fixedWidthPx(), area.width() - 1));
    pos.setY(std::clamp(pos.y(), fixedHeightPx(), area.height() - 1));
    const Hit hit = hitTest(pos, true);
    int rowSel = rowSel_, colSel = colSel_;
    if (drag_ == Drag::Cells || drag_ == Drag::Columns) colSel = std::max(hit.col, fixedCols_);
    if (drag_ == Drag::Cells || drag_ == Drag::Rows) rowSel = std::max(hit.row, fixedRows_);
    if (rowSel != rowSel_ || colSel != colSel_) {
      rowSel_ = rowSel;
      colSel_ = colSel;
      emit SelChange();
    }
    updateScrollBars();
    viewport()->update();
  }
  const Hit hit = hitTest(event->position().toPoint(), false);
  mouseRow_ = std::max(hit.row, 0);
  mouseCol_ = std::max(hit.col, 0);
  emit MouseMove(event->buttons(), event->modifiers(),
                 static_cast<int>(std::lround(event->position().x() * twipsPerPixelX())),
                 static_cast<int>(std::lround(event->position().y() * twipsPerPixelY())));
}

void GridControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) drag_ = Drag::None;
  emit MouseUp(event->button(), event->modifiers(),
               static_cast<int>(std::lround(event->position().x() * twipsPerPixelX())),
               static_cast<int>(std::lround(event->position().y() * twipsPerPixelY())));
}

void GridControl::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  emit LostFocus();
}

void GridControl::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void GridControl::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void GridControl::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void GridControl::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  emit OLEDragDrop(files);
}

}  // namespace tavlo
