#include "editing/editing.h"

#include "app/main_window.h"
#include "editing/cell_editor.h"

namespace tavlo {

void InstallEditing(MainWindow& window) { new CellEditor(window); }

}  // namespace tavlo
