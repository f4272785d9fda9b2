/*
 * Limits a pane's height to the room on the screen and shifts a window's frame back inside it.
 * keepOnScreen() measures the frame, asks placed() for the corner and moves the window only if
 * that differs.
 */
#include "FeatureSettings/Window/ScreenFit.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace FeatureSettings::ScreenFit {

double paneLimit(int availableHeight, int frameHeight, int above, double maximum)
{
    const double room = static_cast<double>(availableHeight) - frameHeight - above;
    // The minimum wins over the room but not over `maximum`: 768 less 30 and 60 gives 678.
    return std::min(maximum, std::max(minimumPaneHeight, room));
}

QPoint placed(const QRect& frame, const QRect& available)
{
    int x = frame.left();
    int y = frame.top();
    // The outer max comes last, so a frame wider than the area stays at its left edge; one 400
    // wide at 700 in an area from 0 to 1000 moves to 600.
    x = std::max(available.left(), std::min(x, available.left() + available.width() - frame.width()));
    y = std::max(available.top(), std::min(y, available.top() + available.height() - frame.height()));
    return {x, y};
}

QMargins frameMargins(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

void keepOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr || !window.isVisible()) {
        return;
    }
    const QMargins margins = frameMargins(window);
    const QRect client = window.geometry();
    const QRect frame = client.marginsAdded(margins);
    const QPoint target = placed(frame, screen->availableGeometry());
    if (target != frame.topLeft()) {
        // The client area's place, from the same frame as measured (not the widget's own).
        window.setGeometry(QRect(target + QPoint(margins.left(), margins.top()), client.size()));
    }
}

} // namespace FeatureSettings::ScreenFit
