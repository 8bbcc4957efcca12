// Undo snapshots: kind 0 the selected block, 8 the cell just left, 9 the whole sheet.
#pragma once

#include "app/status.h"

namespace tavlo {

class MainWindow;

inline constexpr int kUndoBlock = 0;
inline constexpr int kUndoCell = 8;
inline constexpr int kUndoSheet = 9;

// Writes a snapshot (nothing while undoSuppressed is 1). Reports its own failure.
Status SaveUndo(MainWindow& window, int kind);

}  // namespace tavlo
