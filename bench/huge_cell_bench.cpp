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
  double click = 0;
  double rssBefore = 0;
  double rssPeak = 0;
  bool whole = false;
};

// Quoted, with commas, quotes and line breaks inside, as a pasted document would be.
QByteArray hugeField() {
  QByteArray field;
  field.reserve(kFieldBytes + 16);
  field += '"';
  const QByteArray piece = "Lorem ipsum 123, dolor \"sit\" amet\r\n";
  while (field.size() < kFieldBytes) field += piece;
  field += '"';
  return field;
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

  // From the cell below into the first one, as a click or the Up key would.
  grid.setRow(2);
  QApplication::processEvents();
  start = std::chrono::steady_clock::now();
  grid.setRow(1);
  text1.repaint();
  grid.viewport()->repaint();
  f.enter = Seconds(start);

  start = std::chrono::steady_clock::now();
  text1.setCursorPosition(0);
  QTest::keyClick(&text1, Qt::Key_Z);
  text1.repaint();
  f.type = Seconds(start);

  start = std::chrono::steady_clock::now();
  grid.viewport()->repaint();
  f.repaint = Seconds(start);

  // A click on another cell with the huge one on screen: the cell snapshot of the edited
  // cell, the cell events and the repaint.
  start = std::chrono::steady_clock::now();
  const QPoint at = grid.cellRect(3, 2).center() - grid.viewport()->pos();
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
  grid.viewport()->repaint();
  f.click = Seconds(start);

  const QString cell = grid.TextMatrix(1, 1);
  f.whole = !withField || (cell.size() > kFieldBytes - 64 && cell.startsWith(u'Z'));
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
  std::printf("  click another cell        %7.3f s\n", with.click);
  std::printf(
      "  peak RSS                  %7.1f MB (%.1f MB before the open; without the "
      "field %.1f MB)\n",
      with.rssPeak, with.rssBefore, without.rssPeak);
  std::printf("  growth over the idle program %.1f MB = %.1f x the file\n",
              with.rssPeak - with.rssBefore, (with.rssPeak - with.rssBefore) / with.sizeMb);
  std::printf("  cell text kept whole      %s\n", with.whole ? "yes" : "NO");
  return with.whole ? 0 : 1;
}
