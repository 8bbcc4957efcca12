// Measures the program's own open and save of big CSV files: ReadCsv into the grid (with the
// header labels and sizes the open sets) and WriteCsv back, on the offscreen platform.
// Files: CP932, 392,000 lines x 13 short Japanese fields (~31 MB); UTF-8, 1,048,576 x 16; the
// same UTF-8 sheet TAB-separated, and TAB-separated in UTF-16 LE with its mark; and the CP932
// file as other programs write it, LF line ends and every field quoted, which the save must
// give back byte for byte as well.
// Each file is measured in a child process of its own so the peak memory is that file's.
//
// Usage: open_save_bench [folder]
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "bench_support.h"
#include "csv/csv_commands.h"
#include "grid/grid_control.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace tavlo::bench;

struct Figures {
  double sizeMb = 0;
  Timing open;
  Timing save;
  double rssBefore = 0;
  double rssAfterOpen = 0;
  double rssPeak = 0;
  int rows = 0;
  int cols = 0;
  bool same = false;
};

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Figures Measure(int argc, char** argv, const QString& path) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  Figures f;
  tavlo::MainWindow window;
  window.state().applicationTitle = QStringLiteral("TavloEditor");
  window.state().defaultCols = 27;
  window.state().defaultRows = 57;
  window.MSFlexGrid1().setFontSize(11);
  tavlo::NewSheet(window);
  QApplication::processEvents();
  f.sizeMb = QFileInfo(path).size() / 1e6;
  f.rssBefore = CurrentRssMb();

  Stopwatch watch;
  QString openPath = path;
  tavlo::OpenCsvPath(window, openPath);
  QApplication::processEvents();
  f.open = Timing::Of(watch);
  f.rssAfterOpen = CurrentRssMb();
  f.rows = window.MSFlexGrid1().Rows();
  f.cols = window.MSFlexGrid1().Cols();

  const QString out = path + QStringLiteral(".out");
  watch = Stopwatch();
  tavlo::WriteCsv(window, out);
  f.save = Timing::Of(watch);
  f.rssPeak = PeakRssMb();
  f.same = readAll(out) == readAll(path);
  QFile::remove(out);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir temporary;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
  QDir().mkpath(folder);
  std::vector<BenchFile> files = StandardBenchFiles(folder);
  const BenchFile utf8 = files.back();
  files.push_back({"UTF-8 TAB", utf8.sheet, tavlo::TextEncoding::Utf8,
                   folder + QStringLiteral("/utf8.tsv"), u'\t'});
  files.push_back({"UTF-16 LE TAB", utf8.sheet, tavlo::TextEncoding::Utf16Le,
                   folder + QStringLiteral("/utf16.txt"), u'\t'});
  if (!WriteBenchFiles(files)) return 1;
  struct Run {
    const char* name;
    QString path;
  };
  std::vector<Run> runs;
  for (const BenchFile& c : files) runs.push_back({c.name, c.path});
  {
    // Every line of the CP932 file quoted field by field and ended by LF (its fields hold no
    // comma or quote).
    QByteArray styled = readAll(files.front().path);
    styled.replace("\r\n", "\"\n\"");
    styled.replace(",", "\",\"");
    styled.prepend('"');
    styled.chop(1);
    const QString path = folder + QStringLiteral("/cp932-lf-quoted.csv");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(styled) != styled.size()) return 1;
    runs.push_back({"CP932 LF, all quoted", path});
  }
  std::printf("%-22s %6s %8s %5s %12s %12s %6s %6s %7s %s\n", "file", "MB", "rows", "cols", "open",
              "save", "RSS0", "added", "peak/MB", "same");
  for (const Run& c : runs) {
    const Figures f = RunInChild<Figures>([&] { return Measure(argc, argv, c.path); });
    std::printf("%-22s %6.1f %8d %5d %5.3f/%6.3f %5.3f/%6.3f %6.1f %6.1f %7.2f %s\n", c.name,
                f.sizeMb, f.rows, f.cols, f.open.wall, f.open.cpu, f.save.wall, f.save.cpu,
                f.rssBefore, f.rssAfterOpen - f.rssBefore, f.rssPeak / f.sizeMb,
                f.same ? "yes" : "NO");
  }
  std::printf(
      "\nWall/processor seconds (processor time of all threads), files in the page cache. open: "
      "OpenCsvPath (read, labels, sizes, cursor home). "
      "save: WriteCsv with the final sync. Resident memory in MB: RSS0 with the empty program "
      "running, added: what the open sheet holds on top of it; peak/MB: peak resident memory of "
      "the whole process divided by the file's size. same: the saved file equals the one "
      "opened.\nEach row read from a file keeps its style beside its cells: 8 bytes per row (8 MB "
      "per million rows), plus 8 bytes per 64 fields for a row that quoted some fields but not "
      "all, plus its bytes for a rare row that its fields cannot give back.\n");
  return 0;
}
