// What every long operation shows: the hourglass pointer, and a grid hidden while a bulk
// change runs so that it is drawn once.
#pragma once

#include "grid/grid_control.h"

#include <QApplication>

namespace tavlo {

// Shows the wait pointer for as long as it lives.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Hides the grid so that a bulk change is drawn once, when it is shown again. Should hiding
// have moved the keyboard focus away from the grid, it goes back to it.
class HiddenGrid {
 public:
  explicit HiddenGrid(GridControl& grid) : grid_(grid), hadFocus_(grid.hasFocus()) {
    grid_.setVisible(false);
  }
  ~HiddenGrid() {
    grid_.setVisible(true);
    grid_.refresh();
    if (hadFocus_) grid_.setFocus(Qt::OtherFocusReason);
  }
  HiddenGrid(const HiddenGrid&) = delete;
  HiddenGrid& operator=(const HiddenGrid&) = delete;

 private:
  GridControl& grid_;
  bool hadFocus_;
};

}  // namespace tavlo
