/*
 * Wires a GridSheet, which holds the cells, counts, sizes, cursor and scroll position, to a Qt
 * scroll area that paints, scrolls and takes keys and the mouse. Sizes kept in twips are turned
 * into pixels per band, wrapped in GridAxis views and handed to the axis functions for layout, hit
 * testing and scroll limits. Changes to counts or sizes go through scheduleRefresh, which settles
 * the view and scroll bars in one queued refresh. Cursor moves emit their signals at once and tell
 * assistive technology.
 */
#include "grid/grid_control.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

// Row labels longer than this are cut when the header column's width is worked out.
constexpr int kMaxHeaderChars = 32;

}  // namespace

GridControl::GridControl(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // Tracking delivers moves with no button held, so MouseRow and MouseCol follow the pointer.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);
  setFrameShape(QFrame::StyledPanel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fontName_ = font().family();
  cellFont_ = font();
  // Comes after cellFont_ is assigned, because it sets that font's point size and the sheet's
  // default sizes for it.
  setFontSize(9.0f);
  InstallGridAccessibility();
}

GridControl::~GridControl() = default;

// ----- counts -----

void GridControl::setRows(int rows) {
  sheet_.setRows(rows);
  scheduleRefresh();
}

void GridControl::setCols(int cols) {
  sheet_.setCols(cols);
  scheduleRefresh();
}

void GridControl::adoptCells(CellStore&& cells) {
  sheet_.adoptCells(std::move(cells));
  scheduleRefresh();
}

void GridControl::setFixedRows(int rows) {
  sheet_.setFixedRows(rows);
  // A cursor inside the new fixed rows is pushed to the first scrolled row, emitting the
  // cell-change signals, before the selection is pulled out as well.
  if (sheet_.row() < rows) moveCurrent(rows, sheet_.col());
  sheet_.keepSelectionOutOfFixedRows();
  scheduleRefresh();
}

void GridControl::setFixedCols(int cols) {
  sheet_.setFixedCols(cols);
  if (sheet_.col() < cols) moveCurrent(sheet_.row(), cols);
  sheet_.keepSelectionOutOfFixedCols();
  scheduleRefresh();
}

// ----- current cell and selection -----

void GridControl::moveCurrent(int row, int col) {
  // LeaveCell goes out before the sheet changes, so its handlers still read the old cell;
  // EnterCell and RowColChange see the new one.
  const bool changed = row != sheet_.row() || col != sheet_.col();
  if (changed) emit LeaveCell();
  sheet_.setCurrent(row, col);
  if (changed) {
    emit EnterCell();
    emit RowColChange();
  }
  viewport()->update();
  tellAccessibility();
}

void GridControl::setRow(int row) {
  sheet_.checkRow(row);
  moveCurrent(row, sheet_.col());
}

void GridControl::setCol(int col) {
  sheet_.checkCol(col);
  moveCurrent(sheet_.row(), col);
}

void GridControl::setRowSel(int row) {
  sheet_.setRowSel(row);
  viewport()->update();
  tellAccessibility();
}

void GridControl::setColSel(int col) {
  sheet_.setColSel(col);
  viewport()->update();
  tellAccessibility();
}

// Cursor keys land here. Targets are clamped to the scrolled cells: with 10 rows and 1 fixed, a
// target of 0 becomes 1 and one of 12 becomes 9. With extend only the selection end moves and
// Row/Col stay the anchor; a move that changes nothing returns before SelChange.
void GridControl::userMove(int row, int col, bool extend) {
  row = std::clamp(row, FixedRows(), Rows() - 1);
  col = std::clamp(col, FixedCols(), Cols() - 1);
  if (extend) {
    if (row == RowSel() && col == ColSel()) return;
    sheet_.setSelectionEnd(row, col);
    showCell(row, col);
    viewport()->update();
    tellAccessibility();
  } else {
    if (row == Row() && col == Col() && RowSel() == row && ColSel() == col) return;
    moveCurrent(row, col);
    showCell(row, col);
  }
  emit SelChange();
}

void GridControl::userSelect(int row, int col, int rowSel, int colSel) {
  // Compared before any change, since moveCurrent and setSelectionEnd below update the values read
  // here.
  const bool same = row == Row() && col == Col() && rowSel == RowSel() && colSel == ColSel();
  if (row != Row() || col != Col()) moveCurrent(row, col);
  sheet_.setSelectionEnd(rowSel, colSel);
  viewport()->update();
  tellAccessibility();
  if (!same) emit SelChange();
}

// ----- scrolling -----

void GridControl::setTopRow(int row) {
  sheet_.setTopRow(row, maxTopRow());
  updateScrollBars();
  viewport()->update();
}

void GridControl::setLeftCol(int col) {
  sheet_.setLeftCol(col, maxLeftCol());
  updateScrollBars();
  viewport()->update();
}

// Twips to pixels, rounded; a positive size never rounds to 0, so only sizes of 0 or less hide a
// band. At 96 dpi a pixel is 15 twips: 240 twips gives 16 px and 5 twips gives 1 px, not 0.
int GridControl::setRowPx(int row) const {
  const int twips = sheet_.rowHeight(row);
  return twips <= 0 ? 0 : std::max(1, static_cast<int>(std::lround(twips / twipsPerPixelY())));
}

int GridControl::setColPx(int col) const {
  const int twips = sheet_.colWidth(col);
  return twips <= 0 ? 0 : std::max(1, static_cast<int>(std::lround(twips / twipsPerPixelX())));
}

int GridControl::rowPx(int row) const {
  // Band 0 is the header, so its pixels come from the header rules, not from the size set.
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

// Every call measures the row labels in view, and colPx(0) calls it, so each request for column
// 0's size through colAxis repeats that work.
int GridControl::headerColumnPx() const {
  const int set = setColPx(0);
  if (set == 0) return 0;
  // The row labels in view: those of frozen rows and those from the top row down. The width
  // follows the scrolling, so that a sheet of a million rows is no wider than it needs to be
  // at its top.
  const QFontMetrics metrics(cellFont_);
  const CellStore& cells = sheet_.cells();
  int widest = 0;
  auto measure = [&](int r) {
    // Row labels are numbers; a longer text is cut rather than widening without bound.
    widest = std::max(widest, metrics.horizontalAdvance(cells.text(r, 0).left(kMaxHeaderChars)));
  };
  const int room = viewport()->height();
  // Stacks rows the way the painting does, the header row at its drawn height, and stops once the
  // viewport's height is filled.
  int y = rowPx(0);
  for (int r = 1; r < std::min(FixedRows(), Rows()); ++r) {
    measure(r);
    y += setRowPx(r);
  }
  for (int r = TopRow(); r < Rows() && y < room; ++r) {
    measure(r);
    y += setRowPx(r);
  }
  // The label width plus the text margin on each side and two more pixels, never below the width
  // set.
  return std::max(set, widest + 2 * GridPainter::kTextMarginPx + 2);
}

// The set twips come back untouched when the drawn size is the set one, because the round trip
// loses: 1000 twips at 15 per pixel draws 67 px, which maps back to 1005.
int GridControl::ShownColWidth(int col) const {
  sheet_.checkCol(col);
  const int px = colPx(col);
  if (px == setColPx(col)) return sheet_.colWidth(col);
  return static_cast<int>(std::lround(px * twipsPerPixelX()));
}

int GridControl::ShownRowHeight(int row) const {
  sheet_.checkRow(row);
  const int px = rowPx(row);
  if (px == setRowPx(row)) return sheet_.rowHeight(row);
  return static_cast<int>(std::lround(px * twipsPerPixelY()));
}

GridAxis GridControl::rowAxis() const {
  // The size callback holds this, so the axis reads sizes live and must not outlive the control.
  return {Rows(), FixedRows(), TopRow(), [this](int r) { return rowPx(r); }};
}

GridAxis GridControl::colAxis() const {
  return {Cols(), FixedCols(), LeftCol(), [this](int c) { return colPx(c); }};
}

int GridControl::maxTopRow() const {
  return LastFirst(rowAxis(), viewport()->height());
}

int GridControl::maxLeftCol() const {
  return LastFirst(colAxis(), viewport()->width());
}

void GridControl::showCell(int row, int col) {
  // Both targets are worked out from the current first bands, before scrollTo changes them.
  const int top = FirstShowing(rowAxis(), row, viewport()->height());
  const int left = FirstShowing(colAxis(), col, viewport()->width());
  sheet_.scrollTo(top, left);
  updateScrollBars();
  viewport()->update();
}

QRect GridControl::cellRect(int row, int col) const {
  sheet_.checkRow(row);
  sheet_.checkCol(col);
  // The same pixel sizes the painting uses, so that the rectangle matches what is drawn.
  const long long y = BandStart(rowAxis(), row);
  const long long x = BandStart(colAxis(), col);
  const QPoint origin = viewport()->geometry().topLeft();
  // Offsets stay in long long and are clamped to 2^30 either way, so the cast and the addition of
  // the viewport's origin, which turns viewport pixels into the widget's, stay inside int.
  return QRect(origin.x() + static_cast<int>(std::clamp<long long>(x, -(1 << 30), 1 << 30)),
               origin.y() + static_cast<int>(std::clamp<long long>(y, -(1 << 30), 1 << 30)),
               colPx(col), rowPx(row));
}

void GridControl::updateScrollBars() {
  // Raised while the bars are set, because setRange and setValue can call scrollContentsBy, which
  // would otherwise write half-set bar values back into the sheet.
  syncingScrollBars_ = true;
  const GridAxis rows = rowAxis(), cols = colAxis();
  // Bar values count scrolled bands: with 1 fixed row and LastFirst at 7 the range is 0..6, and a
  // top row of 3 shows as 2.
  verticalScrollBar()->setRange(0, LastFirst(rows, viewport()->height()) - rows.fixed);
  // The page step is the bands that fit from the first one, so it is never 0.
  verticalScrollBar()->setPageStep(BandsInView(rows, rows.first, viewport()->height()));
  verticalScrollBar()->setValue(rows.first - rows.fixed);
  horizontalScrollBar()->setRange(0, LastFirst(cols, viewport()->width()) - cols.fixed);
  horizontalScrollBar()->setPageStep(BandsInView(cols, cols.first, viewport()->width()));
  horizontalScrollBar()->setValue(cols.first - cols.fixed);
  syncingScrollBars_ = false;
}

void GridControl::scrollContentsBy(int, int) {
  if (syncingScrollBars_) return;
  // The inverse of updateScrollBars; the pixel deltas are ignored because the view always starts
  // at a whole band.
  sheet_.scrollTo(FixedRows() + verticalScrollBar()->value(),
                  FixedCols() + horizontalScrollBar()->value());
  viewport()->update();
}

// Later calls while a refresh is queued return at once; the queued refresh, run from the event
// loop, sees every change made before it.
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
  // The sheet's view is clamped first, so the scroll bars are built from the clamped scroll
  // position.
  sheet_.clampView();
  updateScrollBars();
  viewport()->update();
  tellAccessibility();
}

void GridControl::tellAccessibility(const CellBlock* changed) {
  // Nothing is worked out while no assistive technology listens.
  if (GridAccessibilityListening()) accessible_.notify(*this, changed);
}

// ----- texts, rows and columns -----

void GridControl::setTextMatrix(int row, int col, QStringView text) {
  sheet_.setText(row, col, text);
  viewport()->update();
  const CellBlock cell{row, col, row, col};
  tellAccessibility(&cell);
}

void GridControl::setClip(QStringView text) {
  sheet_.fillSelection(text);
  viewport()->update();
  const CellBlock selection = sheet_.selection();
  tellAccessibility(&selection);
}

void GridControl::setSort(int code) {
  sheet_.sortSelection(code);
  viewport()->update();
  // Every column of the sorted rows moves with them.
  const CellBlock selection = sheet_.selection();
  const CellBlock rows{selection.top, 0, selection.bottom, Cols() - 1};
  tellAccessibility(&rows);
}

void GridControl::AddItem(QStringView text, int index) {
  sheet_.addItem(text, index);
  scheduleRefresh();
}

void GridControl::RemoveItem(int index) {
  sheet_.removeItem(index);
  scheduleRefresh();
}

void GridControl::insertRows(int index, int count, int height) {
  sheet_.insertRows(index, count, height);
  scheduleRefresh();
}

void GridControl::removeRows(int index, int count) {
  sheet_.removeRows(index, count);
  scheduleRefresh();
}

void GridControl::insertCols(int index, int count, int width) {
  sheet_.insertCols(index, count, width);
  scheduleRefresh();
}

void GridControl::removeCols(int index, int count) {
  sheet_.removeCols(index, count);
  scheduleRefresh();
}

void GridControl::Clear() {
  sheet_.clear();
  viewport()->update();
  tellAccessibility();
}

// ----- sizes and alignment -----

void GridControl::setColWidth(int col, int twips) {
  sheet_.setColWidth(col, twips);
  scheduleRefresh();
}

void GridControl::setRowHeight(int row, int twips) {
  sheet_.setRowHeight(row, twips);
  scheduleRefresh();
}

void GridControl::setColAlignment(int col, int code) {
  sheet_.setColAlignment(col, code);
  viewport()->update();
}

void GridControl::setFixedAlignment(int col, int code) {
  sheet_.setFixedAlignment(col, code);
  viewport()->update();
}

int GridControl::RowPos(int row) const {
  // The header row's shown height is passed, so a header grown to the font's height shifts the
  // rows below it.
  return sheet_.rowPos(row, ShownRowHeight(0));
}

int GridControl::ColPos(int col) const {
  return sheet_.colPos(col, ShownColWidth(0));
}

// ----- font and metrics -----

void GridControl::setFontName(const QString& name) {
  fontName_ = name;
  cellFont_.setFamily(name);
  viewport()->update();
}

void GridControl::setFontSize(float points) {
  // The negated test also rejects NaN, and the error is thrown before any state changes.
  if (!(points > 0) || points > 2048) throw GridError(GridError::kBadValue, "FontSize");
  fontSize_ = points;
  sheet_.setDefaultSizesFor(points);
  cellFont_.setPointSizeF(static_cast<double>(points));
  viewport()->update();
}

double GridControl::twipsPerPixelX() const {
  // 1440 twips to the inch divided by dots per inch, giving 15 at 96 dpi; the max keeps a reported
  // 0 from dividing by zero.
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

void GridControl::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QRect area = viewport()->rect();
  // Each size worked out once: the header column's width measures the row labels in view.
  painter_.paint(painter, sheet_, ShownBands(rowAxis(), area.height()),
                 ShownBands(colAxis(), area.width()), cellFont_, palette().color(QPalette::Text));
}

void GridControl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Refreshes at once rather than queued, since the scroll limits and the header column's width
  // depend on the viewport's size.
  refresh();
}

// ----- input -----

void GridControl::keyPressEvent(QKeyEvent* event) {
  // Accepted before KeyDown, so a handler's ignore() shows up in the check below and the grid
  // leaves that key alone.
  event->accept();
  emit KeyDown(event);
  if (!event->isAccepted()) return;
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  // With Shift the move starts from the selection end, leaving the anchor at Row/Col.
  const int r = extend ? RowSel() : Row();
  const int c = extend ? ColSel() : Col();
  switch (event->key()) {
    case Qt::Key_Up:
      userMove(ctrl ? FixedRows() : r - 1, c, extend);
      break;
    case Qt::Key_Down:
      userMove(ctrl ? Rows() - 1 : r + 1, c, extend);
      break;
    case Qt::Key_Left:
      userMove(r, ctrl ? FixedCols() : c - 1, extend);
      break;
    case Qt::Key_Right:
      userMove(r, ctrl ? Cols() - 1 : c + 1, extend);
      break;
    case Qt::Key_PageUp: {
      // A page is the rows that fit from the top row. The view scrolls by it first, so showCell in
      // userMove starts from the scrolled view: with top 20, a page of 10 and the cursor on 25,
      // the top becomes 10 and the cursor 15.
      const int page = BandsInView(rowAxis(), TopRow(), viewport()->height());
      sheet_.scrollTo(std::max(FixedRows(), TopRow() - page), LeftCol());
      userMove(r - page, c, extend);
      break;
    }
    case Qt::Key_PageDown: {
      const int page = BandsInView(rowAxis(), TopRow(), viewport()->height());
      sheet_.scrollTo(std::min(maxTopRow(), TopRow() + page), LeftCol());
      userMove(r + page, c, extend);
      break;
    }
    case Qt::Key_Home:
      userMove(ctrl ? FixedRows() : r, FixedCols(), extend);
      break;
    case Qt::Key_End:
      userMove(ctrl ? Rows() - 1 : r, Cols() - 1, extend);
      break;
    default:
      // Other keys, Tab among them, are ignored and return before refresh, so the parent widget
      // may take them.
      event->ignore();
      return;
  }
  refresh();
}

bool GridControl::focusNextPrevChild(bool) {
  // Tab belongs to the sheet, not to the window's focus chain.
  return false;
}

// A press beyond the last band gives -1 and selects nothing, though MouseRow/MouseCol then read 0.
// The x and y emitted are twips from the viewport's corner.
void GridControl::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int hitRow = BandAt(rowAxis(), pos.y(), false);
  const int hitCol = BandAt(colAxis(), pos.x(), false);
  mouseRow_ = std::max(hitRow, 0);
  mouseCol_ = std::max(hitCol, 0);
  const int x = static_cast<int>(std::lround(pos.x() * twipsPerPixelX()));
  const int y = static_cast<int>(std::lround(pos.y() * twipsPerPixelY()));
  if (event->button() == Qt::LeftButton && hitRow >= 0 && hitCol >= 0) {
    setFocus(Qt::MouseFocusReason);
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool inFixedRows = hitRow < FixedRows();
    const bool inFixedCols = hitCol < FixedCols();
    // The corner cell starts no drag. A fixed row's cell selects whole columns from the first
    // scrolled row down, and a fixed column's cell selects whole rows; Shift keeps the current
    // cell as the anchor. drag_ tells mouseMoveEvent which selection ends may follow the pointer.
    if (inFixedRows && inFixedCols) {
      drag_ = Drag::None;
    } else if (inFixedRows) {
      drag_ = Drag::Columns;
      if (extend)
        userSelect(FixedRows(), Col(), Rows() - 1, hitCol);
      else
        userSelect(FixedRows(), hitCol, Rows() - 1, hitCol);
    } else if (inFixedCols) {
      drag_ = Drag::Rows;
      if (extend)
        userSelect(Row(), FixedCols(), hitRow, Cols() - 1);
      else
        userSelect(hitRow, FixedCols(), hitRow, Cols() - 1);
    } else {
      drag_ = Drag::Cells;
      if (extend)
        userSelect(Row(), Col(), hitRow, hitCol);
      else
        userSelect(hitRow, hitCol, hitRow, hitCol);
    }
  }
  emit MouseDown(event->button(), event->modifiers(), x, y);
}

void GridControl::mouseMoveEvent(QMouseEvent* event) {
  QPoint pos = event->position().toPoint();
  if (drag_ != Drag::None && (event->buttons() & Qt::LeftButton)) {
    // Dragging past an edge scrolls one step at a time.
    const QRect area = viewport()->rect();
    const int fixedH = FixedExtent(rowAxis()), fixedW = FixedExtent(colAxis());
    int top = TopRow(), left = LeftCol();
    // One band per move event: below the viewport the top row grows, and over the fixed rows'
    // strip it shrinks, each within its limits.
    if (pos.y() >= area.height() && top < maxTopRow()) ++top;
    if (pos.y() < fixedH && top > FixedRows()) --top;
    if (pos.x() >= area.width() && left < maxLeftCol()) ++left;
    if (pos.x() < fixedW && left > FixedCols()) --left;
    sheet_.scrollTo(top, left);
    // The point is then held inside the scrolled area, so a pointer below the view selects up to
    // the last row shown, and one over the headers selects the first scrolled band.
    pos.setX(std::clamp(pos.x(), fixedW, area.width() - 1));
    pos.setY(std::clamp(pos.y(), fixedH, area.height() - 1));
    int rowSel = RowSel(), colSel = ColSel();
    // clampToBands picks the last band when the point lies past it; the max keeps a fixed band out
    // of the selection.
    if (drag_ == Drag::Cells || drag_ == Drag::Columns)
      colSel = std::max(BandAt(colAxis(), pos.x(), true), FixedCols());
    if (drag_ == Drag::Cells || drag_ == Drag::Rows)
      rowSel = std::max(BandAt(rowAxis(), pos.y(), true), FixedRows());
    if (rowSel != RowSel() || colSel != ColSel()) {
      sheet_.setSelectionEnd(rowSel, colSel);
      tellAccessibility();
      emit SelChange();
    }
    updateScrollBars();
    viewport()->update();
  }
  // MouseRow/MouseCol use the raw position, not the clamped one.
  const QPoint at = event->position().toPoint();
  mouseRow_ = std::max(BandAt(rowAxis(), at.y(), false), 0);
  mouseCol_ = std::max(BandAt(colAxis(), at.x(), false), 0);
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
  if (GridAccessibilityListening()) accessible_.focusIn(*this);
}

// Only URL drags are offered a drop; dropEvent then keeps the local files and accepts nothing when
// none remain.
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
