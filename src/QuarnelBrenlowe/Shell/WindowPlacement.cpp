#include "QuarnelBrenlowe/Shell/WindowPlacement.h"

#include "QuarnelBrenlowe/Shell/WindowFrameExtents.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace QuarnelBrenlowe::WindowPlacement {

QRect firstClientArea(QSize wanted, QSize minimum, const QRect& available, FrameExtents extents)
{
    const QPoint inset(extents.left, extents.top);
    if (!available.isValid()) {
        return QRect(inset, wanted);
    }
    const int aroundWidth = extents.left + extents.right;
    const int aroundHeight = extents.top + extents.bottom;
    const QSize size(std::max(minimum.width(), std::min(wanted.width(), available.width() - aroundWidth)),
                     std::max(minimum.height(), std::min(wanted.height(), available.height() - aroundHeight)));
    // Centred by its frame; a frame larger than the area keeps its top left corner in it.
    const int frameLeft = available.left() + std::max(0, (available.width() - size.width() - aroundWidth) / 2);
    const int frameTop = available.top() + std::max(0, (available.height() - size.height() - aroundHeight) / 2);
    return QRect(QPoint(frameLeft, frameTop) + inset, size);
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
    const FrameExtents extents = window.windowFlags().testFlag(Qt::FramelessWindowHint)
                                     ? FrameExtents{}
                                     : WindowFrameExtents::forNewWindow(window);
    const QSize minimum = window.minimumSize().expandedTo(window.minimumSizeHint());
    // The client area's geometry: the window manager puts its frame around it.
    window.setGeometry(firstClientArea(window.size(), minimum, screen->availableGeometry(), extents));
}

} // namespace QuarnelBrenlowe::WindowPlacement
