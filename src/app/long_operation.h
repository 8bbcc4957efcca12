// What every long operation shows: the hourglass pointer, and a grid hidden while a bulk
// change runs so that it is drawn once.
#pragma once

#include "grid/grid_control.h"

#include <QApplication>
#include <QElapsedTimer>

namespace tavlo {

// Shows the wait pointer for as long as it lives.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Shows the wait pointer once an operation that reports its progress has taken longer than a
// glance: a quick open or save does not flash it, nor wait while the pointer's images load
// (the first wait pointer of a session takes tens of milliseconds to make).
class DelayedWaitCursor {
 public:
  static constexpr qint64 kDelayMs = 200;
  DelayedWaitCursor() { timer_.start(); }
  ~DelayedWaitCursor() {
    if (shown_) QApplication::restoreOverrideCursor();
  }
  DelayedWaitCursor(const DelayedWaitCursor&) = delete;
  DelayedWaitCursor& operator=(const DelayedWaitCursor&) = delete;

  // Called as the operation goes on.
  void update() {
    if (shown_ || timer_.elapsed() < kDelayMs) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    shown_ = true;
  }

 private:
  QElapsedTimer timer_;
  bool shown_ = false;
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
