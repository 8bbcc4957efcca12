#include "app/command_entry.h"

#include "app/main_window.h"
#include "grid/grid_control.h"

#include <exception>
#include <new>

namespace tavlo {

void RunCommand(MainWindow& window, const std::function<void()>& command) {
  auto report = [&window](const std::exception& error) {
    window.MSFlexGrid1().setVisible(true);
    window.showMessage(
        QStringLiteral("エラーが発生しました：") + QString::fromLocal8Bit(error.what()),
        PromptIcon::Critical);
  };
  try {
    command();
  } catch (const GridError& error) {
    report(error);
  } catch (const std::bad_alloc& error) {
    report(error);
  } catch (...) {
    // A fault in the program itself goes on to whoever called (the tests, or the
    // application's last handler), with the sheet left usable.
    window.MSFlexGrid1().setVisible(true);
    throw;
  }
}

}  // namespace tavlo
