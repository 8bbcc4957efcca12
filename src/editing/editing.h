// Installs the cell-editing behaviour on the main window: the edit line bound to the current
// cell, mouse gestures and the context menu, the badges.
#pragma once

namespace tavlo {

class MainWindow;

void InstallEditing(MainWindow& window);

}  // namespace tavlo
