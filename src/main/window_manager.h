// Whether a window manager runs on the display: without one (a bare X server, as in tests
// under Xvfb) nothing maximises a window, and the program fills the screen itself.
#pragma once

namespace tavlo {

// True unless the display is X11 and no window manager announces itself on it.
bool WindowManagerRunning();

}  // namespace tavlo
