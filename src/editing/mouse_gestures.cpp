#include "editing/mouse_gestures.h"

#include "app/long_operation.h"
#include "app/main_window.h"
#include "editing/sum_badge.h"
#include "grid/grid_control.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace tavlo {

namespace {

constexpr int kFirstHeaderItem = 3;  // items 3 to 7 belong to the row and column menus
constexpr int kLastHeaderItem = 7;

}  // namespace

QAction* ContextMenuTarget(MainWindow& window, int item, QStringView tag) {
  switch (item) {
    case 0:
      return window.mEdit(2);  // cut
    case 1:
      return window.mEdit(3);  // copy
    case 2:
      return window.mEdit(4);  // paste
    default:
      break;
  }
  const bool rows = tag == u"x";
  const bool cols = tag == u"y";
  if (!rows && !cols) return nullptr;
  switch (item) {
    case 4:
      return window.mWindow(rows ? 0 : 2);  // insert rows / columns
    case 5:
      return window.mWindow(rows ? 1 : 3);  // delete rows / columns
    case 7:
      return window.mColRow(rows ? 0 : 1);  // row height / column width
    default:
      return nullptr;
  }
}

MouseGestures::MouseGestures(MainWindow& window, SumBadge& badge)
    : QObject(&window), window_(window), badge_(badge) {
  setObjectName(QStringLiteral("MouseGestures"));
  popup_ = [](QMenu& menu) { menu.exec(QCursor::pos()); };
  GridControl& grid = window_.MSFlexGrid1();
  connect(&grid, &GridControl::MouseDown, this, &MouseGestures::MouseDown);
  connect(&grid, &GridControl::MouseUp, this, &MouseGestures::MouseUp);
  for (int i = 0; i <= kLastHeaderItem; ++i)
    if (QAction* item = window_.mTools(i))
      connect(item, &QAction::triggered, this, [this, i] { ToolsClick(i); });
}

void MouseGestures::showHeaderItems(bool shown) {
  for (int i = kFirstHeaderItem; i <= kLastHeaderItem; ++i) window_.mTools(i)->setVisible(shown);
}

void MouseGestures::popup() {
  // An item whose command cannot run now is shown disabled rather than doing nothing.
  for (int i = 0; i <= kLastHeaderItem; ++i) {
    QAction* item = window_.mTools(i);
    if (item->isSeparator()) continue;
    const QAction* target = ContextMenuTarget(window_, i, tag_);
    item->setEnabled(target && target->isEnabled());
  }
  popup_(window_.menuTools());
}

void MouseGestures::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  GridControl& grid = window_.MSFlexGrid1();
  if (button == Qt::RightButton) {
    // The header areas are told by the first row's and column's sizes only, also while a
    // second row or column is frozen.
    const bool inHeaderColumn = x < grid.ShownColWidth(0);
    const bool inHeaderRow = y < grid.ShownRowHeight(0);
    if (inHeaderColumn && inHeaderRow) return;  // the corner does nothing at all
    if (inHeaderColumn) {
      // The menu acts on the selection there was, widened to whole rows when it lies in one.
      if (grid.Row() == grid.RowSel()) {
        grid.setCol(grid.FixedCols());
        grid.setColSel(grid.Cols() - 1);
      }
      showHeaderItems(true);
      window_.mTools(4)->setText(QStringLiteral("行の挿入(&I)"));
      window_.mTools(5)->setText(QStringLiteral("行の削除(&D)"));
      window_.mTools(7)->setText(QStringLiteral("行の高さ(&R)"));
      tag_ = QStringLiteral("x");
      popup();
      return;
    }
    if (inHeaderRow) {
      if (grid.Col() == grid.ColSel()) {
        grid.setRow(grid.FixedRows());
        grid.setRowSel(grid.Rows() - 1);
      }
      showHeaderItems(true);
      window_.mTools(4)->setText(QStringLiteral("列の挿入(&I)"));
      window_.mTools(5)->setText(QStringLiteral("列の削除(&D)"));
      window_.mTools(7)->setText(QStringLiteral("列の幅(&C)"));
      tag_ = QStringLiteral("y");
      popup();
      return;
    }
    showHeaderItems(false);
    tag_ = QStringLiteral("a");
    popup();
  }
  badge_.Hide();
}

void MouseGestures::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  GridControl& grid = window_.MSFlexGrid1();
  const int a = grid.Row(), b = grid.Col(), c = grid.RowSel(), d = grid.ColSel();
  auto update = [&grid](int row, int col, int rowSel, int colSel) {
    {
      // Hidden while the four values change, so that no intermediate state is painted.
      HiddenGrid hidden(grid);
      grid.setRow(row);
      grid.setCol(col);
      grid.setRowSel(rowSel);
      grid.setColSel(colSel);
    }
    grid.setFocus(Qt::MouseFocusReason);
  };
  // Three independent tests on the values read before any of them: the current cell ends
  // at the top-left corner of the selection.
  if (a >= c && b >= d) update(c, d, a, b);
  if (a >= c && d >= b) update(c, b, a, d);
  if (c >= a && b >= d) update(a, d, c, b);
  emit SelectionOrdered();
  badge_.ShowSelectionSum();
}

void MouseGestures::ToolsClick(int item) {
  QAction* target = ContextMenuTarget(window_, item, tag_);
  if (target && target->isEnabled()) target->trigger();
}

}  // namespace tavlo
