// TavloEditor: a CSV editor with a Japanese user interface.
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "csvformat/background_csv_read.h"
#include "main/app_controller.h"
#include "main/tavlo_application.h"
#include "main/window_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QScreen>
#include <QThread>
#include <QTranslator>
#include <QWindow>

#include <dlfcn.h>

#include <memory>
#include <thread>

namespace {

// Loads the font configuration on a thread of its own while Qt starts: Qt needs it for the
// window's first font, and reading it (tens of files) otherwise holds up the first window.
// The library is already loaded with Qt; where it is missing, nothing happens.
class FontConfigWarmUp {
 public:
  FontConfigWarmUp()
      : thread_([] {
          using InitFunction = int (*)();
          if (auto init = reinterpret_cast<InitFunction>(dlsym(RTLD_DEFAULT, "FcInit"))) init();
        }) {}
  ~FontConfigWarmUp() { thread_.join(); }
  FontConfigWarmUp(const FontConfigWarmUp&) = delete;
  FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

 private:
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  // The file named on the command line is read while Qt starts and the window is built. Qt
  // takes the first thread that uses it for the main thread: this one, before the read starts.
  QThread::currentThread();
  FontConfigWarmUp fontConfig;
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  std::unique_ptr<tavlo::BackgroundCsvRead> startedRead;
  if (const QString path = tavlo::CommandLineFile(arguments); !path.isEmpty())
    startedRead = std::make_unique<tavlo::BackgroundCsvRead>(path);

  tavlo::TavloApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TavloEditor"));
  QTranslator qtTranslator;
  if (qtTranslator.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTranslator);
  tavlo::InstallFontSubstitutions();

  tavlo::MainWindow window;
  tavlo::AppController controller(window);
  tavlo::StartupOptions options;
  options.executableDir = QCoreApplication::applicationDirPath();
  options.arguments = QCoreApplication::arguments().mid(1);
  options.startedRead = startedRead.get();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double perPixel = 1440.0 / screen->logicalDotsPerInchX();
  options.screenWidthTwips = screen->geometry().width() * perPixel;
  options.screenHeightTwips =
      screen->geometry().height() * (1440.0 / screen->logicalDotsPerInchY());
  // Maximised, keeping the designed size centred on the screen for when it is restored.
  // Without a window manager nothing maximises: fill the screen all the same.
  if (!tavlo::WindowManagerRunning()) window.setGeometry(screen->availableGeometry());
  window.showMaximized();
  controller.StartupWindow(options);
  // The window is painted, once the display shows it, before the file fills it: the user
  // sees the program at once.
  QElapsedTimer exposing;
  exposing.start();
  while (!window.windowHandle()->isExposed() && exposing.elapsed() < 500)
    QCoreApplication::processEvents(
        QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents, 10);
  controller.OpenCommandLineFile(options);
  startedRead.reset();  // stops it when the open did not take it over
  controller.RecordBeforeEndingSignals();
  controller.KeepRecoveryRecords();
  return QApplication::exec();
}
