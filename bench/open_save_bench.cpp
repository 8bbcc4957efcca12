// Measures the program's own open and save of big CSV files: ReadCsv into the grid (with the
// header labels and sizes the open sets) and WriteCsv back, on the offscreen platform.
// Files: CP932, 392,000 lines x 13 short Japanese fields (~31 MB); UTF-8, 1,000,000 x 10.
// Each file is measured in a child process of its own so the peak memory is that file's.
//
// Usage: open_save_bench [folder]
#include "app/grid_control.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "bench_support.h"
#include "csv/csv_commands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace tavlo::bench;

struct Figures {
  double sizeMb = 0;
  double open = 0;
  double save = 0;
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

  auto start = std::chrono::steady_clock::now();
  QString openPath = path;
  tavlo::OpenCsvPath(window, openPath);
  QApplication::processEvents();
  f.open = Seconds(start);
  f.rssAfterOpen = CurrentRssMb();
  f.rows = window.MSFlexGrid1().Rows();
  f.cols = window.MSFlexGrid1().Cols();

  const QString out = path + QStringLiteral(".out");
  start = std::chrono::steady_clock::now();
  tavlo::WriteCsv(window, out);
  f.save = Seconds(start);
  f.rssPeak = PeakRssMb();
  f.same = readAll(out) == readAll(path);
  QFile::remove(out);
  return f;
}

Figures MeasureInChild(int argc, char** argv, const QString& path) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const Figures f = Measure(argc, argv, path);
    const ssize_t written = write(fds[1], &f, sizeof f);
    _exit(written == sizeof f ? 0 : 1);
  }
  close(fds[1]);
  Figures f;
  const ssize_t got = child > 0 ? read(fds[0], &f, sizeof f) : -1;
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return got == sizeof f ? f : Figures{};
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir temporary;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
  QDir().mkpath(folder);
  struct Case {
    const char* name;
    GeneratedSheet sheet;
    tavlo::TextEncoding encoding;
    QString file;
  };
  const Case cases[] = {
      {"CP932 392,000 x 13",
       GeneratedSheet(
           Words({u"東京都", u"大阪", u"山田", u"花子", u"株式会社", u"ｱｲｳ", u"123", u"営業部",
                  u"佐藤", u"北海道", u"あいう", u"データ", u"09", u"確認済", u"〒100", u"第2"}),
           392'000, 13),
       tavlo::TextEncoding::Cp932, folder + QStringLiteral("/cp932.csv")},
      {"UTF-8 1,000,000 x 10",
       GeneratedSheet(Words({u"12345", u"東京", u"abc", u"テスト", u"42", u"x", u"3.14", u"名前",
                             u"2024", u"ok", u"Ünï", u"-7", u"大阪府", u"営業"}),
                      1'000'000, 10),
       tavlo::TextEncoding::Utf8, folder + QStringLiteral("/utf8.csv")},
  };
  for (const Case& c : cases) {
    tavlo::CsvWriteOptions options;
    options.sync = false;
    if (!tavlo::WriteCsvFile(c.file, c.sheet, c.sheet.rows(), c.sheet.cols(), c.encoding, options)
             .ok()) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(c.file));
      return 1;
    }
  }
  std::printf("%-22s %6s %8s %6s %6s %8s %8s %8s %6s %s\n", "file", "MB", "rows", "cols", "open",
              "save", "RSS0", "added", "peak/MB", "same");
  for (const Case& c : cases) {
    const Figures f = MeasureInChild(argc, argv, c.file);
    std::printf("%-22s %6.1f %8d %6d %6.3f %8.3f %8.1f %8.1f %6.2f %s\n", c.name, f.sizeMb, f.rows,
                f.cols, f.open, f.save, f.rssBefore, f.rssAfterOpen - f.rssBefore,
                f.rssPeak / f.sizeMb, f.same ? "yes" : "NO");
  }
  std::printf(
      "\nSeconds, files in the page cache. open: OpenCsvPath (read, labels, sizes, cursor home). "
      "save: WriteCsv with the final sync. Resident memory in MB: RSS0 with the empty program "
      "running, added: what the open sheet holds on top of it; peak/MB: peak resident memory of "
      "the whole process divided by the file's size. same: the saved file equals the one "
      "opened.\n");
  return 0;
}
