#include "editing/editing.h"

#include "app/main_window.h"
#include "editing/cell_editor.h"
#include "editing/mouse_gestures.h"
#include "editing/serial_badge.h"
#include "editing/sum_badge.h"

namespace tavlo {

void InstallEditing(MainWindow& window) {
  // Each part is a child of the window; tests find them by type.
  new CellEditor(window);
  auto* sumBadge = new SumBadge(window);
  auto* gestures = new MouseGestures(window, *sumBadge);
  auto* serialBadge = new SerialBadge(window, *sumBadge);
  // The two badges share the end of a mouse gesture: once the release has put the selection
  // in order, the serial badge looks at the selection the user ends with (a pair dragged
  // upwards is then offered like one dragged downwards), and the sum badge looks after it.
  // They never both stand for one selection: a pair is two cells, a run at least three.
  QObject::connect(gestures, &MouseGestures::SelectionOrdered, serialBadge,
                   &SerialBadge::SelChange);
}

}  // namespace tavlo
