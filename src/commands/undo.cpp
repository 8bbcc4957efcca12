#include "commands/undo.h"

#include "app/main_window.h"

namespace tavlo {

Status SaveUndo(MainWindow& window, int) {
  if (window.state().undoSuppressed == 1) return Status::Done;
  // Snapshots are written once the undo command exists; until then there is nothing to take.
  return Status::Done;
}

}  // namespace tavlo
