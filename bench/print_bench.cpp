// Measures printing on a sheet of 392,000 x 13 short Japanese cells, in the started program on
// the offscreen platform, with the print window on Qt's PDF printer (A4 portrait, 10-unit
// margins):
//   - the page breaks alone, and the window's whole PaginateSheet (printer set-up included);
//   - one page drawn into the off-screen page picture, and shown in the preview;
//   - 200 pages printed into a PDF file.
// Every figure is the best of three runs, in seconds.
//
// Usage: print_bench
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
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>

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

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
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
  constexpr int kPrintedPages = 200;
  bool printed = true;
  const Timing print200 = best([&] {
    pdf.setOutputFile(pdfPath);
    const tavlo::PrintJobResult result =
        tavlo::RunPrintJob(pdf, window.windowTitle(), kPrintedPages, [&](int v) {
          form.VScroll1().setValue(v);
          form.DrawPagePrinter();
        });
    printed = printed && result == tavlo::PrintJobResult::Done;
  });

  std::printf("sheet %d x %d, %d pages on A4 portrait\n", kSheetRows, kSheetCols, pages);
  std::printf("                                 wall s    cpu s\n");
  const auto line = [](const char* what, Timing t) {
    std::printf("%-32s %8.4f %8.4f\n", what, t.wall, t.cpu);
  };
  line("page breaks alone", breaksOnly);
  line("PaginateSheet (window)", paginate);
  line("one page into the page picture", drawPage);
  line("  drawn and shown in preview", drawAndShow);
  line("200 pages into a PDF file", print200);
  std::printf("PDF file: %.1f MB%s\n", QFileInfo(pdfPath).size() / 1e6, printed ? "" : "  FAILED");
  return printed ? 0 : 1;
}
