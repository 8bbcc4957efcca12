#include "editing/sum_badge.h"

#include "app/main_window.h"
#include "commands/undo.h"
#include "editing/badge_look.h"
#include "editing/selection_sum.h"
#include "grid/grid_control.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

#include <utility>

namespace tavlo {

SumBadge::SumBadge(MainWindow& window)
    : QObject(&window), window_(window), label_(&window.LabelSum()) {
  setObjectName(QStringLiteral("SumBadge"));
  QFrame& picture = window_.PictureSum();
  QLabel& label = window_.LabelSum();
  StyleBadge(picture, label);
  label.setToolTip(QStringLiteral("クリックで合計を下のセルに書き込みます"));
  label.installEventFilter(this);
}

// Shown or hidden in its own right, whether or not the window is on screen yet.
bool SumBadge::isShown() const {
  return !window_.PictureSum().isHidden();
}

void SumBadge::Hide() {
  if (isShown()) window_.PictureSum().hide();
}

void SumBadge::ShowSelectionSum() {
  GridControl& grid = window_.MSFlexGrid1();
  QFrame& picture = window_.PictureSum();
  QLabel& label = window_.LabelSum();
  try {
    const int rowSel = grid.RowSel(), colSel = grid.ColSel();
    const SelectionSum sum =
        SumSelection(std::as_const(grid).cells(), grid.Row(), grid.Col(), rowSel, colSel);
    if (sum.kind == SelectionSum::Kind::None) return;
    // The badge's top-left corner on the end cell's bottom-right corner.
    picture.move(BadgeCorner(picture, grid, rowSel, colSel));
    label.setText(SumCaption(sum));
    endRow_ = rowSel;
    endCol_ = colSel;
    FitBadge(picture, label);
    picture.raise();
    picture.show();
  } catch (const GridError&) {
    // The end cell could not be placed: no badge.
  }
}

void SumBadge::LabelSumClick() {
  const QString caption = window_.LabelSum().text();
  const QString prefix = QString::fromUtf16(kSumCaptionPrefix);
  if (caption.startsWith(prefix)) {
    GridControl& grid = window_.MSFlexGrid1();
    const int row = grid.RowSel(), col = grid.ColSel();
    if (row == endRow_ && col == endCol_ && grid.TextMatrix(row, col).isEmpty()) {
      // The written sum is a change like any other: it can be undone and it is saved for.
      if (const Failure failure = WriteUndoSnapshot(window_, UndoBlock{row, col, row, col})) {
        window_.PictureSum().hide();
        window_.showMessage(FailureMessage(failure), PromptIcon::Critical);
        return;
      }
      const QString text = caption.mid(prefix.size());
      grid.setTextMatrix(row, col, text);
      window_.state().changed();
      if (row == grid.Row() && col == grid.Col()) {
        // The edit line shows the current cell; rewritten, it must show the new text and
        // count it as the text the cell had on entry.
        window_.state().cellTextBefore = text;
        emit window_.currentCellRefreshRequested();
      }
    }
  }
  window_.PictureSum().hide();
}

bool SumBadge::eventFilter(QObject* watched, QEvent* event) {
  if (watched != label_) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    // Taken, so that the release comes back to the label.
    return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A click: released over the label it was pressed on.
    if (mouse->button() == Qt::LeftButton && label_->rect().contains(mouse->position().toPoint())) {
      LabelSumClick();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tavlo
