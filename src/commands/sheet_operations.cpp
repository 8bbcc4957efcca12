/*
 * Dispatches the Sheet menu's row and column commands by code: inserting and deleting rows or
 * columns over the selection, the count dialog, and the sort and import dialogs. The sort and
 * import dialogs run through hooks set from elsewhere; an unset hook makes its code do nothing.
 * Each insert or delete counts the selection either way from the cursor and takes a sheet snapshot
 * before changing the grid. It then relabels the headers, puts the cursor back, and marks the
 * document changed where text moved or was removed.
 */
#include "commands/sheet_operations.h"

#include "app/long_operation.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "commands/form2.h"
#include "commands/undo.h"
#include "core/sheet_limits.h"
#include "grid/grid_control.h"

#include <QLineEdit>

#include <algorithm>
#include <cstdlib>

namespace tavlo {

namespace {

// The hooks are function-local statics. An empty std::function tests false, so its menu code skips
// the call.
SheetDialogHook& sortDialogHook() {
  static SheetDialogHook hook;
  return hook;
}

SheetDialogHook& importDialogHook() {
  static SheetDialogHook hook;
  return hook;
}

void tooMany(MainWindow& window, const QString& text) {
  window.showMessage(text, PromptIcon::Warning);
}

void InsertRows(MainWindow& window) {
  GridControl& grid = window.MSFlexGrid1();
  // Row 3 with RowSel 6 gives 4, and so does Row 6 with RowSel 3.
  const int count = std::abs(grid.RowSel() - grid.Row()) + 1;
  // The limit is checked before the snapshot, so a refused insert leaves no undo step.
  if (count > kMaxGridRows - grid.Rows()) {
    tooMany(window,
            QStringLiteral("行数が上限（%1行）を超えるため、行を挿入できません").arg(kMaxDataRows));
    return;
  }
  WaitCursor wait;
  HiddenGrid hidden(grid);
  if (SaveUndo(window, kUndoSheet) != Status::Done) return;
  // The new rows take the current row's height.
  const int height = grid.RowHeight(grid.Row());
  // A selection made upward from the cursor inserts below the current row.
  const int at = grid.RowSel() < grid.Row() ? grid.Row() + 1 : grid.Row();
  const int col = grid.Col();
  // This is measured before the insert: text moves only if some used row lies at or below the
  // insertion row.
  const bool movesText = LastUsedRow(window) >= at;
  grid.insertRows(at, count, height);
  LabelHeaders(window, 9);
  grid.setRow(at);
  grid.setCol(col);
  // Moved text changes the file: without the flag the sheet would close without the save
  // question and the insert would be lost.
  if (movesText) window.state().changed();
}

void DeleteRows(MainWindow& window) {
  GridControl& grid = window.MSFlexGrid1();
  const int count = std::abs(grid.RowSel() - grid.Row()) + 1;
  const int first = std::min(grid.Row(), grid.RowSel());
  WaitCursor wait;
  HiddenGrid hidden(grid);
  if (SaveUndo(window, kUndoSheet) != Status::Done) return;
  // Below the smallest sheet nothing is deleted, silently; the snapshot stays on the stack.
  if (grid.Rows() - count < kMinSheetRows) return;
  const int col = grid.Col();
  grid.removeRows(first, count);
  LabelHeaders(window, 9);
  // With 10 grid rows, deleting rows 8 and 9 leaves 8 rows and puts the cursor on row 7.
  grid.setRow(std::min(first, grid.Rows() - 1));
  grid.setCol(col);
  // A delete always marks the document changed, even when the removed rows were empty.
  window.state().changed();
}

void InsertCols(MainWindow& window) {
  GridControl& grid = window.MSFlexGrid1();
  const int count = std::abs(grid.ColSel() - grid.Col()) + 1;
  if (count > kMaxGridCols - grid.Cols()) {
    tooMany(window,
            QStringLiteral("列数が上限（%1列）を超えるため、列を挿入できません").arg(kMaxDataCols));
    return;
  }
  WaitCursor wait;
  HiddenGrid hidden(grid);
  if (SaveUndo(window, kUndoSheet) != Status::Done) return;
  // As with rows, a selection made leftward from the cursor inserts to the right of the current
  // column.
  const int at = grid.ColSel() < grid.Col() ? grid.Col() + 1 : grid.Col();
  // The new columns are as wide as the column that stood at the insertion place; past the
  // last column that is a column of the default width.
  const int width = at < grid.Cols() ? grid.ColWidth(at) : -1;
  const int row = grid.Row();
  const bool movesText = LastUsedCol(window) >= at;
  if (width >= 0) {
    grid.insertCols(at, count, width);
  } else {
    // Appending by raising the column count gives the new columns the default width.
    grid.setCols(grid.Cols() + count);
  }
  LabelHeaders(window, 9);
  grid.setRow(row);
  grid.setCol(at);
  if (movesText) window.state().changed();
}

void DeleteCols(MainWindow& window) {
  GridControl& grid = window.MSFlexGrid1();
  const int count = std::abs(grid.ColSel() - grid.Col()) + 1;
  const int first = std::min(grid.Col(), grid.ColSel());
  WaitCursor wait;
  HiddenGrid hidden(grid);
  if (SaveUndo(window, kUndoSheet) != Status::Done) return;
  // As with rows, a delete that would go below the smallest sheet does nothing, and the snapshot
  // stays taken.
  if (grid.Cols() - count < kMinSheetCols) return;
  const int row = grid.Row();
  grid.removeCols(first, count);
  LabelHeaders(window, 9);
  grid.setRow(row);
  grid.setCol(std::min(first, grid.Cols() - 1));
  window.state().changed();
}

void CountDialog(MainWindow& window) {
  GridControl& grid = window.MSFlexGrid1();
  {
    Form2 dialog(window);
    // The boxes show data counts, the grid counts minus one: 27 grid columns show 26.
    dialog.Text1(0).setText(QString::number(grid.Cols() - 1));
    dialog.Text1(1).setText(QString::number(grid.Rows() - 1));
    dialog.exec();
  }
  // The grid is shown again after the dialog, whether OK or キャンセル closed it.
  grid.setVisible(true);
}

void SortDialog(MainWindow& window) {
  // A last used row of -1 stops the sort with a warning before the hook is called.
  if (LastUsedRow(window) == -1) {
    window.showMessage(QStringLiteral("このファイルの並べ替えはできません"), PromptIcon::Warning);
    return;
  }
  if (const SheetDialogHook& hook = sortDialogHook()) hook(window);
}

}  // namespace

void SheetOperation(MainWindow& window, int code) {
  switch (code) {
    case kInsertRows:
      InsertRows(window);
      break;
    case kDeleteRows:
      DeleteRows(window);
      break;
    case kInsertCols:
      InsertCols(window);
      break;
    case kDeleteCols:
      DeleteCols(window);
      break;
    case kCountDialog:
      CountDialog(window);
      break;
    case kSortDialog:
      SortDialog(window);
      break;
    case kImportDialog:
      if (const SheetDialogHook& hook = importDialogHook()) hook(window);
      break;
    default:
      break;
  }
}

void SetSortDialogHook(SheetDialogHook hook) {
  sortDialogHook() = std::move(hook);
}

void SetImportDialogHook(SheetDialogHook hook) {
  importDialogHook() = std::move(hook);
}

}  // namespace tavlo
