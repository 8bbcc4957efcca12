#include "import/import_workbook.h"

#include "app/long_operation.h"
#include "app/main_window.h"
#include "app/progress_window.h"
#include "app/sheet_model.h"
#include "core/sheet_cost.h"
#include "csv/csv_commands.h"
#include "grid/grid_control.h"
#include "import/form5.h"
#include "workbook/workbook_reader.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace tavlo {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Puts the table into the emptied grid, sized by the rule of a read file: at least the
// default size, else one empty row and column beyond the data.
void copyIntoGrid(MainWindow& window, const ImportedTable& table, ProgressWindow& progress) {
  GridControl& grid = window.MSFlexGrid1();
  const DocumentState& state = window.state();
  grid.Clear();
  grid.setCols(std::max(state.defaultCols, table.cols() + 2));
  grid.setRows(std::max(state.defaultRows, table.rows() + 2));
  std::vector<QStringView> fields;
  for (int r = 0; r < table.rows(); ++r) {
    const std::span<const ImportedTable::Cell> cells = table.row(r);
    if (cells.empty()) continue;
    fields.assign(static_cast<std::size_t>(cells.back().col + 1), QStringView());
    for (const ImportedTable::Cell& cell : cells)
      fields[static_cast<std::size_t>(cell.col)] = cell.text.view();
    grid.cells().setRowCells(r + 1, 1, fields);
    if ((r & 1023) == 0) progress.update(r, table.rows());
  }
}

// What the table will cost in the grid's cell store: a word for every cell up to each row's
// last text, and a copy of a text for every cell that shows it.
SheetCost costInGrid(const ImportedTable& table) {
  SheetCost cost;
  for (int r = 0; r < table.rows(); ++r) {
    const std::span<const ImportedTable::Cell> cells = table.row(r);
    if (cells.empty()) continue;
    std::int64_t units = 0;
    for (const ImportedTable::Cell& cell : cells) units += cell.text.view().size();
    cost.addRow(cells.back().col + 1, static_cast<std::int64_t>(cells.size()), units);
  }
  return cost;
}

// Makes the imported sheet the document: untitled, changed, nothing to undo.
void adoptImportedSheet(MainWindow& window, const QString& workbookPath) {
  DocumentState& state = window.state();
  LabelHeaders(window, 0);
  GoHome(window);
  window.setDocumentCaption(QString::fromUtf16(kUntitledName));
  state.currentFilePath.clear();
  // Save As starts beside the workbook, under its name.
  const QFileInfo workbook(workbookPath);
  state.dialogFileName =
      workbook.dir().filePath(workbook.completeBaseName() + QStringLiteral(".csv"));
  state.encoding = TextEncoding::Cp932;
  state.delimiter = u',';
  state.fileStyle = FileStyle();
  window.showFileFormat();
  state.undoCount = 0;
  window.mEdit(0)->setEnabled(false);
  state.aFlag = 1;
  // The edit line and address box show the new A1 even when the cursor was there already.
  emit window.currentCellRefreshRequested();
}

}  // namespace

QString WorkbookDialogFilter() {
  return QStringLiteral(
      "エクセルファイル (*.xls *.xlsx);;"
      "OpenDocument スプレッドシート (*.ods);;"
      "すべてのファイル (*)");
}

QString ImportFailureText(int stage, const QString& reason, const QString& path) {
  QString headline;
  if (stage == 1) {
    headline = QStringLiteral("このファイルは読み込めません");
  } else if (reason == EncryptedReason()) {
    headline = QStringLiteral("パスワードで保護されたブックは読み込めません");
  } else if (reason == DamagedReason()) {
    headline = QStringLiteral("このファイルは壊れているため読み込めません");
  } else {
    headline = QStringLiteral("インポートに失敗しました");
  }
  QString text = headline + kCrLf;
  // The reason line, as the CSV read failures give it: the file, then why.
  if (!reason.isEmpty()) {
    const QString name = QFileInfo(path).fileName();
    text += (name.isEmpty() ? reason : name + QStringLiteral("：") + reason) + kCrLf;
  }
  return text + QStringLiteral("ErrNo=") + QString::number(stage);
}

void ImportWorkbook(MainWindow& window, Form5& form) {
  form.setWindowIcon(window.windowIcon());
  const QString cancelled = QStringLiteral("キャンセルしました");
  // Replacing a changed sheet asks first, like every other command that replaces it.
  if (aFlagCheck(window) == PromptAnswer::Cancel) {
    form.showOutcome(cancelled);
    return;
  }
  FileDialogRequest request;
  request.mode = FileDialogRequest::Mode::Open;
  request.filter = WorkbookDialogFilter();
  request.title = QStringLiteral("xls,xlsxからインポート");
  request.startPath = QFileInfo(window.state().dialogFileName).path();
  const std::optional<QString> chosen = window.prompter().chooseFile(request);
  if (!chosen || chosen->isEmpty()) {
    form.showOutcome(cancelled);
    return;
  }

  std::optional<WaitCursor> wait(std::in_place);
  std::optional<ProgressWindow> progress(std::in_place, window, QStringLiteral("読み込み中..."));
  const auto report = [&progress](qint64 done, qint64 total) {
    if (progress) progress->update(done, total);
  };
  // The whole sheet is read before the grid is touched: a failure leaves the sheet as it was.
  WorkbookReadResult result = ReadWorkbookFile(*chosen, report);
  if (result.ok()) {
    // Several visible sheets: the user picks one; Enter takes the first, already read.
    std::vector<int> visible;
    QStringList names;
    for (std::size_t i = 0; i < result.sheets.size(); ++i) {
      if (!result.sheets[i].visible) continue;
      visible.push_back(static_cast<int>(i));
      names << result.sheets[i].name;
    }
    if (visible.size() > 1) {
      progress.reset();
      wait.reset();
      ChoiceRequest choice;
      choice.title = QStringLiteral("シートの選択");
      choice.prompt = QStringLiteral("読み込むシートを選んでください");
      choice.items = names;
      const std::optional<int> picked = window.prompter().chooseItem(choice);
      if (!picked || *picked < 0 || *picked >= static_cast<int>(visible.size())) {
        form.showOutcome(cancelled);
        return;
      }
      const int sheet = visible[static_cast<std::size_t>(*picked)];
      wait.emplace();
      progress.emplace(window, QStringLiteral("読み込み中..."));
      if (sheet != result.sheet) result = ReadWorkbookFile(*chosen, report, sheet);
    }
  }
  if (!result.ok()) {
    form.showOutcome(ImportFailureText(static_cast<int>(result.stage), result.reason, *chosen));
    return;
  }

  // Refused while the open sheet is still whole.
  if (const SheetCost cost = costInGrid(result.table); !cost.fits()) {
    form.showOutcome(cost.refusalText() + kCrLf + *chosen);
    return;
  }

  GridControl& grid = window.MSFlexGrid1();
  ImportStage stage = ImportStage::CopyCells;
  try {
    HiddenGrid hidden(grid);
    copyIntoGrid(window, result.table, *progress);
    stage = ImportStage::Relabel;
    adoptImportedSheet(window, *chosen);
  } catch (const std::bad_alloc&) {
    // Only running out of memory gets here; what was copied is cleared away.
    try {
      NewSheet(window);
    } catch (const std::bad_alloc&) {
    }
    form.showOutcome(ImportFailureText(static_cast<int>(stage)));
    return;
  }
  form.showOutcome(QStringLiteral("インポート完了しました"));
}

void ShowImportWindow(MainWindow& window) {
  Form5 form(window);
  ImportWorkbook(window, form);
  form.exec();
}

}  // namespace tavlo
