// What a print job covers: a rectangle of the sheet, the frozen row and column that head every
// page, and whether the sheet is shrunk to the paper's width.
#pragma once

namespace tavlo {

struct PrintArea {
  int firstRow = 1;
  int lastRow = 1;
  int firstCol = 1;
  int lastCol = 1;
  // Printed at the top (left) of every page; 0 for none.
  int titleRow = 0;
  int titleCol = 0;
  // Shrinks the sheet, never enlarges it, so that all its columns fit the usable width.
  bool fitToWidth = false;
};

// Rows 1..lastUsedRow and columns 1..lastUsedCol, each at least 1.
PrintArea UsedArea(int lastUsedRow, int lastUsedCol);

// The selection between the corners (row, col) and (rowSel, colSel), in any order, cut to the
// used area: a selection of whole columns prints the rows that hold text, not the empty rows
// below them. A selection wholly beyond the used area keeps its first row and column.
PrintArea SelectedArea(int row, int col, int rowSel, int colSel, int lastUsedRow, int lastUsedCol);

}  // namespace tavlo
