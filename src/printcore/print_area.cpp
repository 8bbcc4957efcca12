/*
 * Builds the rectangle a print job covers, either the whole used range or the grid's selection cut
 * to it, with every bound kept at 1 or more.
 */
#include "printcore/print_area.h"

#include <algorithm>

namespace tavlo {

PrintArea UsedArea(int lastUsedRow, int lastUsedCol) {
  PrintArea area;
  area.lastRow = std::max(lastUsedRow, 1);
  area.lastCol = std::max(lastUsedCol, 1);
  return area;
}

PrintArea SelectedArea(int row, int col, int rowSel, int colSel, int lastUsedRow, int lastUsedCol) {
  PrintArea area;
  area.firstRow = std::max(std::min(row, rowSel), 1);
  area.firstCol = std::max(std::min(col, colSel), 1);
  // Rows 50..60 selected with 40 used rows give min(60, 40) = 40, raised to firstRow, so only row
  // 50 prints.
  area.lastRow = std::max(std::min(std::max(row, rowSel), lastUsedRow), area.firstRow);
  area.lastCol = std::max(std::min(std::max(col, colSel), lastUsedCol), area.firstCol);
  return area;
}

}  // namespace tavlo
