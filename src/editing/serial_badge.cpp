#include "editing/serial_badge.h"

#include "app/cell_line_edit.h"
#include "app/long_operation.h"
#include "app/main_window.h"
#include "commands/undo.h"
#include "editing/badge_look.h"
#include "editing/sum_badge.h"
#include "grid/grid_control.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace tavlo {

namespace {

const QString kCaption = QStringLiteral("連番");
const QString kNoPair = QStringLiteral("0");
const QString kVerticalPair = QStringLiteral("1");
const QString kHorizontalPair = QStringLiteral("2");
const QString kVerticalArmed = QStringLiteral("10");
const QString kHorizontalArmed = QStringLiteral("20");

}  // namespace

SerialBadge::SerialBadge(MainWindow& window, SumBadge& sumBadge)
    : QObject(&window), window_(window), sumBadge_(sumBadge), label_(&window.LabelRenBan()) {
  setObjectName(QStringLiteral("SerialBadge"));
  StyleBadge(window_.PictureRenBan(), *label_);
  label_->setToolTip(QStringLiteral("押してからマウスを動かし、もう一度押すと連番を書き込みます"));
  label_->installEventFilter(this);
  GridControl& grid = window_.MSFlexGrid1();
  connect(&grid, &GridControl::SelChange, this, &SerialBadge::SelChange);
  connect(&grid, &GridControl::MouseMove, this, &SerialBadge::MouseMove);
  // The badge hangs at a cell's corner, so it moves with the cells when the grid scrolls;
  // rows or columns inserted or removed under it leave it belonging to no cell.
  connect(grid.horizontalScrollBar(), &QScrollBar::valueChanged, this, &SerialBadge::followGrid);
  connect(grid.verticalScrollBar(), &QScrollBar::valueChanged, this, &SerialBadge::followGrid);
  // Inserting or removing rows or columns changes a scroll bar's range, as does resizing the
  // window; only a change of the sheet's counts takes the badge away.
  connect(grid.horizontalScrollBar(), &QScrollBar::rangeChanged, this, &SerialBadge::checkShape);
  connect(grid.verticalScrollBar(), &QScrollBar::rangeChanged, this, &SerialBadge::checkShape);
}

void SerialBadge::checkShape() {
  if (!isShown()) return;
  const GridControl& grid = window_.MSFlexGrid1();
  if (grid.Rows() == shownRows_ && grid.Cols() == shownCols_) return;
  tag_ = kNoPair;
  hide();
}

void SerialBadge::followGrid() {
  if (!isShown()) return;
  GridControl& grid = window_.MSFlexGrid1();
  QFrame& picture = window_.PictureRenBan();
  try {
    const bool armed = isArmed();
    picture.move(BadgeCorner(picture, grid, armed ? serialEndRow_ : pairRowSel_,
                             armed ? serialEndCol_ : pairColSel_));
  } catch (const GridError&) {
    // The cell the badge belonged to is gone from the sheet.
    tag_ = kNoPair;
    hide();
  }
}

bool SerialBadge::isShown() const {
  return !window_.PictureRenBan().isHidden();
}

void SerialBadge::hide() {
  window_.PictureRenBan().hide();
}

bool SerialBadge::anchorIsCurrent() const {
  const GridControl& grid = window_.MSFlexGrid1();
  return grid.Row() == serialAnchorRow_ && grid.Col() == serialAnchorCol_;
}

// ----- recognising a pair -----

void SerialBadge::SelChange() {
  GridControl& grid = window_.MSFlexGrid1();
  QFrame& picture = window_.PictureRenBan();
  try {
    const int row = grid.Row(), col = grid.Col(), rowSel = grid.RowSel(), colSel = grid.ColSel();
    tag_ = kNoPair;
    if (rowSel - row == 1 && colSel == col) tag_ = kVerticalPair;
    if (rowSel == row && colSel - col == 1) tag_ = kHorizontalPair;
    if (tag_ != kNoPair && RecordSerialStart() && series_->step() != 0) {
      picture.move(BadgeCorner(picture, grid, rowSel, colSel));
      shownRows_ = grid.Rows();
      shownCols_ = grid.Cols();
      label_->setText(kCaption);
      FitBadge(picture, *label_);
      picture.raise();
      picture.show();
      return;
    }
  } catch (const GridError&) {
    tag_ = kNoPair;  // a corner the grid cannot place: no badge
  }
  hide();
}

bool SerialBadge::RecordSerialStart() {
  const GridControl& grid = window_.MSFlexGrid1();
  serialAnchorRow_ = grid.Row();
  serialAnchorCol_ = grid.Col();
  pairRowSel_ = grid.RowSel();
  pairColSel_ = grid.ColSel();
  series_ = SerialSeries::FromPair(grid.TextMatrix(serialAnchorRow_, serialAnchorCol_),
                                   grid.TextMatrix(pairRowSel_, pairColSel_));
  return series_.has_value();
}

// ----- the gesture -----

void SerialBadge::LabelRenBanMouseDown() {
  if (label_->text() != kCaption) {
    FillSerialNumbers();
    return;
  }
  if (isArmed()) return;
  const GridControl& grid = window_.MSFlexGrid1();
  // Only the pair the badge was shown for is armed, with the numbers its cells hold now:
  // the edit line may have changed them, or moved the cursor, since the pair was selected.
  const bool pairStands = anchorIsCurrent() && grid.RowSel() == pairRowSel_ &&
                          grid.ColSel() == pairColSel_ && RecordSerialStart() &&
                          series_->step() != 0;
  if (!pairStands || (tag_ != kVerticalPair && tag_ != kHorizontalPair)) {
    tag_ = kNoPair;
    hide();
    return;
  }
  tag_ = tag_ == kVerticalPair ? kVerticalArmed : kHorizontalArmed;
  serialEndRow_ = pointerRow_ = pairRowSel_;
  serialEndCol_ = pointerCol_ = pairColSel_;
  sumBadge_.Hide();
}

int SerialBadge::pointerRow(int y) const {
  const GridControl& grid = window_.MSFlexGrid1();
  int row = grid.MouseRow();
  if (row < 1) {
    // Row 0 stands both for the header row and for the space below the last row.
    const QRect header = grid.cellRect(0, 0).translated(-grid.viewport()->pos());
    row = y / grid.twipsPerPixelY() < header.bottom() + 1 ? 1 : grid.Rows() - 1;
  }
  // A frozen row is the sheet's title, never a cell of the series.
  return std::clamp(row, std::min(grid.FixedRows(), grid.Rows() - 1), grid.Rows() - 1);
}

int SerialBadge::pointerCol(int x) const {
  const GridControl& grid = window_.MSFlexGrid1();
  int col = grid.MouseCol();
  if (col < 1) {
    const QRect header = grid.cellRect(0, 0).translated(-grid.viewport()->pos());
    col = x / grid.twipsPerPixelX() < header.right() + 1 ? 1 : grid.Cols() - 1;
  }
  return std::clamp(col, std::min(grid.FixedCols(), grid.Cols() - 1), grid.Cols() - 1);
}

void SerialBadge::MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
  if (!isShown() || !isArmed() || !series_) return;
  GridControl& grid = window_.MSFlexGrid1();
  QFrame& picture = window_.PictureRenBan();
  try {
    if (!anchorIsCurrent()) {
      tag_ = kNoPair;
      hide();
      return;
    }
    const int row = pointerRow(y), col = pointerCol(x);
    const bool vertical = tag_ == kVerticalArmed;
    const std::optional<QString> caption =
        series_->caption(vertical ? row - serialAnchorRow_ : col - serialAnchorCol_);
    // A value past what a double holds: the drag stops short of it.
    if (!caption) return;
    // The drag's own settings of the selection's corner run no selection-change handling:
    // that would end the drag at its first step.
    if (vertical) {
      grid.setRowSel(row);
      picture.move(picture.x(), BadgeCorner(picture, grid, row, grid.ColSel()).y());
    } else {
      grid.setColSel(col);
      picture.move(BadgeCorner(picture, grid, grid.RowSel(), col).x(), picture.y());
    }
    label_->setText(*caption);
    FitBadge(picture, *label_);
    serialEndRow_ = grid.RowSel();
    serialEndCol_ = grid.ColSel();
    pointerRow_ = row;
    pointerCol_ = col;
  } catch (const GridError&) {
    // A cell the grid cannot place: the badge stays where it was.
  }
}

// ----- writing the series -----

void SerialBadge::FillSerialNumbers() {
  if (!isShown()) return;
  GridControl& grid = window_.MSFlexGrid1();
  DocumentState& state = window_.state();
  const bool vertical = tag_ == kVerticalArmed;
  const auto giveUp = [this] {
    tag_ = kNoPair;
    hide();
  };
  if (!isArmed() || !series_ || !anchorIsCurrent()) return giveUp();
  const int from = vertical ? serialAnchorRow_ : serialAnchorCol_;
  const int to = vertical ? serialEndRow_ : serialEndCol_;
  const int limit = vertical ? grid.Rows() : grid.Cols();
  // The sheet may have shrunk while the badge stood: an end beyond it writes nothing.
  if (to < 1 || to >= limit) return giveUp();
  const int direction = to >= from ? 1 : -1;
  // Every text is made before anything is written, so that a value a double cannot hold
  // leaves the sheet untouched rather than half filled.
  std::vector<QString> texts;
  texts.reserve(static_cast<std::size_t>(std::abs(to - from)) + 1);
  for (int i = from;; i += direction) {
    const std::optional<QString> text = series_->cellText(i - from);
    if (!text) return giveUp();
    texts.push_back(*text);
    if (i == to) break;
  }
  {
    WaitCursor wait;
    // A fill that could not be undone is not made; the failure has been reported.
    if (SaveUndo(window_, kUndoSheet) != Status::Done) return giveUp();
    bool changed = false;
    // Every cell lies between the anchor and the end checked above, inside the sheet.
    int i = from;
    for (const QString& text : texts) {
      const int row = vertical ? i : serialAnchorRow_;
      const int col = vertical ? serialAnchorCol_ : i;
      const int k = i - from;
      i += direction;
      // The pair the user selected stays as typed: the series only continues it.
      if (k == 0 || k == 1) continue;
      // Frozen titles are never overwritten, whatever the drag reached.
      if (row < grid.FixedRows() || col < grid.FixedCols()) continue;
      changed = changed || grid.TextMatrix(row, col) != text;
      grid.setTextMatrix(row, col, text);
    }
    // Written cells are unsaved changes: without the mark, closing would not ask and the
    // series would be lost.
    if (changed) state.changed();
  }
  giveUp();
  // The fill's one snapshot already holds the anchor as it was: leaving the anchor below
  // must not take a cell snapshot of its own, or the first undo would give back only the
  // anchor.
  state.cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
  window_.Text1().setText(state.cellTextBefore);
  const int row = std::clamp(pointerRow_, grid.FixedRows(), grid.Rows() - 1);
  const int col = std::clamp(pointerCol_, grid.FixedCols(), grid.Cols() - 1);
  grid.setRow(row);
  grid.setCol(col);
  grid.setRowSel(row);
  grid.setColSel(col);
  state.cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
  window_.Text1().setText(state.cellTextBefore);
}

bool SerialBadge::eventFilter(QObject* watched, QEvent* event) {
  // A second press soon after the first arrives as a double click; it is a press all the same.
  if (watched == label_ &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    LabelRenBanMouseDown();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tavlo
