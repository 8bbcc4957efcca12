// What keeping the recovery record costs on sheets of 392,000 x 13 and 1,048,576 x 16 short
// Japanese cells, in the started program on the offscreen platform. After each of a few
// one-cell edits the keeper writes a whole record:
//   - the window's share per change: the fork that hands the cells to the writing child;
//   - the child's time to write and sync the record, and its size (bytes written per change);
//   - for comparison, the same record written on the window's thread (what the window would
//     wait without the child).
// Figures are medians of five edits, in milliseconds; every record is read back and checked.
//
// Usage: recovery_bench [rows cols]...
#include "app/main_window.h"
#include "bench_sheet.h"
#include "core/recovery_record.h"
#include "csv/recovery_keeper.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char16_t* const kWords[] = {u"東京都", u"大阪",   u"山田",  u"花子",   u"株式会社", u"ｱｲｳ",
                                  u"123",    u"営業部", u"佐藤",  u"北海道", u"あいう",   u"データ",
                                  u"09",     u"確認済", u"〒100", u"第2"};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool Measure(int rows, int cols) {
  tavlo::MainWindow window;
  tavlo::AppController controller(window);
  tavlo::bench::StartLikeTheProgram(controller);
  tavlo::bench::FillBenchSheet(window, kWords, rows, cols);
  tavlo::GridControl& grid = window.MSFlexGrid1();
  window.state().aFlag = 1;
  tavlo::RecoveryKeeper keeper(window, window.state().dataFolder);
  if (!keeper.ok()) return false;

  constexpr int kEdits = 5;
  std::vector<double> pause, childWrite, onThread;
  qint64 bytes = 0;
  bool ok = true;
  for (int i = 0; i < kEdits; ++i) {
    grid.setTextMatrix(1 + i, 1, QStringLiteral("変更%1").arg(i));
    QElapsedTimer wall;
    wall.start();
    keeper.check();
    pause.push_back(static_cast<double>(keeper.lastWrite().pauseNs) / 1e6);
    ok = ok && keeper.lastWrite().forked && keeper.finishWrite();
    childWrite.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
    bytes = keeper.lastWrite().recordBytes;
  }
  const tavlo::RecoveryReadResult read = tavlo::ReadRecoveryFile(keeper.recordPath());
  ok = ok && read.ok() && read.cells.view(kEdits, 1) == QStringLiteral("変更%1").arg(kEdits - 1) &&
       read.cells.view(rows, cols) == tavlo::bench::GeneratedCellText(kWords, rows, cols);

  keeper.setForking(false);
  for (int i = 0; i < 3; ++i) {
    grid.setTextMatrix(1 + i, 2, QStringLiteral("同期%1").arg(i));
    keeper.check();
    onThread.push_back(static_cast<double>(keeper.lastWrite().pauseNs) / 1e6);
  }
  keeper.forget();

  std::printf(
      "%9d x %2d: record %7.1f MB per change; window's share (fork) %7.2f ms; "
      "child writes and syncs in %7.1f ms; written on the window's thread instead "
      "%7.1f ms%s\n",
      rows, cols, static_cast<double>(bytes) / 1e6, Median(pause), Median(childWrite),
      Median(onThread), ok ? "" : "  [CHECK FAILED]");
  std::fflush(stdout);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  std::vector<std::pair<int, int>> sizes;
  for (int i = 1; i + 1 < argc; i += 2)
    sizes.emplace_back(std::atoi(argv[i]), std::atoi(argv[i + 1]));
  if (sizes.empty()) sizes = {{392'000, 13}, {1'048'576, 16}};
  bool ok = true;
  for (const auto& [rows, cols] : sizes) ok = Measure(rows, cols) && ok;
  return ok ? 0 : 1;
}
