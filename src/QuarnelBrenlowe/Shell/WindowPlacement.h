#pragma once

#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace QuarnelBrenlowe {

// Where a newly created window first appears: its whole frame (the client area with the
// window manager's title bar and borders around it) centred in the screen's available area
// (the screen without its panels), the client area shrunk so that the frame fits, but never
// below the window's minimum size. A dashboard of 720 × 860 on a screen 768 px tall would
// otherwise open with its bottom edge off screen.
namespace WindowPlacement {

// What the window manager puts around a window's client area, in pixels.
struct FrameExtents {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const FrameExtents&) const = default;
};

// The client area of a new window whose client would be `wanted`, with `extents` around it,
// in `available`. When even the minimum does not fit, the frame's top left corner (its title
// bar) stays in the area.
QRect firstClientArea(QSize wanted, QSize minimum, const QRect& available, FrameExtents extents);

// What a new window was first placed from, before the window manager told its frame.
struct FirstPlacement {
    QSize wanted;
    QSize minimum;
    QRect available;
    FrameExtents assumed;
};

// The client area of a window placed from `first` once the window manager told the frame it
// really has, `told`: none where that is the frame assumed.
std::optional<QRect> placedAgain(const FirstPlacement& first, FrameExtents told);

// Applies `firstClientArea` to `window` on the screen under the pointer (or the primary
// screen) at once, with the frame assumed for it (see WindowFrameExtents), and asks the window
// manager for the real one; when that answer differs, the window is placed again. Nothing
// waits for the answer.
void placeNewWindow(QWidget& window);

} // namespace WindowPlacement
} // namespace QuarnelBrenlowe
