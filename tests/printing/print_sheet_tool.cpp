// Prints a CSV file through the program's print window without a person at the screen:
//   print_sheet_tool FILE.csv PRINTER [PDF_FILE]
// opens the file as the program does, opens the print window on the installed printers,
// chooses PRINTER (the PDF entry writes PDF_FILE) and presses "印刷開始". Prints "pages=N" and
// exits 0 when the job went through; messages the program showed go to standard error.
#include "app/sheet_model.h"
#include "printcore/print_settings.h"
#include "printing/form_prt.h"
#include "printing/qt_printer.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.size() < 2) {
    std::fprintf(stderr, "usage: print_sheet_tool FILE.csv PRINTER [PDF_FILE]\n");
    return 2;
  }
  tavlo::InstallFontSubstitutions();
  tavlo::testing::WindowFixture app({arguments[0]});
  auto& prompter = *app.prompter;
  const auto report = [&prompter] {
    for (const QString& text : prompter.messageTexts())
      std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
  };
  if (!prompter.messages.empty()) {
    report();
    return 1;
  }
  tavlo::FormPrt form(*app.window, std::make_unique<tavlo::QtPrinter>(),
                      tavlo::PrintSettingsPath(app.window->state().dataFolder,
                                               QCoreApplication::applicationFilePath()));
  form.Form_Load();
  form.show();
  prompter.messages.clear();  // the no-printer message, when there is none
  const int index = form.ComboPrt().findText(arguments[1]);
  if (index < 0) {
    std::fprintf(stderr, "no printer named %s\n", arguments[1].toLocal8Bit().constData());
    return 2;
  }
  form.ComboPrt().setCurrentIndex(index);
  if (arguments.size() > 2) prompter.chosenFiles.push_back(arguments[2]);
  const int pages = form.breaks().pageCount();
  form.CommandPrt(0).click();
  report();
  // The one message a job that went through shows says where its PDF went.
  for (const auto& message : prompter.messages)
    if (message.icon != tavlo::PromptIcon::Information) return 1;
  if (form.isVisible()) return 1;
  std::printf("pages=%d\n", pages);
  return 0;
}
