#include "editing/cell_editor.h"

#include "app/cell_line_edit.h"
#include "app/clickable_label.h"
#include "app/grid_control.h"
#include "app/main_window.h"
#include "app/numbers.h"
#include "commands/undo.h"

#include <QKeyEvent>

#include <exception>

namespace tavlo {

namespace {

const QColor kFocusedBackground(255, 255, 192);
const QColor kIdleBackground(255, 255, 255);

void setBackground(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, color);
  widget.setPalette(palette);
}

}  // namespace

CellEditor::CellEditor(MainWindow& window) : QObject(&window), window_(window) {
  GridControl& grid = window_.MSFlexGrid1();
  CellLineEdit& text1 = window_.Text1();
  connect(&grid, &GridControl::LeaveCell, this, &CellEditor::LeaveCell);
  connect(&grid, &GridControl::EnterCell, this, &CellEditor::EnterCell);
  connect(&grid, &GridControl::RowColChange, this, &CellEditor::RowColChange);
  connect(&grid, &GridControl::LostFocus, this, &CellEditor::GridLostFocus);
  connect(&grid, &GridControl::KeyDown, this, &CellEditor::GridKeyDown);
  connect(&window_, &MainWindow::currentCellRefreshRequested, this, &CellEditor::RowColChange);
  connect(&text1, &QLineEdit::textChanged, this, &CellEditor::TextChange);
  connect(&text1, &CellLineEdit::KeyDown, this, &CellEditor::TextKeyDown);
  connect(&text1, &CellLineEdit::GotFocus, this, &CellEditor::TextGotFocus);
  connect(&text1, &CellLineEdit::LostFocus, this, &CellEditor::TextLostFocus);
  connect(&window_.Label1(), &ClickableLabel::clicked, this, &CellEditor::AddressClick);
  setBackground(text1, kIdleBackground);
}

void CellEditor::LeaveCell() {
  GridControl& grid = window_.MSFlexGrid1();
  DocumentState& state = window_.state();
  if (grid.TextMatrix(grid.Row(), grid.Col()) != state.cellTextBefore) {
    state.aFlag = 1;
    SaveUndo(window_, kUndoCell);
  }
}

void CellEditor::EnterCell() {
  GridControl& grid = window_.MSFlexGrid1();
  window_.state().cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
}

void CellEditor::RowColChange() {
  GridControl& grid = window_.MSFlexGrid1();
  const int row = grid.Row(), col = grid.Col();
  // Setting the text runs TextChange, which writes the same text back and finds no change.
  window_.Text1().setText(grid.TextMatrix(row, col));
  window_.Label1().setText(grid.TextMatrix(0, col) + grid.TextMatrix(row, 0));
}

void CellEditor::TextChange(const QString& text) {
  GridControl& grid = window_.MSFlexGrid1();
  const int row = grid.Row(), col = grid.Col();
  grid.setTextMatrix(row, col, text);
  if (text != window_.state().cellTextBefore) window_.state().aFlag = 1;
}

void CellEditor::GridLostFocus() {
  GridControl& grid = window_.MSFlexGrid1();
  if (grid.TextMatrix(grid.Row(), grid.Col()) != window_.state().cellTextBefore)
    window_.state().aFlag = 1;
}

void CellEditor::GridKeyDown(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    window_.Text1().setFocus(Qt::OtherFocusReason);
    return;
  }
  // Characters typed on the grid edit nothing; the grid keeps its own moving keys.
}

void CellEditor::TextKeyDown(QKeyEvent* event) {
  GridControl& grid = window_.MSFlexGrid1();
  CellLineEdit& text1 = window_.Text1();
  const int selStart = text1.hasSelectedText() ? static_cast<int>(text1.selectionStart())
                                               : static_cast<int>(text1.cursorPosition());
  const int length = static_cast<int>(text1.text().size());
  auto selectAll = [&text1] { text1.setSelection(0, static_cast<int>(text1.text().size())); };
  auto caretEnd = [&text1] { text1.setCursorPosition(static_cast<int>(text1.text().size())); };
  // Where the table applies, its caret is final: the line edit must not move it again.
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (grid.Col() != grid.Cols() - 1) grid.setCol(grid.Col() + 1);
      selectAll();
      event->ignore();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (grid.Row() != grid.Rows() - 1) grid.setRow(grid.Row() + 1);
      selectAll();
      event->ignore();
      break;
    case Qt::Key_Escape:
      grid.setFocus(Qt::OtherFocusReason);
      event->ignore();
      break;
    case Qt::Key_Left:
      if (selStart != 0) break;
      if (grid.Col() != grid.FixedCols()) grid.setCol(grid.Col() - 1);
      caretEnd();
      event->ignore();
      break;
    case Qt::Key_Up:
      if (grid.Row() != grid.FixedRows()) grid.setRow(grid.Row() - 1);
      text1.setCursorPosition(0);
      event->ignore();
      break;
    case Qt::Key_Right:
      if (selStart != length) break;
      if (grid.Col() != grid.Cols() - 1) grid.setCol(grid.Col() + 1);
      caretEnd();
      event->ignore();
      break;
    case Qt::Key_Down:
      if (grid.Row() != grid.Rows() - 1) grid.setRow(grid.Row() + 1);
      caretEnd();
      event->ignore();
      break;
    default: break;
  }
  if (!event->isAccepted()) grid.showCell(grid.Row(), grid.Col());
}

void CellEditor::TextGotFocus() { setBackground(window_.Text1(), kFocusedBackground); }

void CellEditor::TextLostFocus() { setBackground(window_.Text1(), kIdleBackground); }

bool CellEditor::CenterOnCurrentCell(MainWindow& window, int& topRow, int& leftCol) {
  try {
    const GridControl& grid = window.MSFlexGrid1();
    // One axis: the first scrollable index that puts `current` in the middle.
    auto centre = [](int current, int fixed, int count, int extent, auto size) {
      long long acc = RoundHalfEven(size(current) / 2.0).value_or(0);
      int c = current;
      enum { NoStep, FellOff, Reached } stop = NoStep;
      while (acc < extent / 2.0) {
        --c;
        if (c < fixed) {
          stop = FellOff;
          break;
        }
        acc += size(c);
        stop = Reached;
      }
      int k = 0;
      long long total = 0;
      while (total < extent && k < count) total += size(k++);
      if (current < k - 2) return fixed;
      if (stop == FellOff) return fixed;
      if (stop == Reached) return c + 1;
      return current;
    };
    leftCol = centre(grid.Col(), grid.FixedCols(), grid.Cols(), grid.Width(),
                     [&grid](int c) { return grid.ColWidth(c); });
    topRow = centre(grid.Row(), grid.FixedRows(), grid.Rows(), grid.Height(),
                    [&grid](int r) { return grid.RowHeight(r); });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void CellEditor::AddressClick() {
  int topRow = 0, leftCol = 0;
  if (!CenterOnCurrentCell(window_, topRow, leftCol)) return;
  GridControl& grid = window_.MSFlexGrid1();
  try {
    grid.setTopRow(topRow);
  } catch (const std::exception&) {
  }
  try {
    grid.setLeftCol(leftCol);
  } catch (const std::exception&) {
  }
}

}  // namespace tavlo
