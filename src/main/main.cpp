// TavloEditor: a CSV editor with a Japanese user interface.
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "csvformat/background_csv_read.h"
#include "main/app_controller.h"
#include "main/command_line.h"
#include "main/qt_text_fallback.h"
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

#include <cstdio>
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

// Prints a text of the command line's and gives the exit status: a full disk or a closed
// output is a failure, as in the GNU tools.
int printAndExit(std::FILE* stream, const QString& text, int status) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  if (std::fflush(stream) != 0 || std::ferror(stream)) return status == 0 ? 1 : status;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The file named on the command line is read while Qt starts and the window is built. Qt
  // takes the first thread that uses it for the main thread: this one, before the read starts.
  QThread::currentThread();
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // Answered before any display is needed: these work in a terminal without one.
  const tavlo::CommandLine commandLine = tavlo::ParseCommandLine(arguments);
  switch (commandLine.action) {
    case tavlo::CommandLine::Action::Help:
      return printAndExit(stdout, tavlo::CommandLineHelpText(), 0);
    case tavlo::CommandLine::Action::Version:
      return printAndExit(stdout, tavlo::CommandLineVersionText(), 0);
    case tavlo::CommandLine::Action::Error:
      return printAndExit(stderr, commandLine.error, tavlo::kCommandLineUsageError);
    case tavlo::CommandLine::Action::Run:
      break;
  }
  FontConfigWarmUp fontConfig;
  std::unique_ptr<tavlo::BackgroundCsvRead> startedRead;
  if (const QString path = tavlo::CommandLineFile(commandLine.files); !path.isEmpty())
    startedRead = std::make_unique<tavlo::BackgroundCsvRead>(path);

  // Qt sees only the program's name: every argument has been read above, and a file name
  // that looks like one of Qt's own options (after "--") must stay a file name.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  tavlo::TavloApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("TavloEditor"));
  // The desktop matches the window to its entry (icon, name) by this.
  QGuiApplication::setDesktopFileName(QStringLiteral("tavlo-editor"));
  QTranslator qtTranslator;
  if (qtTranslator.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTranslator);
  tavlo::QtTextFallback qtFallback;
  QApplication::installTranslator(&qtFallback);
  tavlo::InstallFontSubstitutions();

  tavlo::MainWindow window;
  tavlo::AppController controller(window);
  tavlo::StartupOptions options;
  options.executableDir = QCoreApplication::applicationDirPath();
  options.arguments = commandLine.files;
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
