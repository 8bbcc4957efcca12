/*
 * On X11, checks whether a window manager has set the _NET_SUPPORTING_WM_CHECK property on the
 * root window. Any step that gets no answer counts as a window manager being present.
 */
#include "main/window_manager.h"

#include <QGuiApplication>

#ifdef TAVLO_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace tavlo {

bool WindowManagerRunning() {
#ifdef TAVLO_HAVE_XCB
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  // Without an X11 connection, for example on another platform, a window manager is assumed.
  if (!connection) return true;
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_screen_t* screen = setup ? xcb_setup_roots_iterator(setup).data : nullptr;
  if (!screen) return true;
  // A window manager that follows the desktop conventions names its check window on the root.
  const char name[] = "_NET_SUPPORTING_WM_CHECK";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (!atom) return true;
  const xcb_atom_t check = atom->atom;
  std::free(atom);
  if (check == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* property = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  if (!property) return true;
  const bool announced = xcb_get_property_value_length(property) > 0;
  std::free(property);
  return announced;
#else
  return true;
#endif
}

}  // namespace tavlo
