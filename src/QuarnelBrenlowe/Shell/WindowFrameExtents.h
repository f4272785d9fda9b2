#pragma once

#include "QuarnelBrenlowe/Shell/WindowPlacement.h"

class QWidget;
class QWindow;

namespace QuarnelBrenlowe::WindowFrameExtents {

// The title bar and borders to assume around `window`, a framed window not yet shown, until
// the window manager tells (it does so only once it framed the window, or answered
// `_NET_REQUEST_FRAME_EXTENTS`; nothing waits for that): those it last told for one of the
// application's windows; else those of another framed window of the application on screen;
// else a usual title bar.
WindowPlacement::FrameExtents assumedForNewWindow(const QWidget& window);

// What the window manager told for `window` (its frame margins once it has framed it), kept
// as the frame to assume for the next new window.
WindowPlacement::FrameExtents told(QWindow& window);

} // namespace QuarnelBrenlowe::WindowFrameExtents
