// A file whose first line is one field of 10 MB, followed by 20,000 ordinary lines, on the
// whole program (offscreen, window shown at 1280 x 800): the open with and without that field,
// entering the huge cell (edit line loaded and drawn), typing a character into it, one repaint
// of the grid with the cell on screen, and the peak memory. Each figure set comes from a child
// process of its own.
//
// Usage: huge_cell_bench [folder]
#include "app/cell_line_edit.h"
#include "app/main_window.h"
#include "bench_support.h"
#include "csv/csv_commands.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace tavlo::bench;

constexpr qsizetype kFieldBytes = 10 * 1024 * 1024;
constexpr int kOrdinaryLines = 20'000;

struct Figures {
  double sizeMb = 0;
  double open = 0;
  double enter = 0;
  double type = 0;
  double repaint = 0;
  double clicks = 0;
  double leaveEdited = 0;
  double rssBefore = 0;
  double rssPeakOpen = 0;
  double rssPeak = 0;
  bool whole = false;
  qsizetype cellSize = 0;
};

// One line of text with commas and quotes in it: the cell's text.
QByteArray hugeText() {
  QByteArray text;
  text.reserve(kFieldBytes + 64);
  const QByteArray piece = "Lorem ipsum 123, dolor \"sit\" amet. ";
  while (text.size() < kFieldBytes) text += piece;
  return text;
}

// The text as a CSV field: quoted, its quotes doubled.
QByteArray hugeField() {
  QByteArray field = hugeText();
  field.replace("\"", "\"\"");
  return '"' + field + '"';
}

void writeFile(const QString& path, bool withField) {
  QByteArray bytes;
  bytes.reserve(kFieldBytes + kOrdinaryLines * 40);
  bytes += withField ? hugeField() : QByteArray("short");
  bytes += ",b,c\r\n";
  for (int i = 0; i < kOrdinaryLines; ++i)
    bytes += QByteArray::number(i) + ",name" + QByteArray::number(i % 97) + ",x,3.5,end\r\n";
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

Figures Measure(int argc, char** argv, const QString& path, bool withField) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  Figures f;
  tavlo::MainWindow window;
  tavlo::AppController controller(window);
  tavlo::StartupOptions options;
  options.executableDir = QDir::tempPath();
  options.screenWidthTwips = 1280 * 15;
  options.screenHeightTwips = 800 * 15;
  window.resize(1280, 800);
  window.show();
  controller.Startup(options);
  QApplication::processEvents();
  tavlo::GridControl& grid = window.MSFlexGrid1();
  tavlo::CellLineEdit& text1 = window.Text1();
  f.sizeMb = QFileInfo(path).size() / 1e6;
  f.rssBefore = CurrentRssMb();

  auto start = std::chrono::steady_clock::now();
  QString openPath = path;
  tavlo::OpenCsvPath(window, openPath);
  grid.viewport()->repaint();
  QApplication::processEvents();
  f.open = Seconds(start);
  f.rssPeakOpen = PeakRssMb();

  // From the cell below into the first one, as a click or the Up key would.
  grid.setRow(2);
  QApplication::processEvents();
  start = std::chrono::steady_clock::now();
  grid.setRow(1);
  text1.repaint();
  grid.viewport()->repaint();
  f.enter = Seconds(start);

  // Clicks on other cells with the huge one on screen, and back into it.
  auto click = [&grid](int row, int col) {
    const QPoint at = grid.cellRect(row, col).center() - grid.viewport()->pos();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    grid.viewport()->repaint();
  };
  start = std::chrono::steady_clock::now();
  for (const auto& [row, col] : {std::pair{2, 2}, std::pair{1, 2}, std::pair{3, 1}})
    click(row, col);
  f.clicks = Seconds(start) / 3;
  click(1, 1);

  start = std::chrono::steady_clock::now();
  text1.setCursorPosition(0);
  QTest::keyClick(&text1, Qt::Key_Z);
  text1.repaint();
  f.type = Seconds(start);

  start = std::chrono::steady_clock::now();
  grid.viewport()->repaint();
  f.repaint = Seconds(start);

  // Leaving the edited cell: its cell snapshot, the cell events and the repaint.
  start = std::chrono::steady_clock::now();
  click(3, 2);
  f.leaveEdited = Seconds(start);

  const QString cell = grid.TextMatrix(1, 1);
  f.cellSize = cell.size();
  f.whole = !withField || cell == u'z' + QString::fromLatin1(hugeText());
  f.rssPeak = PeakRssMb();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir temporary;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
  QDir().mkpath(folder);
  const QString huge = folder + QStringLiteral("/huge_field.csv");
  const QString plain = folder + QStringLiteral("/no_field.csv");
  writeFile(huge, true);
  writeFile(plain, false);

  const Figures without = RunInChild<Figures>([&] { return Measure(argc, argv, plain, false); });
  const Figures with = RunInChild<Figures>([&] { return Measure(argc, argv, huge, true); });
  std::printf("huge_cell_bench: 10 MB field + %d lines\n", kOrdinaryLines);
  std::printf("  file with the field       %7.1f MB\n", with.sizeMb);
  std::printf("  open without the field    %7.3f s\n", without.open);
  std::printf("  open with the field       %7.3f s   (+%.3f s)\n", with.open,
              with.open - without.open);
  std::printf("  enter the huge cell       %7.3f s\n", with.enter);
  std::printf("  type a key into it        %7.3f s\n", with.type);
  std::printf("  one repaint, cell shown   %7.3f s\n", with.repaint);
  std::printf("  click another cell        %7.3f s (mean of 3, the huge cell on screen)\n",
              with.clicks);
  std::printf("  leave it after typing     %7.3f s (its 10 MB undo snapshot written)\n",
              with.leaveEdited);
  std::printf("  RSS before the open       %7.1f MB\n", with.rssBefore);
  std::printf(
      "  peak RSS up to the open   %7.1f MB: +%.1f MB = %.1f x the file (without the "
      "field +%.1f MB)\n",
      with.rssPeakOpen, with.rssPeakOpen - with.rssBefore,
      (with.rssPeakOpen - with.rssBefore) / with.sizeMb, without.rssPeakOpen - without.rssBefore);
  std::printf("  peak RSS after editing    %7.1f MB: +%.1f MB = %.1f x the file\n", with.rssPeak,
              with.rssPeak - with.rssBefore, (with.rssPeak - with.rssBefore) / with.sizeMb);
  std::printf("  cell text kept whole      %s (%lld characters)\n", with.whole ? "yes" : "NO",
              static_cast<long long>(with.cellSize));
  return with.whole ? 0 : 1;
}
