// The entry to printing from the main window's File menu.
#pragma once

namespace tavlo {

class MainWindow;

// Opens the print window on the installed printers, modal, until it closes.
void ShowPrintWindow(MainWindow& window);

}  // namespace tavlo
