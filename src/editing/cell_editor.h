// Binds the edit line Text1 and the address box Label1 to the grid's current cell: every
// change of the edit line is written into the cell at once, leaving a changed cell takes a
// single-cell undo snapshot, and keys in the edit line move the current cell.
#pragma once

#include <QObject>

class QKeyEvent;

namespace tavlo {

class MainWindow;

class CellEditor : public QObject {
  Q_OBJECT
 public:
  explicit CellEditor(MainWindow& window);

  // The grid's row/column-change handling: reload the edit line and the address box.
  void RowColChange();

  // Computes the view that puts the current cell in the middle; false when the grid could
  // not be read.
  static bool CenterOnCurrentCell(MainWindow& window, int& topRow, int& leftCol);

 private:
  void LeaveCell();
  void EnterCell();
  void GridLostFocus();
  void GridKeyDown(QKeyEvent* event);
  void TextChange(const QString& text);
  void TextKeyDown(QKeyEvent* event);
  void TextGotFocus();
  void TextLostFocus();
  void AddressClick();

  MainWindow& window_;
};

}  // namespace tavlo
