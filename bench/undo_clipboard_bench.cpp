// Measures undo snapshots and the clipboard commands on big sheets, in the started program on
// the offscreen platform (cell editor and Edit menu wired as in the real program):
//   - a sheet snapshot of 392,000 x 13 short Japanese cells, written and restored;
//   - copy, cut and paste of a block of 100,000 x 10 cells, and the undo of the paste;
//   - the same paste into a new sheet that has to grow to hold it.
// Every figure is the best of three runs, in seconds; each run's result is checked.
//
// Usage: undo_clipboard_bench
#include "app/cell_line_edit.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "bench_sheet.h"
#include "commands/clipboard_commands.h"
#include "commands/edit_commands.h"
#include "commands/undo.h"
#include "editing/selection_sum.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The same word list feeds FillBenchSheet and sameCells, so a sheet filled here can be checked
// cell by cell against GeneratedCellText for each row and column.
const char16_t* const kWords[] = {u"東京都", u"大阪",   u"山田",  u"花子",   u"株式会社", u"ｱｲｳ",
                                  u"123",    u"営業部", u"佐藤",  u"北海道", u"あいう",   u"データ",
                                  u"09",     u"確認済", u"〒100", u"a,b"};

// True only if every cell from (1,1) to (rows, cols) matches its generated text; it returns at the
// first mismatch, and row 0 and column 0 are never compared.
bool sameCells(const tavlo::GridControl& grid, int rows, int cols) {
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c)
      if (grid.cells().view(r, c) != tavlo::bench::GeneratedCellText(kWords, r, c)) return false;
  return true;
}

// Puts the cursor at (row, col) and stretches the selection to (rowSel, colSel).
void select(tavlo::GridControl& grid, int row, int col, int rowSel, int colSel) {
  grid.setRow(row);
  grid.setCol(col);
  grid.setRowSel(rowSel);
  grid.setColSel(colSel);
}

// The best of three runs of `run`, each after `prepare`; `check` must hold after each run.
double best(const std::function<void()>& prepare, const std::function<void()>& run,
            const std::function<bool()>& check, bool& ok) {
  // Starting at 1e9 lets the first run's time replace it.
  double fastest = 1e9;
  for (int i = 0; i < 3; ++i) {
    prepare();
    const auto start = Clock::now();
    run();
    fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
    // The check runs outside the timed span; once any check fails, ok stays false and later checks
    // are skipped by the short-circuit.
    ok = ok && check();
  }
  return fastest;
}

}  // namespace

constexpr int kSumCells = 100'000;

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  tavlo::MainWindow window;
  tavlo::AppController controller(window);
  tavlo::bench::StartLikeTheProgram(controller);
  tavlo::GridControl& grid = window.MSFlexGrid1();
  tavlo::DocumentState& state = window.state();
  QClipboard& clipboard = *QGuiApplication::clipboard();
  bool ok = true;

  constexpr int kSheetRows = 392'000, kSheetCols = 13;
  tavlo::bench::FillBenchSheet(window, kWords, kSheetRows, kSheetCols);
  // Each run starts from an undo count of 0, so each writes the first snapshot, and the check
  // expects exactly one.
  const double write =
      best([&] { state.undoCount = 0; }, [&] { tavlo::SaveUndo(window, tavlo::kUndoSheet); },
           [&] { return state.undoCount == 1; }, ok);
  // Size of snapshot slot 0, the file the runs above just wrote.
  const double fileMb = QFileInfo(tavlo::UndoFilePath(state, 0)).size() / 1e6;
  const double restore = best(
      [&] {
        // The count of 1 makes the snapshot from above the one to restore; clearing row 5 and
        // adding 100 rows give the restore something to put back, which the check confirms through
        // sameCells and lastUsedRow.
        state.undoCount = 1;
        grid.cells().setRowCells(5, 1, {});
        grid.setRows(kSheetRows + 100);
      },
      [&] { tavlo::EditMenuClick(window, 0); },
      [&] {
        return state.undoCount == 0 && sameCells(grid, kSheetRows, kSheetCols) &&
               grid.cells().lastUsedRow() == kSheetRows;
      },
      ok);

  constexpr int kBlockRows = 100'000, kBlockCols = 10;
  // The block's Clip text is taken once, outside any timing, as the length the copy is measured
  // against.
  const QString blockText = [&] {
    select(grid, 1, 1, kBlockRows, kBlockCols);
    return grid.Clip();
  }();
  const double copy = best(
      [&] { select(grid, 1, 1, kBlockRows, kBlockCols); }, [&] { tavlo::EditMenuClick(window, 3); },
      [&] { return clipboard.text().size() == blockText.size() + kBlockRows + 1; }, ok);
  const double cut = best(
      [&] {
        // A cut empties the block, so each run refills the whole sheet first.
        tavlo::bench::FillBenchSheet(window, kWords, kSheetRows, kSheetCols);
        state.undoCount = 0;
        select(grid, 1, 1, kBlockRows, kBlockCols);
      },
      [&] { tavlo::EditMenuClick(window, 2); },
      [&] { return grid.cells().view(kBlockRows, kBlockCols).isEmpty() && state.undoCount == 1; },
      ok);
  // The clipboard still holds the cut block, so pasting at (1,1) from a one-cell selection must
  // bring back the full generated sheet.
  const double paste = best(
      [&] {
        state.undoCount = 0;
        select(grid, 1, 1, 1, 1);
      },
      [&] { tavlo::EditMenuClick(window, 4); },
      [&] { return sameCells(grid, kSheetRows, kSheetCols) && state.undoCount == 1; }, ok);
  const double undoPaste = best(
      [&] {
        // Menu item 5 on the block must leave it empty, since the undo's check expects the block's
        // last cell empty again; the paste then refills it, so the timed run undoes only the
        // paste.
        select(grid, 1, 1, kBlockRows, kBlockCols);
        tavlo::EditMenuClick(window, 5);
        state.undoCount = 0;
        select(grid, 1, 1, 1, 1);
        tavlo::EditMenuClick(window, 4);
      },
      [&] { tavlo::EditMenuClick(window, 0); },
      [&] { return grid.cells().view(kBlockRows, kBlockCols).isEmpty(); }, ok);
  // Each run pastes into a fresh sheet; the check pins the size it must grow to.
  const double growPaste =
      best([&] { tavlo::NewSheet(window); }, [&] { tavlo::EditMenuClick(window, 4); },
           [&] { return grid.Rows() == kBlockRows + 2 && grid.Cols() == 27; }, ok);

  // One text pasted over the whole sheet selected, and its undo (a snapshot of every cell).
  auto pasteOverAll = [&] {
    // The undo count is reset so the paste's own snapshot is the only one.
    state.undoCount = 0;
    clipboard.setText(QStringLiteral("x"));
    tavlo::SelectAllCells(window);
    tavlo::EditMenuClick(window, 4);
  };
  const double pasteAll = best(
      [&] { tavlo::bench::FillBenchSheet(window, kWords, kSheetRows, kSheetCols); }, pasteOverAll,
      [&] { return grid.cells().view(kSheetRows, kSheetCols) == u"x" && state.undoCount == 1; },
      ok);
  // Cells outside row 0 and column 0; a grid of 392,001 x 14 would give 392,000 x 13 = 5,096,000.
  const long long allCells = static_cast<long long>(grid.Rows() - 1) * (grid.Cols() - 1);
  const double undoPasteAll = best(
      [&] {
        tavlo::bench::FillBenchSheet(window, kWords, kSheetRows, kSheetCols);
        pasteOverAll();
      },
      [&] { tavlo::EditMenuClick(window, 0); },
      [&] { return sameCells(grid, kSheetRows, kSheetCols) && state.undoCount == 0; }, ok);

  // The sum badge's run: 100,000 numbers in one column.
  tavlo::CellStore run;
  // Rows 1 to 100,000 of column 2 hold the numbers; the extra row lets the selection end at an
  // empty row 100,001.
  run.resize(kSumCells + 2, 3);
  for (int r = 1; r <= kSumCells; ++r)
    run.setText(r, 2, QString::number(r % 1000) + QStringLiteral(".25"));
  const double sum = best([] {}, [&] { tavlo::SumSelection(run, 1, 2, kSumCells + 1, 2); },
                          [&] {
                            // r % 1000 runs through 0..999 a hundred times, each round summing
                            // 499,500, so the total is 49,950,000 + 100,000 x 0.25 = 49,975,000.
                            return tavlo::SumSelection(run, 1, 2, kSumCells + 1, 2).sum ==
                                   100.0 * 499500 + kSumCells * 0.25;
                          },
                          ok);

  std::printf("sheet snapshot of %d x %d (%.1f MB): written %.3f s, restored %.3f s\n", kSheetRows,
              kSheetCols, fileMb, write, restore);
  std::printf("block of %d x %d: copy %.3f s, cut %.3f s, paste %.3f s, undo of the paste %.3f s\n",
              kBlockRows, kBlockCols, copy, cut, paste, undoPaste);
  std::printf("paste of %d x %d into a new sheet that grows: %.3f s\n", kBlockRows, kBlockCols,
              growPaste);
  std::printf("one text pasted over all %lld cells: %.3f s, its undo %.3f s\n", allCells, pasteAll,
              undoPasteAll);
  std::printf("sum of a run of %d cells: %.4f s\n", kSumCells, sum);
  std::printf("results %s\n", ok ? "checked" : "WRONG");
  return ok ? 0 : 1;
}
