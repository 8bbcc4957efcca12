// The one entry every command runs through: a step the grid refuses or memory running out
// ends the command with a message to the user, not passed on; any other exception is a fault
// of the program and goes on to the caller. Either way the grid a long operation hid is shown
// again.
#pragma once

#include <functional>

namespace tavlo {

class MainWindow;

void RunCommand(MainWindow& window, const std::function<void()>& command);

}  // namespace tavlo
