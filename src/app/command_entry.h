// The one entry every command runs through: a failure that escapes a command is reported to
// the user and never passed on, and the grid a long operation hid is shown again.
#pragma once

#include <functional>

namespace tavlo {

class MainWindow;

void RunCommand(MainWindow& window, const std::function<void()>& command);

}  // namespace tavlo
