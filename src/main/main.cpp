// TavloEditor: a CSV editor with a Japanese user interface.
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "main/app_controller.h"
#include "main/tavlo_application.h"
#include "main/window_manager.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

int main(int argc, char** argv) {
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
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double perPixel = 1440.0 / screen->logicalDotsPerInchX();
  options.screenWidthTwips = screen->geometry().width() * perPixel;
  options.screenHeightTwips =
      screen->geometry().height() * (1440.0 / screen->logicalDotsPerInchY());
  // Maximised, keeping the designed size centred on the screen for when it is restored.
  // Without a window manager nothing maximises: fill the screen all the same.
  if (!tavlo::WindowManagerRunning()) window.setGeometry(screen->availableGeometry());
  window.showMaximized();
  controller.Startup(options);
  return QApplication::exec();
}
