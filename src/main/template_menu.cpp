#include "main/template_menu.h"

#include "app/command_entry.h"
#include "app/main_window.h"
#include "grid/grid_control.h"
#include "templates/form6.h"

#include <QAction>
#include <QLineEdit>

namespace tavlo {

TemplateMenu::TemplateMenu(MainWindow& window, QObject* parent) : QObject(parent), window_(window) {
  for (int i = kFirstTemplateItem; i <= kLastTemplateItem; ++i) {
    QAction* item = window_.mWindow(i);
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, [this, i] { Click(i); });
  }
}

void TemplateMenu::Click(int index) {
  if (index < kFirstTemplateItem || index > kLastTemplateItem) return;
  const int mode = index - kFirstTemplateItem;
  if (mode == kTemplateLoadMode) {
    // The inserted row or column of a template goes in at the first data cell, whatever the
    // user does in the dialog afterwards.
    RunCommand(window_, [this] {
      GridControl& grid = window_.MSFlexGrid1();
      grid.setCol(grid.FixedCols());
      grid.setRow(grid.FixedRows());
      grid.setColSel(grid.Col());
      grid.setRowSel(grid.Row());
    });
  }
  Form6 dialog(window_);
  dialog.Text1().setText(QString::number(mode));
  dialog.exec();
}

}  // namespace tavlo
