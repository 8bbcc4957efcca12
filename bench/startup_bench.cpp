// Measures where the start-up time goes, step by step as main() runs them, on the offscreen
// platform, in a fresh child process each time (best of five): the application object, the
// translations, the font substitutions, the main window, the controller (menus, hook), the
// start-up sequence (data folder, font lists, empty sheet) and the first paint.
//
// Usage: startup_bench
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "bench_support.h"
#include "main/app_controller.h"
#include "main/tavlo_application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace tavlo::bench;

constexpr int kSteps = 7;
const char* const kStepNames[kSteps] = {"application", "translations", "font substitutions",
                                        "main window", "controller",   "start-up sequence",
                                        "first paint"};

struct Figures {
  double step[kSteps] = {};
  double total = 0;
};

Figures Measure(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Figures f;
  const auto begin = std::chrono::steady_clock::now();
  auto mark = begin;
  auto lap = [&](int i) {
    f.step[i] = Seconds(mark);
    mark = std::chrono::steady_clock::now();
  };
  tavlo::TavloApplication app(argc, argv);
  lap(0);
  QTranslator translator;
  if (translator.load(QStringLiteral("qtbase_ja"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&translator);
  lap(1);
  tavlo::InstallFontSubstitutions();
  lap(2);
  tavlo::MainWindow window;
  lap(3);
  tavlo::AppController controller(window);
  lap(4);
  tavlo::StartupOptions options;
  options.executableDir = QCoreApplication::applicationDirPath();
  const QScreen* screen = QGuiApplication::primaryScreen();
  options.screenWidthTwips = screen->geometry().width() * 1440.0 / screen->logicalDotsPerInchX();
  options.screenHeightTwips = screen->geometry().height() * 1440.0 / screen->logicalDotsPerInchY();
  window.setGeometry(screen->availableGeometry());
  window.showMaximized();
  controller.Startup(options);
  lap(5);
  QApplication::processEvents();
  window.grab();
  lap(6);
  f.total = Seconds(begin);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir data;
  setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
  Figures best;
  best.total = 1e9;
  for (int run = 0; run < 5; ++run) {
    const Figures f = RunInChild<Figures>([&] { return Measure(argc, argv); });
    if (f.total > 0 && f.total < best.total) best = f;
  }
  for (int i = 0; i < kSteps; ++i)
    std::printf("%-20s %7.1f ms\n", kStepNames[i], best.step[i] * 1000);
  std::printf("%-20s %7.1f ms\n", "total", best.total * 1000);
  std::printf(
      "\nBest of five fresh processes on the offscreen platform, from the application object to "
      "the first paint of the window (process start and library loading not included).\n");
  return 0;
}
