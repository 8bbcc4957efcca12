#include "editing/editing.h"

#include "app/main_window.h"
#include "editing/cell_editor.h"
#include "editing/mouse_gestures.h"
#include "editing/sum_badge.h"

namespace tavlo {

void InstallEditing(MainWindow& window) {
  // Each part is a child of the window; tests find them by type.
  new CellEditor(window);
  auto* badge = new SumBadge(window);
  new MouseGestures(window, *badge);
}

}  // namespace tavlo
