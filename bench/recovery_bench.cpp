// What keeping the recovery record costs on sheets of 392,000 x 13 and 1,048,576 x 16 short
// Japanese cells, and on a sparse sheet of 1,048,576 x 16,384 (a text in column A of every
// row, and in the last column of every 1,024th), in the started program on the offscreen
// platform. After each of a few one-cell edits the keeper writes a whole record:
//   - the window's share per change: the fork that hands the cells to the writing child;
//   - the child's time to write and sync the record, and its size (bytes written per change);
//   - for comparison, the same record written on the window's thread (what the window would
//     wait without the child);
//   - reading the record back as the next start does, in a process of its own: its time and
//     that process's peak resident memory (the budget: 1.5 GB, as for opening a CSV file).
// Figures are medians of five edits, in milliseconds; every record is read back and checked.
//
// Usage: recovery_bench [rows cols]...   (no sizes: the three sheets above)
//        recovery_bench --read <record>  (the read-back alone: prints its figures)
#include "app/main_window.h"
#include "bench_sheet.h"
#include "core/recovery_record.h"
#include "csv/recovery_keeper.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"

#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

const char16_t* const kWords[] = {u"東京都", u"大阪",   u"山田",  u"花子",   u"株式会社", u"ｱｲｳ",
                                  u"123",    u"営業部", u"佐藤",  u"北海道", u"あいう",   u"データ",
                                  u"09",     u"確認済", u"〒100", u"第2"};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

constexpr int kSparseRows = 1'048'576;
constexpr int kSparseCols = 16'384;
constexpr int kSparseEvery = 1024;

// Column A of every row, and the last column of every kSparseEvery-th row.
void FillSparseSheet(tavlo::MainWindow& window) {
  tavlo::GridControl& grid = window.MSFlexGrid1();
  grid.setRows(kSparseRows + 2);
  grid.setCols(kSparseCols + 2);
  tavlo::CellStore& cells = grid.cells();
  for (int row = 1; row <= kSparseRows; ++row) {
    cells.setText(row, 1, tavlo::bench::GeneratedCellText(kWords, row, 1));
    if (row % kSparseEvery == 0)
      cells.setText(row, kSparseCols, tavlo::bench::GeneratedCellText(kWords, row, kSparseCols));
  }
  tavlo::LabelHeaders(window, 0);
  tavlo::GoHome(window);
  grid.setVisible(true);
}

// The read-back of a record in a process of its own: "<ms> <peak MB> <ok>".
int ReadBack(const QString& record) {
  QElapsedTimer clock;
  clock.start();
  const tavlo::RecoveryReadResult read = tavlo::ReadRecoveryFile(record);
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  std::printf("%.1f %.0f %d\n", ms, tavlo::bench::PeakRssMb(), read.ok() ? 1 : 0);
  return 0;
}

struct ReadFigures {
  double ms = 0;
  double peakMb = 0;
  bool ok = false;
};

ReadFigures MeasureReadBack(const QString& record) {
  QProcess process;
  process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), record});
  process.waitForFinished(-1);
  const QList<QByteArray> parts = process.readAllStandardOutput().trimmed().split(' ');
  if (parts.size() != 3) return {};
  return {parts[0].toDouble(), parts[1].toDouble(), parts[2] == "1"};
}

bool Measure(int rows, int cols, bool sparse) {
  tavlo::MainWindow window;
  tavlo::AppController controller(window);
  tavlo::bench::StartLikeTheProgram(controller);
  if (sparse)
    FillSparseSheet(window);
  else
    tavlo::bench::FillBenchSheet(window, kWords, rows, cols);
  tavlo::GridControl& grid = window.MSFlexGrid1();
  window.state().changed();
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
  {
    const tavlo::RecoveryReadResult read = tavlo::ReadRecoveryFile(keeper.recordPath());
    ok = ok && read.ok() &&
         read.cells.view(kEdits, 1) == QStringLiteral("変更%1").arg(kEdits - 1) &&
         read.cells.view(rows, cols) == tavlo::bench::GeneratedCellText(kWords, rows, cols);
  }
  const ReadFigures readBack = MeasureReadBack(keeper.recordPath());
  ok = ok && readBack.ok;

  keeper.setForking(false);
  for (int i = 0; i < 3; ++i) {
    grid.setTextMatrix(1 + i, 2, QStringLiteral("同期%1").arg(i));
    keeper.check();
    onThread.push_back(static_cast<double>(keeper.lastWrite().pauseNs) / 1e6);
  }
  keeper.forget();

  std::printf(
      "%9d x %5d%s: record %7.1f MB per change; window's share (fork) %7.2f ms; "
      "child writes and syncs in %7.1f ms; written on the window's thread instead "
      "%7.1f ms; read back in %7.1f ms, peak %5.0f MB (%s)%s\n",
      rows, cols, sparse ? " sparse" : "", static_cast<double>(bytes) / 1e6, Median(pause),
      Median(childWrite), Median(onThread), readBack.ms, readBack.peakMb,
      readBack.peakMb <= 1536 ? "in budget" : "OVER", ok ? "" : "  [CHECK FAILED]");
  std::fflush(stdout);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--read")
    return ReadBack(QString::fromLocal8Bit(argv[2]));
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  std::vector<std::pair<int, int>> sizes;
  for (int i = 1; i + 1 < argc; i += 2)
    sizes.emplace_back(std::atoi(argv[i]), std::atoi(argv[i + 1]));
  const bool all = sizes.empty();
  if (all) sizes = {{392'000, 13}, {1'048'576, 16}};
  bool ok = true;
  for (const auto& [rows, cols] : sizes) ok = Measure(rows, cols, false) && ok;
  if (all) ok = Measure(kSparseRows, kSparseCols, true) && ok;
  return ok ? 0 : 1;
}
