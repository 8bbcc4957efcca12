#include "commands/fixed_row_col.h"

#include "app/main_window.h"
#include "grid/grid_control.h"

#include <QAction>

namespace tavlo {

void ToggleFixedRowCol(MainWindow& window, int index) {
  if (index != kFreezeRowItem && index != kFreezeColItem) return;
  QAction* item = window.mWindow(index);
  item->setChecked(!item->isChecked());
  ApplyFixedRowCol(window);
}

void ApplyFixedRowCol(MainWindow& window) {
  GridControl& grid = window.MSFlexGrid1();
  const int rows = window.mWindow(kFreezeRowItem)->isChecked() ? 2 : 1;
  const int cols = window.mWindow(kFreezeColItem)->isChecked() ? 2 : 1;
  // Both coordinates every time: either item puts the cursor on the first free cell.
  grid.setRow(rows);
  grid.setCol(cols);
  grid.setFixedRows(rows);
  grid.setFixedCols(cols);
  // The cursor is on the first free cell; the view starts there too, or an unfrozen row 1
  // would hold the cursor out of sight and the next key would edit a cell nobody sees.
  grid.setTopRow(rows);
  grid.setLeftCol(cols);
  emit window.currentCellRefreshRequested();
}

}  // namespace tavlo
