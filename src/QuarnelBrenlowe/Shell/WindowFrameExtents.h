#pragma once

#include "QuarnelBrenlowe/Shell/WindowPlacement.h"

#include <optional>

class QWidget;

namespace QuarnelBrenlowe::WindowFrameExtents {

// The title bar and borders the window manager will put around `window`, a framed window not
// yet shown: asked of the window manager itself where it offers that (EWMH's
// `_NET_REQUEST_FRAME_EXTENTS`, answered in the window's `_NET_FRAME_EXTENTS`); else those it
// reported for another of the application's framed windows on screen; else a usual title bar.
WindowPlacement::FrameExtents forNewWindow(QWidget& window);

// What the window manager answers for `window` (created here if need be) under X11, within a
// short wait; none where it does not offer the request, or on another platform.
std::optional<WindowPlacement::FrameExtents> requested(QWidget& window);

} // namespace QuarnelBrenlowe::WindowFrameExtents
