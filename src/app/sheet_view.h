// Centring the view on the current cell: the address box's click and every command that finds
// a cell far away (search) use it.
#pragma once

#include <functional>

namespace tavlo {

class MainWindow;

// The first scrollable index of one axis that puts `current` in the middle of a view `extent`
// long: the columns with ColWidth, or the rows with RowHeight. Throws when a size cannot be
// read or the index is outside the sheet.
int CenteredFirstIndex(int current, int fixed, int count, long long extent,
                       const std::function<int(int)>& size);

// Computes the view that puts the current cell in the middle; false when the grid could
// not be read (topRow and leftCol are then not to be used).
bool CenterOnCurrentCell(MainWindow& window, int& topRow, int& leftCol);

// Scrolls so that the current cell is in the middle of the view, as far as the sheet allows.
void ScrollToCenterCurrentCell(MainWindow& window);

}  // namespace tavlo
