#include "editing/cell_editor.h"

#include "app/cell_line_edit.h"
#include "app/clickable_label.h"
#include "app/main_window.h"
#include "app/sheet_view.h"
#include "commands/undo.h"
#include "core/numbers.h"
#include "editing/address_box.h"
#include "grid/grid_control.h"

#include <QKeyEvent>

#include <utility>

namespace tavlo {

namespace {

const QColor kFocusedBackground(255, 255, 192);
const QColor kIdleBackground(255, 255, 255);

void setBackground(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, color);
  widget.setPalette(palette);
}

// How much of a cell's text the tooltip of the edit line shows.
constexpr qsizetype kHintChars = 2000;

bool hasLineBreak(const QString& text) {
  return text.contains(u'\n') || text.contains(u'\r');
}

}  // namespace

CellEditor::CellEditor(MainWindow& window)
    : QObject(&window), window_(window), saveUndo_(&SaveUndo) {
  setObjectName(QStringLiteral("CellEditor"));
  GridControl& grid = window_.MSFlexGrid1();
  CellLineEdit& text1 = window_.Text1();
  connect(&grid, &GridControl::LeaveCell, this, &CellEditor::LeaveCell);
  connect(&grid, &GridControl::EnterCell, this, &CellEditor::EnterCell);
  connect(&grid, &GridControl::RowColChange, this, &CellEditor::RowColChange);
  connect(&grid, &GridControl::LostFocus, this, &CellEditor::GridLostFocus);
  connect(&grid, &GridControl::KeyDown, this, &CellEditor::GridKeyDown);
  connect(&window_, &MainWindow::currentCellRefreshRequested, this, &CellEditor::RowColChange);
  // The whole text, not only the part the line edit shows of a very long one.
  connect(&text1, &QLineEdit::textChanged, this, [this] { TextChange(window_.Text1().text()); });
  connect(&text1, &CellLineEdit::KeyDown, this, &CellEditor::TextKeyDown);
  connect(&text1, &CellLineEdit::GotFocus, this, &CellEditor::TextGotFocus);
  connect(&text1, &CellLineEdit::LostFocus, this, &CellEditor::TextLostFocus);
  connect(&window_.Label1(), &ClickableLabel::clicked, this, &CellEditor::AddressClick);
  setBackground(text1, text1.hasFocus() ? kFocusedBackground : kIdleBackground);
}

// ----- the cell events, in the order the grid raises them -----

void CellEditor::LeaveCell() {
  GridControl& grid = window_.MSFlexGrid1();
  DocumentState& state = window_.state();
  if (!grid.TextEquals(grid.Row(), grid.Col(), state.cellTextBefore)) {
    state.changed();
    saveUndo_(window_, kUndoCell);
  }
}

void CellEditor::EnterCell() {
  GridControl& grid = window_.MSFlexGrid1();
  window_.state().cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
  window_.state().rememberRowStyle(grid.cells().styles(), grid.Row());
}

void CellEditor::RowColChange() {
  GridControl& grid = window_.MSFlexGrid1();
  const int row = grid.Row(), col = grid.Col();
  // Entering a cell, its text was just copied into cellTextBefore: shared, a cell of
  // megabytes is not copied again.
  const QString& before = window_.state().cellTextBefore;
  const QString text = grid.TextEquals(row, col, before) ? before : grid.TextMatrix(row, col);
  // Setting the text runs TextChange, which writes the same text back and finds no change.
  window_.Text1().setText(text);
  showLineBreakHint(text);
  ShowAddress(window_.Label1(), grid.TextMatrix(0, col), grid.TextMatrix(row, 0));
}

void CellEditor::TextChange(const QString& text) {
  GridControl& grid = window_.MSFlexGrid1();
  if (!grid.TextEquals(grid.Row(), grid.Col(), text)) {
    const RowStyles& styles = std::as_const(grid).cells().styles();
    const std::uint64_t changesBefore = styles.changes();
    grid.setTextMatrix(grid.Row(), grid.Col(), text);
    window_.state().keepRowStyleThroughTyping(styles, changesBefore);
  }
  if (text != window_.state().cellTextBefore) window_.state().changed();
  showLineBreakHint(text);
}

void CellEditor::showLineBreakHint(const QString& text) {
  // The line edit keeps line breaks in its text but draws each as a blank; the tooltip shows
  // the cell's lines as they are. Only the beginning of a long text is looked at.
  CellLineEdit& text1 = window_.Text1();
  QString hint;
  const qsizetype hidden = text1.hiddenLength();
  if (hidden > 0) {
    hint = QStringLiteral(
               "長いセルのため、先頭の %L1 文字だけを表示・編集します（残りの %L2 "
               "文字はそのまま保たれます）")
               .arg(text.size() - hidden)
               .arg(hidden);
  }
  const QString beginning = text.left(kHintChars);
  if (hasLineBreak(beginning)) {
    QString lines = beginning;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    if (!hint.isEmpty()) hint += u'\n';
    hint += QStringLiteral("改行を含むセル（改行は空白で表示）:\n") + lines;
  }
  if (hint != text1.toolTip()) text1.setToolTip(hint);
}

void CellEditor::GridLostFocus() {
  GridControl& grid = window_.MSFlexGrid1();
  if (!grid.TextEquals(grid.Row(), grid.Col(), window_.state().cellTextBefore))
    window_.state().changed();
}

// ----- keys -----

void CellEditor::GridKeyDown(QKeyEvent* event) {
  // Enter takes the user into the edit line; characters typed on the grid edit nothing, and
  // the grid keeps its own moving keys.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    window_.Text1().setFocus(Qt::OtherFocusReason);
}

void CellEditor::TextKeyDown(QKeyEvent* event) {
  GridControl& grid = window_.MSFlexGrid1();
  CellLineEdit& text1 = window_.Text1();
  // Positions within the part of the text the line edit shows.
  const int selStart =
      static_cast<int>(text1.hasSelectedText() ? text1.selectionStart() : text1.cursorPosition());
  const int length = static_cast<int>(text1.displayText().size());
  enum class After { SelectAll, CaretStart, CaretEnd };
  After after = After::CaretEnd;
  try {
    // Moves never leave the editable area; at an edge the cursor stays and the caret or
    // selection of the key's row still applies.
    switch (event->key()) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab:  // Shift is ignored: Shift+Tab moves right as well
        if (grid.Col() < grid.Cols() - 1) grid.setCol(grid.Col() + 1);
        after = After::SelectAll;
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (grid.Row() < grid.Rows() - 1) grid.setRow(grid.Row() + 1);
        after = After::SelectAll;
        break;
      case Qt::Key_Escape:
        grid.setFocus(Qt::OtherFocusReason);
        event->ignore();
        return;
      case Qt::Key_Left:
        if (selStart != 0) return;  // an ordinary caret move inside the text
        if (grid.Col() > grid.FixedCols()) grid.setCol(grid.Col() - 1);
        after = After::CaretEnd;
        break;
      case Qt::Key_Up:
        if (grid.Row() > grid.FixedRows()) grid.setRow(grid.Row() - 1);
        after = After::CaretStart;
        break;
      case Qt::Key_Right:
        if (selStart != length) return;
        if (grid.Col() < grid.Cols() - 1) grid.setCol(grid.Col() + 1);
        after = After::CaretEnd;
        break;
      case Qt::Key_Down:
        if (grid.Row() < grid.Rows() - 1) grid.setRow(grid.Row() + 1);
        after = After::CaretEnd;
        break;
      default:
        return;  // ordinary editing
    }
    grid.showCell(grid.Row(), grid.Col());
  } catch (const GridError&) {
    // A move the grid refuses leaves the cursor where it was.
  }
  // The cell events have run: the edit line already holds the new cell's text.
  const int newLength = static_cast<int>(text1.displayText().size());
  switch (after) {
    case After::SelectAll:
      text1.setSelection(0, newLength);
      break;
    case After::CaretStart:
      text1.setCursorPosition(0);
      break;
    case After::CaretEnd:
      text1.setCursorPosition(newLength);
      break;
  }
  // The caret just set is final: the line edit must not move it again.
  event->ignore();
}

void CellEditor::TextGotFocus() {
  setBackground(window_.Text1(), kFocusedBackground);
}

void CellEditor::TextLostFocus() {
  setBackground(window_.Text1(), kIdleBackground);
}

void CellEditor::AddressClick() {
  ScrollToCenterCurrentCell(window_);
}

}  // namespace tavlo
