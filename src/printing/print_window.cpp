/*
 * Opens the modal print window for the main window, on a new QtPrinter and the print settings file
 * derived from the data folder.
 */
#include "printing/print_window.h"

#include "app/main_window.h"
#include "printcore/print_settings.h"
#include "printing/form_prt.h"
#include "printing/qt_printer.h"

#include <QCoreApplication>

namespace tavlo {

void ShowPrintWindow(MainWindow& window) {
  FormPrt form(
      window, std::make_unique<QtPrinter>(),
      PrintSettingsPath(window.state().dataFolder, QCoreApplication::applicationFilePath()));
  // The form is loaded before it is shown, and exec blocks until it closes.
  form.Form_Load();
  form.exec();
}

}  // namespace tavlo
