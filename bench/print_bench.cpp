// Measures printing on a sheet of 392,000 x 13 short Japanese cells, in the started program on
// the offscreen platform, with the print window on Qt's PDF printer (A4 portrait, 10-unit
// margins):
//   - the page breaks alone, and the window's whole PaginateSheet (printer set-up included);
//   - one page drawn into the off-screen page picture, and shown in the preview;
//   - 14,000 pages printed into a PDF file, once, with the time a page takes on average;
//   - with --soffice, the office suite's own PDF export of the same sheet (a CSV file of its
//     cells, soffice --convert-to pdf) in the same run, and the ratio of the times per page.
// The other figures are the best of three runs, in seconds.
//
// Usage: print_bench [--soffice] [--pages N]
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "bench_sheet.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"
#include "printcore/page_breaks.h"
#include "printing/form_prt.h"
#include "printing/print_job.h"
#include "printing/qt_printer.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char16_t* const kWords[] = {u"東京都", u"大阪",   u"山田",  u"花子",   u"株式会社", u"ｱｲｳ",
                                  u"123",    u"営業部", u"佐藤",  u"北海道", u"あいう",   u"データ",
                                  u"09",     u"確認済", u"〒100", u"-45.5"};

// The no-printer message of a machine without printers is answered at once.
class SilentPrompter : public tavlo::Prompter {
 public:
  tavlo::PromptAnswer message(const tavlo::MessageRequest&) override {
    return tavlo::PromptAnswer::Ok;
  }
  std::optional<QString> input(const tavlo::InputRequest&) override { return std::nullopt; }
  std::optional<QString> chooseFile(const tavlo::FileDialogRequest&) override {
    return std::nullopt;
  }
};

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Wall-clock and processor seconds; the second tells more on a busy machine.
struct Timing {
  double wall = 1e9;
  double cpu = 1e9;
};

Timing best(const std::function<void()>& run) {
  Timing fastest;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    run();
    fastest.cpu = std::min(fastest.cpu, CpuSeconds() - cpuStart);
    fastest.wall =
        std::min(fastest.wall, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return fastest;
}

// The sheet's cells as a UTF-8 CSV file, for the office suite.
bool WriteSheetCsv(const tavlo::GridControl& grid, int rows, int cols, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray chunk;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      if (c > 1) chunk += ',';
      chunk += grid.TextMatrix(r, c).toUtf8();
    }
    chunk += "\r\n";
    if (chunk.size() > (1 << 20)) {
      file.write(chunk);
      chunk.clear();
    }
  }
  return file.write(chunk) == chunk.size() && file.flush();
}

// Runs a program to its end; its wall and processor seconds (children's times from /proc are
// not at hand, so the processor time is what wait reports for it).
struct Run {
  Timing time;
  bool ok = false;
};

Run RunProgram(const QString& program, const QStringList& arguments) {
  const auto start = Clock::now();
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  const bool finished = process.waitForFinished(-1);
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  Run run;
  run.time.wall = std::chrono::duration<double>(Clock::now() - start).count();
  run.time.cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
                 seconds(before.ru_stime);
  run.ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return run;
}

int PdfPages(const QString& path) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {path});
  info.waitForFinished(-1);
  static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
  const auto match = pages.match(QString::fromUtf8(info.readAllStandardOutput()));
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  const bool withOffice = QCoreApplication::arguments().contains(QStringLiteral("--soffice"));
  tavlo::InstallFontSubstitutions();
  tavlo::MainWindow window;
  window.setPrompter(std::make_unique<SilentPrompter>());
  tavlo::AppController controller(window);
  tavlo::bench::StartLikeTheProgram(controller);
  tavlo::GridControl& grid = window.MSFlexGrid1();

  constexpr int kSheetRows = 392'000, kSheetCols = 13;
  tavlo::bench::FillBenchSheet(window, kWords, kSheetRows, kSheetCols);

  auto printer = std::make_unique<tavlo::QtPrinter>();
  tavlo::QtPrinter& pdf = *printer;
  tavlo::FormPrt form(window, std::move(printer), home.path() + QStringLiteral("/mvprtbench"));
  form.Form_Load();
  form.ComboPrt().setCurrentText(QString::fromUtf16(tavlo::kPdfPrinterName));

  const Timing breaksOnly = best([&] {
    tavlo::PaginateSheet(
        kSheetRows, kSheetCols, 10000, 15000, [&grid](int j) { return grid.ColWidth(j); },
        [&grid](int i) { return grid.RowHeight(i); });
  });
  const Timing paginate = best([&] { form.PaginateSheet(); });
  const int pages = form.breaks().pageCount();
  const Timing drawPage = best([&] {
    form.VScroll1().setValue(pages / 2);
    form.DrawPagePicture();
  });
  const Timing drawAndShow = best([&] {
    form.DrawPagePicture();
    form.ShowPreview();
  });

  const QString pdfPath = home.path() + QStringLiteral("/bench.pdf");
  // --pages N prints fewer, for a quick look.
  int wanted = 14'000;
  if (const qsizetype at = QCoreApplication::arguments().indexOf(QStringLiteral("--pages"));
      at > 0 && at + 1 < QCoreApplication::arguments().size())
    wanted = QCoreApplication::arguments().at(at + 1).toInt();
  const int printedPages = std::clamp(wanted, 1, pages);
  bool printed = true;
  Timing printAll;
  {
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    pdf.setOutputFile(pdfPath);
    const tavlo::PrintJobResult result =
        tavlo::RunPrintJob(pdf, window.windowTitle(), printedPages, [&](int v) {
          form.VScroll1().setValue(v);
          form.DrawPagePrinter();
        });
    printed = result == tavlo::PrintJobResult::Done;
    printAll.cpu = CpuSeconds() - cpuStart;
    printAll.wall = std::chrono::duration<double>(Clock::now() - start).count();
  }

  std::printf("sheet %d x %d, %d pages on A4 portrait\n", kSheetRows, kSheetCols, pages);
  std::printf("                                 wall s    cpu s\n");
  const auto line = [](const char* what, Timing t) {
    std::printf("%-32s %8.4f %8.4f\n", what, t.wall, t.cpu);
  };
  line("page breaks alone", breaksOnly);
  line("PaginateSheet (window)", paginate);
  line("one page into the page picture", drawPage);
  line("  drawn and shown in preview", drawAndShow);
  char what[64];
  std::snprintf(what, sizeof what, "%d pages into a PDF file", printedPages);
  line(what, printAll);
  const double msPerPage = printAll.wall * 1000 / std::max(printedPages, 1);
  std::printf("  per page: %.3f ms wall, %.3f ms cpu (aim: at most 1 ms)\n", msPerPage,
              printAll.cpu * 1000 / std::max(printedPages, 1));
  std::printf("PDF file: %.1f MB%s\n", QFileInfo(pdfPath).size() / 1e6, printed ? "" : "  FAILED");

  if (withOffice) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
      std::printf("office suite: soffice is not installed, no comparison\n");
    } else {
      const QString csv = home.path() + QStringLiteral("/sheet.csv");
      WriteSheetCsv(grid, kSheetRows, kSheetCols, csv);
      const QString profile =
          QStringLiteral("-env:UserInstallation=file://") + home.path() + QStringLiteral("/office");
      // Its first start makes a profile; that is not what is measured.
      QFile warm(home.path() + QStringLiteral("/warm.csv"));
      if (warm.open(QIODevice::WriteOnly)) warm.write("a,b\r\n");
      warm.close();
      RunProgram(QStringLiteral("soffice"),
                 {profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                  QStringLiteral("pdf"), QStringLiteral("--outdir"),
                  home.path() + QStringLiteral("/warm"), warm.fileName()});
      const QString outDir = home.path() + QStringLiteral("/office-out");
      const Run office =
          RunProgram(QStringLiteral("soffice"),
                     {profile, QStringLiteral("--headless"),
                      QStringLiteral("--infilter=CSV:44,34,76,1"), QStringLiteral("--convert-to"),
                      QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir, csv});
      const QString officePdf = outDir + QStringLiteral("/sheet.pdf");
      const int officePages = PdfPages(officePdf);
      if (!office.ok || officePages == 0) {
        std::printf("office suite: the export failed (%.1f s), no comparison\n", office.time.wall);
      } else {
        const double officeMs = office.time.wall * 1000 / officePages;
        std::printf(
            "office suite: whole sheet (%d pages) into a PDF file: %.1f s wall, %.1f s cpu\n",
            officePages, office.time.wall, office.time.cpu);
        std::printf("  per page: %.3f ms wall; the office suite takes %.1f times as long a page\n",
                    officeMs, officeMs / std::max(msPerPage, 1e-9));
        std::printf("  its PDF file: %.1f MB\n", QFileInfo(officePdf).size() / 1e6);
      }
    }
  }
  return printed ? 0 : 1;
}
