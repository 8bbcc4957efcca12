// Time and peak memory of inputs that would grow to gigabytes in the grid: the small workbooks
// of tests/data/blow_up (a cell in column XFD on many rows, one long shared text shown by many
// cells) imported by the real command, and CSV files whose every line puts one field far to
// the right, opened by the real command. Each case runs in a child process of its own, so its
// peak is its own. Budget: every case imports or is refused within 10 s and 1.5 GB.
//
// Usage: blow_up_bench [csv lines ...]   (default 4,000 and 12,000 lines of 16,384 fields)
#include "app/main_window.h"
#include "app/prompter.h"
#include "app/sheet_model.h"
#include "bench_support.h"
#include "csv/csv_commands.h"
#include "grid/grid_control.h"
#include "import/form5.h"
#include "import/import_workbook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavlo::bench;

class FixedPrompter : public tavlo::Prompter {
 public:
  explicit FixedPrompter(QString path, char* said) : path_(std::move(path)), said_(said) {}
  tavlo::PromptAnswer message(const tavlo::MessageRequest& request) override {
    keep(request.text);
    return tavlo::PromptAnswer::Ok;
  }
  std::optional<QString> input(const tavlo::InputRequest&) override { return std::nullopt; }
  std::optional<QString> chooseFile(const tavlo::FileDialogRequest&) override { return path_; }
  void keep(const QString& text) {
    const QByteArray line = text.split(u'\r').first().toUtf8().left(kSaid - 1);
    std::memcpy(said_, line.constData(), static_cast<std::size_t>(line.size()));
    said_[line.size()] = '\0';
  }
  static constexpr int kSaid = 96;

 private:
  QString path_;
  char* said_;
};

struct Figures {
  double seconds = 0;
  double cpuSeconds = 0;  // all threads: the work apart from waiting on a busy machine
  double peakMb = 0;
  int rows = 0;
  int cols = 0;
  char said[FixedPrompter::kSaid] = {};
};

// The command on a fresh default sheet; what it said first is kept.
template <typename Command>
Figures measure(const QString& path, Command command) {
  return RunInChild<Figures>([&] {
    Figures figures;
    tavlo::MainWindow window;
    window.state().applicationTitle = QStringLiteral("TavloEditor");
    window.state().defaultCols = 27;
    window.state().defaultRows = 57;
    window.MSFlexGrid1().setFontSize(11);
    tavlo::NewSheet(window);
    auto prompter = std::make_unique<FixedPrompter>(path, figures.said);
    FixedPrompter& said = *prompter;
    window.setPrompter(std::move(prompter));
    QApplication::processEvents();
    const Stopwatch watch;
    command(window, said);
    figures.seconds = watch.wall();
    figures.cpuSeconds = watch.cpu();
    figures.peakMb = PeakRssMb();
    figures.rows = window.MSFlexGrid1().Rows();
    figures.cols = window.MSFlexGrid1().Cols();
    return figures;
  });
}

void report(const char* name, const Figures& f) {
  const bool within = f.seconds <= 10 && f.peakMb <= 1536;
  std::printf("%-30s %6.2f s (processor %5.2f s)  peak %5.0f MB  grid %7d x %5d  %-9s %s\n", name,
              f.seconds, f.cpuSeconds, f.peakMb, f.rows, f.cols, within ? "in budget" : "OVER",
              f.said);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const QString data = QStringLiteral(TAVLO_BENCH_DATA "/blow_up");
  for (const QString& name : QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QDir folder(data + u'/' + name);
    const QString book = folder.filePath(folder.entryList({QStringLiteral("book.*")}).value(0));
    const Figures f = measure(book, [](tavlo::MainWindow& window, FixedPrompter& said) {
      tavlo::Form5 form(window);
      tavlo::ImportWorkbook(window, form);
      said.keep(form.Label1().text());
    });
    report(qPrintable(name), f);
  }

  std::vector<int> lineCounts;
  for (int i = 1; i < argc; ++i) lineCounts.push_back(std::atoi(argv[i]));
  if (lineCounts.empty()) lineCounts = {4000, 12000};
  QTemporaryDir temporary;
  for (const int lines : lineCounts) {
    const QString path = temporary.filePath(QStringLiteral("far_right_%1.csv").arg(lines));
    {
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly)) return 1;
      const QByteArray line = QByteArray(16383, ',') + "x\r\n";
      for (int i = 0; i < lines; ++i) file.write(line);
    }
    const Figures f = measure(path, [&path](tavlo::MainWindow& window, FixedPrompter&) {
      QString open = path;
      tavlo::OpenCsvPath(window, open);
    });
    const QByteArray name = QStringLiteral("csv ,,,...,x  %1 lines").arg(lines).toUtf8();
    report(name.constData(), f);
    QFile::remove(path);
  }
  return 0;
}
