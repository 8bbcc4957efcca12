// The Sheet menu: row height and column width (mColRow), insert and delete rows and columns,
// the count dialog, sort, freezing the first row and column A, import (mWindow). The
// template items belong to the templates' own controller.
#pragma once

#include "commands/sheet_operations.h"

#include <QObject>

namespace tavlo {

class MainWindow;

class SheetMenu : public QObject {
  Q_OBJECT
 public:
  SheetMenu(MainWindow& window, QObject* parent);

  // Runs the mWindow item with this index: 10 and 11 freeze, every other index is an
  // operation code.
  void Click(int index);
  // Runs the mColRow item with this index.
  void ColRowClick(int index);

  // Installs the sort and import dialogs and enables their items, which stay greyed until
  // then.
  void setSortDialog(SheetDialogHook hook);
  void setImportDialog(SheetDialogHook hook);

 private:
  MainWindow& window_;
};

}  // namespace tavlo
