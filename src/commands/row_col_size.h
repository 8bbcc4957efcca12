// Row heights and column widths typed into an input box (the Sheet menu's mColRow items).
#pragma once

namespace tavlo {

class MainWindow;

inline constexpr int kRowHeightItem = 0;
inline constexpr int kColWidthItem = 1;

// The smallest and largest height or width, in twips. Larger sizes would show a single row
// or column bigger than any screen.
inline constexpr int kMinCellSizeTwips = 100;
inline constexpr int kMaxCellSizeTwips = 100'000;

// index 0: the height of the selected rows, 1: the width of the selected columns. Asks with
// the current row's height (column's width) as the default answer; an empty or cancelled
// answer changes nothing and takes no snapshot. Otherwise a sheet snapshot is taken and every
// selected row (column) gets the number the answer begins with, at least 100 twips. The
// selection counts whichever way it runs from the cursor. aFlag does not change.
void ColRowClick(MainWindow& window, int index);

}  // namespace tavlo
