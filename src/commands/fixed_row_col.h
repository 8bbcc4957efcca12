// Freezing the first data row and column A (the Sheet menu's check items mWindow(10) and
// mWindow(11)). No snapshot is taken and aFlag does not change.
#pragma once

namespace tavlo {

class MainWindow;

inline constexpr int kFreezeRowItem = 10;
inline constexpr int kFreezeColItem = 11;

// Reverses the check mark of mWindow(index), then applies both check marks.
void ToggleFixedRowCol(MainWindow& window, int index);

// Makes the grid follow both check marks: the first data row (column A) is fixed while its
// item is ticked, and the cursor goes to the first cell that is not frozen. For a menu click,
// which has reversed the check mark already.
void ApplyFixedRowCol(MainWindow& window);

}  // namespace tavlo
