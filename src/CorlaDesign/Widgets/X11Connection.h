#pragma once

#include <xcb/xcb.h>

// The X11 connection Qt draws through, for what a window tells the window manager beyond Qt's
// own flags.
namespace corla::widgets::X11 {

/// Qt's own xcb connection; none where the application does not run on X11.
xcb_connection_t* connection();

/// The atom named `name` on `c` (`XCB_ATOM_NONE` when the server gives none).
xcb_atom_t atom(xcb_connection_t* c, const char* name);

} // namespace corla::widgets::X11
