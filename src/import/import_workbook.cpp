#include "import/import_workbook.h"

#include "app/long_operation.h"
#include "app/main_window.h"
#include "app/progress_window.h"
#include "app/sheet_model.h"
#include "core/cell_store.h"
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
#include <vector>

namespace tavlo {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Gives the grid the read cells, sized by the rule of a read file: at least the default size,
// else one empty row and column beyond the data.
void putIntoGrid(MainWindow& window, SheetCells& cells) {
  const DocumentState& state = window.state();
  const int rows = cells.rows();
  const int cols = cells.cols();
  CellStore store = cells.takeStore();
  store.resize(std::max(state.defaultRows, rows + 2), std::max(state.defaultCols, cols + 2));
  window.MSFlexGrid1().adoptCells(std::move(store));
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
  request.startPath = QFileInfo(window.state().dialogFileName()).path();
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
  // The sheets are listed first, without their cells, so that only the one the user takes is
  // read, and read once, straight into a cell store of its own, refused as soon as it would
  // cost more than the sheet may. The whole sheet is read before the grid is touched: a failure
  // leaves the sheet as it was.
  std::optional<WorkbookFile> file(std::in_place, *chosen);
  WorkbookReadResult result = file->listSheets();
  if (result.ok()) {
    // Several visible sheets: the user picks one; Enter takes the first.
    int sheet = -1;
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
      sheet = visible[static_cast<std::size_t>(*picked)];
      wait.emplace();
      progress.emplace(window, QStringLiteral("読み込み中..."));
    }
    result = file->read(sheet, report);
  }
  file.reset();
  if (!result.refusal.isEmpty()) {
    form.showOutcome(result.refusal + kCrLf + *chosen);
    return;
  }
  if (!result.ok()) {
    form.showOutcome(ImportFailureText(static_cast<int>(result.stage), result.reason, *chosen));
    return;
  }

  GridControl& grid = window.MSFlexGrid1();
  ImportStage stage = ImportStage::CopyCells;
  try {
    HiddenGrid hidden(grid);
    putIntoGrid(window, result.table);
    stage = ImportStage::Relabel;
    AdoptSheet(window, Document::Imported(*chosen));
  } catch (const std::bad_alloc&) {
    // Only running out of memory gets here; what was put in is cleared away.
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
