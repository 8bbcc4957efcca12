// The Edit menu: undo, cut, copy, paste, delete, find, replace, select all.
#pragma once

namespace tavlo {

class MainWindow;

// Wires the Edit menu items to their commands (items without a command stay disabled).
void InstallEditCommands(MainWindow& window);

// Runs the Edit menu item with this index, as the menu and the context menu do.
void EditMenuClick(MainWindow& window, int index);

}  // namespace tavlo
