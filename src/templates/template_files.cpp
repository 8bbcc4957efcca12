#include "templates/template_files.h"

#include "app/long_operation.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "commands/sheet_operations.h"
#include "commands/undo.h"
#include "core/sheet_limits.h"
#include "grid/grid_control.h"
#include "templatefile/template_format.h"

#include <QAction>
#include <QComboBox>

#include <algorithm>
#include <new>
#include <vector>

namespace tavlo {

namespace {

// Each step of a load on its own: a value the grid refuses, or a size there is no memory
// for, skips that step only.
template <typename Step>
void tryStep(Step&& step) {
  try {
    step();
  } catch (const GridError&) {
  } catch (const std::bad_alloc&) {
  }
}

void selectFontEntry(QComboBox& list, const QString& text, void (*click)(MainWindow&),
                     MainWindow& window) {
  // A name that is no entry of the list leaves the font as it is.
  const int index = list.findText(text, Qt::MatchExactly);
  if (index < 0) return;
  list.setCurrentIndex(index);
  click(window);
}

int clampedCount(std::int64_t count, int capacity) {
  return static_cast<int>(std::min<std::int64_t>(count, capacity));
}

}  // namespace

TemplateData TemplateOfSheet(MainWindow& window, const QString& name) {
  GridControl& grid = window.MSFlexGrid1();
  TemplateData data;
  data.name = name;
  data.version = TemplateVersionText(QStringLiteral(TAVLO_VERSION));
  data.fontName = window.ComboFontName().currentText();
  data.fontSize = window.ComboFontSize().currentText();
  data.cols = grid.Cols();
  data.rows = grid.Rows();
  data.fixedCols = grid.FixedCols();
  data.fixedRows = grid.FixedRows();
  data.colWidths.reserve(static_cast<std::size_t>(grid.Cols()));
  for (int c = 0; c < grid.Cols(); ++c) data.colWidths.push_back(grid.ColWidth(c));
  data.rowHeights.reserve(static_cast<std::size_t>(grid.Rows()));
  for (int r = 0; r < grid.Rows(); ++r) data.rowHeights.push_back(grid.RowHeight(r));
  if (grid.FixedRows() > 1)
    for (int c = 1; c < grid.Cols(); ++c) data.fixedRowTexts << grid.TextMatrix(1, c);
  if (grid.FixedCols() > 1)
    for (int r = 1; r < grid.Rows(); ++r) data.fixedColTexts << grid.TextMatrix(r, 1);
  return data;
}

Status SaveTemplate(MainWindow& window, const QString& name, int slot) {
  const QString path = TemplateFilePath(window.state().dataFolder, slot);
  OwnFileResult result;
  {
    WaitCursor wait;
    result = WriteTemplateFile(path, TemplateOfSheet(window, name));
  }
  if (result.ok()) return Status::Done;
  window.showMessage(FailureMessage(result.failureCode, result.path, result.reason()),
                     PromptIcon::Critical);
  return Status::Failed;
}

void LoadTemplate(MainWindow& window, int slot, TemplateUndo undo) {
  const QString path = TemplateFilePath(window.state().dataFolder, slot);
  TemplateReadResult read;
  {
    WaitCursor wait;
    read = ReadTemplateFile(path);
  }
  if (!read.data) {
    window.showMessage(FailureMessage(kReadCannotOpen, path, read.error), PromptIcon::Critical);
    return;
  }
  ApplyTemplate(window, *read.data, undo);
}

bool LoadStartupTemplate(MainWindow& window, int slot) {
  const QString path = TemplateFilePath(window.state().dataFolder, slot);
  OwnFileRead read;
  {
    WaitCursor wait;
    read = ReadOwnFile(path, kMaxTemplateFileBytes);
  }
  QString reason;
  if (!read.result.ok())
    reason = read.result.reason();
  else if (!IsWholeTemplate(read.bytes))
    reason = QStringLiteral("テンプレートの形がくずれています");
  if (!reason.isEmpty()) {
    window.showMessage(
        QStringLiteral("起動時のテンプレートが壊れているため、標準のシートにします") +
            QStringLiteral("\r\n") + path + QStringLiteral("：") + reason,
        PromptIcon::Warning);
    return false;
  }
  ApplyTemplate(window, ParseTemplate(read.bytes), TemplateUndo::NotUndoable);
  return true;
}

void ApplyTemplate(MainWindow& window, const TemplateData& data, TemplateUndo undo) {
  GridControl& grid = window.MSFlexGrid1();
  DocumentState& state = window.state();
  WaitCursor wait;
  HiddenGrid hidden(grid);
  // One snapshot for the whole load; the inserts below take their own, which are dropped
  // again at the end, so that the load is one undo step (or none at start-up).
  if (undo == TemplateUndo::Undoable && SaveUndo(window, kUndoSheet) != Status::Done) return;
  const int undoCountKept = state.undoCount;
  const int aFlagBefore = state.aFlag();
  bool textChanged = false;
  // Fonts through the lists' own handlers, which apply them and rescale the sizes.
  selectFontEntry(window.ComboFontName(), data.fontName, &ComboFontNameClick, window);
  selectFontEntry(window.ComboFontSize(), data.fontSize, &ComboFontSizeClick, window);

  // The sheet grows to the template's size and never shrinks, nor grows past its capacity.
  const int cols = clampedCount(data.cols, kMaxGridCols);
  const int rows = clampedCount(data.rows, kMaxGridRows);
  tryStep([&] {
    if (grid.Cols() < cols) grid.setCols(cols);
  });
  tryStep([&] {
    if (grid.Rows() < rows) grid.setRows(rows);
  });

  // A frozen column or row the sheet lacks is a new one at the cursor, with its snapshot.
  if (grid.FixedCols() == 1 && data.fixedCols == 2) SheetOperation(window, kInsertCols);
  if (grid.FixedRows() == 1 && data.fixedRows == 2) SheetOperation(window, kInsertRows);
  tryStep([&] { grid.setFixedCols(data.fixedCols); });
  tryStep([&] { grid.setFixedRows(data.fixedRows); });
  window.mWindow(10)->setChecked(grid.FixedRows() != 1);
  window.mWindow(11)->setChecked(grid.FixedCols() != 1);
  LabelHeaders(window, 9);
  tryStep([&] { grid.setRow(grid.FixedRows()); });
  tryStep([&] { grid.setCol(grid.FixedCols()); });

  // Sizes beyond the template's columns and rows stay as they are.
  const int widths = std::min<int>(static_cast<int>(data.colWidths.size()), grid.Cols());
  for (int c = 0; c < widths; ++c)
    if (const int width = data.colWidths[static_cast<std::size_t>(c)]; width >= 0)
      grid.setColWidth(c, width);
  const int heights = std::min<int>(static_cast<int>(data.rowHeights.size()), grid.Rows());
  for (int r = 0; r < heights; ++r)
    if (const int height = data.rowHeights[static_cast<std::size_t>(r)]; height >= 0)
      grid.setRowHeight(r, height);

  // The frozen texts, without a snapshot.
  CellStore& cells = grid.cells();
  if (grid.FixedRows() > 1 && !data.fixedRowTexts.isEmpty()) {
    const auto count = std::min<qsizetype>(data.fixedRowTexts.size(), grid.Cols() - 1);
    const std::vector<QStringView> texts(data.fixedRowTexts.begin(),
                                         data.fixedRowTexts.begin() + count);
    for (qsizetype i = 0; i < count && !textChanged; ++i)
      textChanged = cells.view(1, static_cast<int>(i) + 1) != texts[static_cast<std::size_t>(i)];
    cells.replaceRowCells(1, 1, texts);
  }
  if (grid.FixedCols() > 1) {
    const auto count = std::min<qsizetype>(data.fixedColTexts.size(), grid.Rows() - 1);
    for (qsizetype i = 0; i < count; ++i) {
      const int row = static_cast<int>(i) + 1;
      if (cells.view(row, 1) == data.fixedColTexts[i]) continue;
      textChanged = true;
      cells.setText(row, 1, data.fixedColTexts[i]);
    }
  }
  // The inserts' own snapshots lie above the load's one: they are no steps of their own.
  if (state.undoCount > undoCountKept) {
    state.undoCount = undoCountKept;
    window.mEdit(0)->setEnabled(state.undoCount > 0);
  }
  if (undo == TemplateUndo::Undoable) {
    // The user's texts under a frozen row or column are gone: closing must ask.
    if (textChanged) state.changed();
  } else {
    state.keepUnsavedMark(aFlagBefore);
  }
  emit window.currentCellRefreshRequested();
}

}  // namespace tavlo
