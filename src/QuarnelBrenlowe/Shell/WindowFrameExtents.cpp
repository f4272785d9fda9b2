#include "QuarnelBrenlowe/Shell/WindowFrameExtents.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace QuarnelBrenlowe::WindowFrameExtents {

using WindowPlacement::FrameExtents;

namespace {

// Where neither the window manager nor a shown window tells: a usual title bar and borders.
constexpr FrameExtents usualExtents{2, 36, 2, 2};

// The frame the window manager last told for a window of the application; one window manager
// frames all of them alike.
std::optional<FrameExtents> lastToldFrame;

FrameExtents frameExtentsOf(const QMargins& m) { return FrameExtents{m.left(), m.top(), m.right(), m.bottom()}; }

// The extents of another framed window of the application that the window manager framed.
std::optional<FrameExtents> shownWindowExtents(const QWidget& except)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == &except || !widget->isVisible() || widget->windowFlags().testFlag(Qt::FramelessWindowHint) ||
            widget->windowHandle() == nullptr) {
            continue;
        }
        const QMargins m = widget->windowHandle()->frameMargins();
        if (!m.isNull()) {
            return frameExtentsOf(m);
        }
    }
    return std::nullopt;
}

} // namespace

FrameExtents assumedForNewWindow(const QWidget& window)
{
    if (lastToldFrame) {
        return *lastToldFrame;
    }
    return shownWindowExtents(window).value_or(usualExtents);
}

FrameExtents told(QWindow& window)
{
    const FrameExtents extents = frameExtentsOf(window.frameMargins());
    lastToldFrame = extents;
    return extents;
}

} // namespace QuarnelBrenlowe::WindowFrameExtents
