#include "commands/edit_commands.h"

#include "app/main_window.h"

#include <QAction>

namespace tavlo {

void InstallEditCommands(MainWindow& window) {
  for (int i = 0; i <= 10; ++i)
    if (QAction* item = window.mEdit(i); item && !item->isSeparator()) item->setEnabled(false);
}

void EditMenuClick(MainWindow&, int) {}

}  // namespace tavlo
