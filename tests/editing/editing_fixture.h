// A started main window with the editing behaviour installed, shown and active on the
// offscreen platform so that focus and shortcuts behave as on screen, with the cell
// snapshots recorded instead of written.
#pragma once

#include "app/cell_line_edit.h"
#include "app/main_window.h"
#include "editing/cell_editor.h"
#include "editing/mouse_gestures.h"
#include "editing/sum_badge.h"
#include "grid/grid_control.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace tavlo::testing {

struct EditingFixture : WindowFixture {
  GridControl& grid = window->MSFlexGrid1();
  CellLineEdit& text1 = window->Text1();
  CellEditor& editor = *window->findChild<CellEditor*>();
  MouseGestures& gestures = *window->findChild<MouseGestures*>();
  SumBadge& badge = *window->findChild<SumBadge*>();
  // The kinds of the snapshots taken, in order.
  std::vector<int> snapshots;

  EditingFixture() {
    editor.setSnapshotFunction([this](MainWindow&, int kind) {
      snapshots.push_back(kind);
      return Status::Done;
    });
    window->show();
    QApplication::setActiveWindow(window.get());
    (void)QTest::qWaitForWindowActive(window.get());
  }

  // Puts the cursor on a cell the way the program does, running the cell events.
  void go(int row, int col) {
    grid.setRow(row);
    grid.setCol(col);
  }

  // Text typed through an input method, as Japanese text arrives.
  void commit(CellLineEdit& edit, const QString& text) {
    QInputMethodEvent event(QString(), {});
    event.setCommitString(text);
    QApplication::sendEvent(&edit, &event);
  }
  void compose(CellLineEdit& edit, const QString& preedit) {
    QInputMethodEvent event(preedit, {});
    QApplication::sendEvent(&edit, &event);
  }
};

}  // namespace tavlo::testing
