// Measures the Sheet menu's row and column commands on a sheet of 392,000 x 13 short Japanese
// cells, in the started program on the offscreen platform, each with its sheet snapshot:
//   - inserting and deleting one row near the top, where every row below it moves;
//   - inserting and deleting one column at B, where every cell right of it moves;
//   - the snapshot alone, for comparison;
//   - the height of every row set at once (a whole-sheet selection).
// Every figure is the best of three runs, in seconds; each run's result is checked.
//
// Usage: rows_cols_bench
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "bench_sheet.h"
#include "commands/row_col_size.h"
#include "commands/sheet_operations.h"
#include "commands/undo.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char16_t* const kWords[] = {u"東京都", u"大阪",   u"山田",  u"花子",   u"株式会社", u"ｱｲｳ",
                                  u"123",    u"営業部", u"佐藤",  u"北海道", u"あいう",   u"データ",
                                  u"09",     u"確認済", u"〒100", u"第2"};

void select(tavlo::GridControl& grid, int row, int col, int rowSel, int colSel) {
  grid.setRow(row);
  grid.setCol(col);
  grid.setRowSel(rowSel);
  grid.setColSel(colSel);
}

// Row r's cells as the sheet was filled, `shift` columns to the right from column `from` on.
bool rowIs(const tavlo::GridControl& grid, int r, int sourceRow, int from = 99, int shift = 0) {
  for (int c = 1; c <= 13; ++c) {
    const int at = c >= from ? c + shift : c;
    if (grid.cells().view(r, at) != tavlo::bench::GeneratedCellText(kWords, sourceRow, c))
      return false;
  }
  return true;
}

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Wall-clock and processor time of the fastest of three runs: on a busy machine the processor
// time shows what the command itself costs.
struct Timing {
  double wall = 1e9;
  double cpu = 1e9;
};

Timing best(const std::function<void()>& prepare, const std::function<void()>& run,
            const std::function<bool()>& check, bool& ok) {
  Timing fastest;
  for (int i = 0; i < 3; ++i) {
    prepare();
    const auto start = Clock::now();
    const double cpuStart = cpuSeconds();
    run();
    fastest.wall =
        std::min(fastest.wall, std::chrono::duration<double>(Clock::now() - start).count());
    fastest.cpu = std::min(fastest.cpu, cpuSeconds() - cpuStart);
    const bool good = check();
    if (!good) std::fprintf(stderr, "check failed\n");
    ok = ok && good;
  }
  return fastest;
}

// Answers every input box with a fixed text.
class FixedAnswer : public tavlo::Prompter {
 public:
  tavlo::PromptAnswer message(const tavlo::MessageRequest&) override {
    return tavlo::PromptAnswer::Ok;
  }
  std::optional<QString> input(const tavlo::InputRequest&) override {
    return QStringLiteral("300");
  }
  std::optional<QString> chooseFile(const tavlo::FileDialogRequest&) override {
    return std::nullopt;
  }
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  tavlo::MainWindow window;
  tavlo::AppController controller(window);
  tavlo::bench::StartLikeTheProgram(controller);
  window.setPrompter(std::make_unique<FixedAnswer>());
  tavlo::GridControl& grid = window.MSFlexGrid1();
  tavlo::DocumentState& state = window.state();
  bool ok = true;

  constexpr int kRows = 392'000, kCols = 13;
  tavlo::bench::FillBenchSheet(window, kWords, kRows, kCols);
  const int rows = grid.Rows(), cols = grid.Cols();

  const Timing snapshot =
      best([&] { state.undoCount = 0; }, [&] { tavlo::SaveUndo(window, tavlo::kUndoSheet); },
           [&] { return state.undoCount == 1; }, ok);
  const Timing insertRow = best(
      [&] {
        state.undoCount = 0;
        if (grid.Rows() > rows) grid.removeRows(10, grid.Rows() - rows);
        select(grid, 10, 1, 10, 1);
      },
      [&] { tavlo::SheetOperation(window, tavlo::kInsertRows); },
      [&] {
        return grid.Rows() == rows + 1 && state.undoCount == 1 && rowIs(grid, 11, 10) &&
               rowIs(grid, kRows + 1, kRows) && grid.cells().rowLength(10) == 0;
      },
      ok);
  const Timing deleteRow = best(
      [&] {
        state.undoCount = 0;
        if (grid.cells().rowLength(10) != 0) grid.insertRows(10, 1, 275);
        select(grid, 10, 1, 10, 1);
      },
      [&] { tavlo::SheetOperation(window, tavlo::kDeleteRows); },
      [&] { return state.undoCount == 1 && rowIs(grid, 10, 10) && rowIs(grid, kRows, kRows); }, ok);
  const Timing insertCol = best(
      [&] {
        state.undoCount = 0;
        if (grid.Cols() > cols) grid.removeCols(2, grid.Cols() - cols);
        select(grid, 1, 2, 1, 2);
      },
      [&] { tavlo::SheetOperation(window, tavlo::kInsertCols); },
      [&] {
        return grid.Cols() == cols + 1 && state.undoCount == 1 && rowIs(grid, 1, 1, 2, 1) &&
               rowIs(grid, kRows, kRows, 2, 1);
      },
      ok);
  const Timing deleteCol = best(
      [&] {
        state.undoCount = 0;
        if (grid.Cols() == cols) grid.insertCols(2, 1, 1100);
        select(grid, 1, 2, 1, 2);
      },
      [&] { tavlo::SheetOperation(window, tavlo::kDeleteCols); },
      [&] {
        return grid.Cols() == cols && state.undoCount == 1 && rowIs(grid, 1, 1) &&
               rowIs(grid, kRows, kRows);
      },
      ok);
  const Timing heights = best(
      [&] {
        state.undoCount = 0;
        select(grid, 1, 1, grid.Rows() - 1, 1);
      },
      [&] { tavlo::ColRowClick(window, tavlo::kRowHeightItem); },
      [&] { return grid.RowHeight(kRows) == 300 && state.undoCount == 1; }, ok);

  std::printf(
      "sheet of %d x %d, each command with its sheet snapshot; seconds of wall clock "
      "(processor):\n",
      kRows, kCols);
  const auto line = [](const char* what, const Timing& t) {
    std::printf("  %-28s %.3f (%.3f)\n", what, t.wall, t.cpu);
  };
  line("sheet snapshot alone", snapshot);
  line("insert one row", insertRow);
  line("delete one row", deleteRow);
  line("insert one column", insertCol);
  line("delete one column", deleteCol);
  line("height of every row", heights);
  std::printf("results %s\n", ok ? "checked" : "WRONG");
  return ok ? 0 : 1;
}
