#include "app/command_entry.h"

#include "app/main_window.h"
#include "grid/grid_control.h"

#include <exception>

namespace tavlo {

void RunCommand(MainWindow& window, const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    // No failure crosses a command: report it and leave the sheet usable.
    window.MSFlexGrid1().setVisible(true);
    window.showMessage(
        QStringLiteral("エラーが発生しました：") + QString::fromLocal8Bit(error.what()),
        PromptIcon::Critical);
  }
}

}  // namespace tavlo
