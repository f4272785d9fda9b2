#include "QuarnelBrenlowe/Shell/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace QuarnelBrenlowe::WindowPlacement {

QRect firstFrame(QSize wanted, QSize minimum, const QRect& available)
{
    if (!available.isValid()) {
        return QRect(QPoint(0, 0), wanted);
    }
    const QSize size(std::max(minimum.width(), std::min(wanted.width(), available.width())),
                     std::max(minimum.height(), std::min(wanted.height(), available.height())));
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(available.center());
    // A minimum larger than the screen keeps the top left corner (title bar) reachable.
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    return frame;
}

void placeNewWindow(QWidget& window)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    // The window manager adds its title bar above the client area, which is all Qt can size
    // before the first showing: keep room for a usual one.
    constexpr int titleBarAllowance = 32;
    QRect available = screen->availableGeometry();
    if (!window.windowFlags().testFlag(Qt::FramelessWindowHint)) {
        available.adjust(0, titleBarAllowance, 0, 0);
    }
    const QSize minimum = window.minimumSize().expandedTo(window.minimumSizeHint());
    const QRect frame = firstFrame(window.size(), minimum, available);
    window.resize(frame.size());
    window.move(frame.topLeft());
}

} // namespace QuarnelBrenlowe::WindowPlacement
