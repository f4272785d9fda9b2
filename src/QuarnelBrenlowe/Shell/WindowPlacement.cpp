#include "QuarnelBrenlowe/Shell/WindowPlacement.h"

#include "CorlaDesign/Widgets/FrameExtentsNotifier.h"
#include "QuarnelBrenlowe/Shell/WindowFrameExtents.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>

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

std::optional<QRect> placedAgain(const FirstPlacement& first, FrameExtents told)
{
    if (told == first.assumed) {
        return std::nullopt;
    }
    return firstClientArea(first.wanted, first.minimum, first.available, told);
}

namespace {

// Places `window` again once the window manager tells its frame, if that is not the one
// assumed. Only its first answer counts: the user moves a window by its frame, so the window
// cannot have been moved before then, and a later change of frame is the window manager's
// own business.
void placeAgainWhenTold(QWidget& window, const FirstPlacement& first)
{
    auto* notifier = corla::widgets::FrameExtentsNotifier::instance();
    QWindow* handle = window.windowHandle();
    if (notifier == nullptr || handle == nullptr) {
        return;
    }
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(notifier, &corla::widgets::FrameExtentsNotifier::changed, &window,
                             [&window, handle, first, once](QWindow* framed) {
                                 if (framed != handle) {
                                     return;
                                 }
                                 QObject::disconnect(*once);
                                 if (const auto again = placedAgain(first, WindowFrameExtents::told(*framed))) {
                                     window.setGeometry(*again);
                                 }
                             });
    notifier->request(*handle);
}

} // namespace

void placeNewWindow(QWidget& window)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    // A window that takes its layout's size (the settings window) has that size only once the
    // layout has run, which showing it would do.
    if (QLayout* layout = window.layout()) {
        layout->activate();
    }
    const bool framed = !window.windowFlags().testFlag(Qt::FramelessWindowHint);
    const FirstPlacement first{window.size(), window.minimumSize().expandedTo(window.minimumSizeHint()),
                               screen->availableGeometry(),
                               framed ? WindowFrameExtents::assumedForNewWindow(window) : FrameExtents{}};
    // The client area's geometry: the window manager puts its frame around it.
    window.setGeometry(firstClientArea(first.wanted, first.minimum, first.available, first.assumed));
    if (framed) {
        window.winId();
        placeAgainWhenTold(window, first);
    }
}

} // namespace QuarnelBrenlowe::WindowPlacement
