// Binds the edit line Text1 and the address box Label1 to the grid's current cell: every
// change of the edit line is written into the cell at once, leaving a changed cell takes a
// single-cell undo snapshot, and keys in the edit line move the current cell.
#pragma once

#include "core/status.h"

#include <QObject>

#include <functional>

class QKeyEvent;

namespace tavlo {

class MainWindow;

class CellEditor : public QObject {
  Q_OBJECT
 public:
  using SnapshotFunction = std::function<Status(MainWindow&, int)>;

  explicit CellEditor(MainWindow& window);

  // The grid's row/column-change handling: reload the edit line and the address box.
  void RowColChange();

  // The address box's click: centre the view on the current cell.
  void AddressClick();

  // Replaces the undo snapshot call, so that tests can watch the snapshots taken.
  void setSnapshotFunction(SnapshotFunction function) { saveUndo_ = std::move(function); }

 private:
  void LeaveCell();
  void EnterCell();
  void GridLostFocus();
  void GridKeyDown(QKeyEvent* event);
  void TextChange(const QString& text);
  void TextKeyDown(QKeyEvent* event);
  void TextGotFocus();
  void TextLostFocus();
  void showLineBreakHint(const QString& text);

  MainWindow& window_;
  SnapshotFunction saveUndo_;
};

}  // namespace tavlo
