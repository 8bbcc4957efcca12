// Measures search, replace all and sort on a sheet of 392,000 x 13 short Japanese cells, in the
// started program on the offscreen platform, through the dialogs' own buttons:
//   - a find circuit without a hit (every cell tested once);
//   - replace all hitting 100,000 cells, its sheet snapshot included;
//   - each of the four sort orders by one column, its sheet snapshot included;
// and then a find circuit without a hit on the largest sheet, 1,048,576 x 16,384, holding two
// cells.
// Every figure is the best of three runs, in seconds; each run's result is checked.
//
// Usage: search_sort_bench
#include "app/main_window.h"
#include "app/prompter.h"
#include "app/sheet_model.h"
#include "bench_sheet.h"
#include "commands/search_dialog.h"
#include "commands/sort_dialog.h"
#include "commands/undo.h"
#include "core/numbers.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"
#include "search/collation_keys.h"
#include "search/numeric_key.h"
#include "search/sort_order.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char16_t* const kWords[] = {u"東京都", u"大阪",   u"山田",  u"花子",   u"株式会社", u"ｱｲｳ",
                                  u"123",    u"営業部", u"佐藤",  u"北海道", u"あいう",   u"データ",
                                  u"09",     u"確認済", u"〒100", u"Abc",    u"-4.5",     u"ﾃﾞｰﾀ"};

// Wall-clock and processor seconds of the fastest of three runs; on a busy machine the
// processor time shows what the run itself costs.
struct Timing {
  double wall = 1e9;
  double cpu = 1e9;
};

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Timing best(const std::function<void()>& prepare, const std::function<void()>& run,
            const std::function<bool()>& check, bool& ok) {
  Timing fastest;
  for (int i = 0; i < 3; ++i) {
    prepare();
    const auto start = Clock::now();
    const double cpuStart = cpuSeconds();
    run();
    fastest.cpu = std::min(fastest.cpu, cpuSeconds() - cpuStart);
    fastest.wall =
        std::min(fastest.wall, std::chrono::duration<double>(Clock::now() - start).count());
    ok = ok && check();
  }
  return fastest;
}

// The key column is in the order of the sort code: numbers, then words, then blanks in the
// numeric orders; texts in collation order, then blanks, in the text orders.
bool inOrder(const tavlo::GridControl& grid, int col, int rows, int code) {
  const bool descending = code == 4 || code == 6;
  const tavlo::CellStore& cells = grid.cells();
  auto rank = [&](QStringView text) {
    if (text.isEmpty()) return 2;
    return code <= 4 && !tavlo::NumericSortKey(text) ? 1 : 0;
  };
  for (int r = 2; r <= rows; ++r) {
    const QStringView a = cells.view(r - 1, col);
    const QStringView b = cells.view(r, col);
    if (rank(a) != rank(b)) {
      if (rank(a) > rank(b)) return false;
      continue;
    }
    if (rank(a) != 0) continue;
    int order;
    if (code <= 4) {
      const double x = *tavlo::NumericSortKey(a), y = *tavlo::NumericSortKey(b);
      order = x < y ? -1 : (x > y ? 1 : 0);
    } else {
      tavlo::CollationKeys keys;
      keys.add(a);
      keys.add(b);
      order = keys.compare(0, 1);
    }
    if (descending ? order < 0 : order > 0) return false;
  }
  return true;
}

// Answers every message box at once and counts them: the benchmark must not wait on a window.
class CountingPrompter : public tavlo::Prompter {
 public:
  int messages = 0;
  tavlo::PromptAnswer message(const tavlo::MessageRequest&) override {
    ++messages;
    return tavlo::PromptAnswer::Ok;
  }
  std::optional<QString> input(const tavlo::InputRequest&) override { return std::nullopt; }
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
  auto prompter = std::make_unique<CountingPrompter>();
  CountingPrompter& answered = *prompter;
  window.setPrompter(std::move(prompter));
  tavlo::AppController controller(window);
  tavlo::bench::StartLikeTheProgram(controller);
  tavlo::GridControl& grid = window.MSFlexGrid1();
  tavlo::DocumentState& state = window.state();
  bool ok = true;

  constexpr int kRows = 392'000, kCols = 13, kHits = 100'000;
  tavlo::bench::FillBenchSheet(window, kWords, kRows, kCols);

  const Timing snapshot =
      best([&] { state.undoCount = 0; }, [&] { tavlo::SaveUndo(window, tavlo::kUndoSheet); },
           [&] { return state.undoCount == 1; }, ok);

  const Timing find = best(
      [&] {
        grid.setRow(1);
        grid.setCol(1);
      },
      [&] {
        tavlo::SearchDialog dialog(window);
        dialog.Text1().setText(QStringLiteral("見当たらない"));
        dialog.Command1Click(0);
      },
      [&] { return grid.Row() == 1 && grid.Col() == 1 && answered.messages > 0; }, ok);

  // Every third row of column 5 holds the search text, in half-width kana, 100,000 times.
  const Timing replaceAll = best(
      [&] {
        grid.setRow(1);
        grid.setCol(1);
        for (int i = 0; i < kHits; ++i) grid.cells().setText(1 + i * 3, 5, u"xｶﾞｷﾞx");
        state.cellTextBefore = grid.TextMatrix(1, 1);
        state.undoCount = 0;
      },
      [&] {
        tavlo::SearchDialog dialog(window);
        dialog.setReplaceMode(true);
        dialog.Text1().setText(QStringLiteral("がぎ"));
        dialog.Text2().setText(QStringLiteral("Z"));
        dialog.Command1Click(2);
      },
      [&] {
        for (int i = 0; i < kHits; ++i)
          if (grid.cells().view(1 + i * 3, 5) != u"xZx") return false;
        if (state.undoCount != 1 || grid.Row() != 1 + (kHits - 1) * 3)
          std::printf("replace all: snapshots %d, cursor row %d\n", state.undoCount, grid.Row());
        return state.undoCount == 1 && grid.Row() == 1 + (kHits - 1) * 3;
      },
      ok);

  Timing sort[4];
  for (int option = 0; option < 4; ++option) {
    const int code = 3 + option;
    sort[option] = best(
        [&] {
          // Sorted by another column first, so that no run starts from its own order.
          grid.setRow(1);
          grid.setCol(3 + option % 2);
          grid.setRowSel(kRows);
          grid.setSort(tavlo::kSortCodeTextAscending);
          state.cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
          state.undoCount = 0;
          grid.setRow(1);
          grid.setCol(7);
        },
        [&] {
          tavlo::SortDialog dialog(window);
          dialog.Check1().setChecked(false);
          dialog.Option1(option).setChecked(true);
          dialog.Option1Click(option);
          dialog.Command1Click(0);
        },
        [&] {
          const bool sorted = inOrder(grid, 7, kRows, code);
          if (!sorted || state.undoCount != 1)
            std::printf("sort %d: in order %d, snapshots %d\n", code, sorted, state.undoCount);
          return sorted && state.undoCount == 1;
        },
        ok);
  }

  // The largest sheet, holding two cells: the walk passes over everything else.
  grid.Clear();
  grid.setRows(1'048'577);
  grid.setCols(16'385);
  grid.cells().setText(5, 3, u"ひとつめ");
  grid.cells().setText(1'048'576, 16'384, u"ふたつめ");
  const int messagesBefore = answered.messages;
  const Timing sparseFind = best(
      [&] {
        grid.setRow(5);
        grid.setCol(3);
      },
      [&] {
        tavlo::SearchDialog dialog(window);
        dialog.Text1().setText(QStringLiteral("見当たらない"));
        dialog.Command1Click(0);
      },
      [&] { return grid.Row() == 5 && grid.Col() == 3 && answered.messages > messagesBefore; }, ok);

  std::printf("sheet of %d x %d; seconds as wall clock / processor time, best of three\n", kRows,
              kCols);
  std::printf("sheet snapshot alone: %.3f / %.3f s\n", snapshot.wall, snapshot.cpu);
  std::printf("find circuit without a hit: %.3f / %.3f s\n", find.wall, find.cpu);
  std::printf("replace all hitting %d cells (snapshot included): %.3f / %.3f s\n", kHits,
              replaceAll.wall, replaceAll.cpu);
  const char* names[] = {"numeric ascending", "numeric descending", "text ascending",
                         "text descending"};
  for (int i = 0; i < 4; ++i)
    std::printf("sort, %s (snapshot included): %.3f / %.3f s\n", names[i], sort[i].wall,
                sort[i].cpu);
  std::printf(
      "find circuit without a hit, 1048576 x 16384 sheet holding two cells: %.3f / %.3f s\n",
      sparseFind.wall, sparseFind.cpu);
  std::printf("results %s\n", ok ? "checked" : "WRONG");
  return ok ? 0 : 1;
}
