/*
 * Connects the sheet items of the main window to their commands, each run through RunCommand. The
 * constructor enables the mColRow size items and the mWindow sheet items and connects each one.
 * The sort and import items start disabled and become enabled only when setSortDialog or
 * setImportDialog installs a non-empty hook.
 */
#include "main/sheet_menu.h"

#include "app/command_entry.h"
#include "app/main_window.h"
#include "commands/fixed_row_col.h"
#include "commands/row_col_size.h"

#include <QAction>

namespace tavlo {

SheetMenu::SheetMenu(MainWindow& window, QObject* parent) : QObject(parent), window_(window) {
  for (int i : {kRowHeightItem, kColWidthItem}) {
    QAction* item = window_.mColRow(i);
    item->setEnabled(true);
    // i is captured by value, so each action keeps its own index.
    connect(item, &QAction::triggered, this, [this, i] { ColRowClick(i); });
  }
  for (int i : {kInsertRows, kDeleteRows, kInsertCols, kDeleteCols, kCountDialog, kSortDialog,
                kFreezeRowItem, kFreezeColItem, kImportDialog}) {
    QAction* item = window_.mWindow(i);
    // Sort and import open their dialogs once these are installed.
    item->setEnabled(i != kSortDialog && i != kImportDialog);
    // The freeze items call ApplyFixedRowCol directly, so Click's ToggleFixedRowCol branch runs
    // only when Click is called from code.
    if (i == kFreezeRowItem || i == kFreezeColItem) {
      // The menu has reversed the check mark already; the grid follows it.
      connect(item, &QAction::triggered, this,
              [this] { RunCommand(window_, [this] { ApplyFixedRowCol(window_); }); });
    } else {
      connect(item, &QAction::triggered, this, [this, i] { Click(i); });
    }
  }
}

void SheetMenu::Click(int index) {
  RunCommand(window_, [this, index] {
    if (index == kFreezeRowItem || index == kFreezeColItem)
      ToggleFixedRowCol(window_, index);
    else
      SheetOperation(window_, index);
  });
}

void SheetMenu::ColRowClick(int index) {
  RunCommand(window_, [this, index] { tavlo::ColRowClick(window_, index); });
}

void SheetMenu::setSortDialog(SheetDialogHook hook) {
  // An empty hook greys the item again.
  window_.mWindow(kSortDialog)->setEnabled(static_cast<bool>(hook));
  SetSortDialogHook(std::move(hook));
}

void SheetMenu::setImportDialog(SheetDialogHook hook) {
  window_.mWindow(kImportDialog)->setEnabled(static_cast<bool>(hook));
  SetImportDialogHook(std::move(hook));
}

}  // namespace tavlo
