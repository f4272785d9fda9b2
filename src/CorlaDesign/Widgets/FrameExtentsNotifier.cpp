/*
 * Turns a window manager's frame changes on X11 into a Qt signal. The constructor looks up two
 * atoms and puts the object into the application's native event filters. request() sends a message
 * to the root window. An answer, like any later change, comes back as a property event that
 * nativeEventFilter() recognises and hands to tell() through the event queue, where the X id
 * becomes a QWindow.
 */
#include "CorlaDesign/Widgets/FrameExtentsNotifier.h"

#include "CorlaDesign/Widgets/X11Connection.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace corla::widgets {

FrameExtentsNotifier* FrameExtentsNotifier::instance()
{
    // The application owns the notifier as its child. The QPointer turns null when the application
    // deletes it, so a dangling pointer is not returned.
    static QPointer<FrameExtentsNotifier> notifier;
    if (notifier.isNull() && qGuiApp != nullptr && X11::connection() != nullptr) {
        notifier = new FrameExtentsNotifier(qGuiApp);
    }
    return notifier.data();
}

FrameExtentsNotifier::FrameExtentsNotifier(QObject* parent)
    : QObject(parent)
{
    xcb_connection_t* c = X11::connection();
    extentsAtom_ = X11::atom(c, "_NET_FRAME_EXTENTS");
    requestAtom_ = X11::atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameExtentsNotifier::~FrameExtentsNotifier()
{
    // When the application deletes its children, instance() is already null, hence the check.
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void FrameExtentsNotifier::request(QWindow& window)
{
    xcb_connection_t* c = X11::connection();
    if (c == nullptr || requestAtom_ == XCB_ATOM_NONE) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
    // No reply means the X server refused the id, and without the geometry there is no root window
    // to send to.
    if (!geometry) {
        return;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = requestAtom_;
    xcb_send_event(c, 0, geometry->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // xcb buffers requests, so without the flush the message could wait for some later request.
    xcb_flush(c);
}

bool FrameExtentsNotifier::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (extentsAtom_ == XCB_ATOM_NONE || eventType != QByteArrayLiteral("xcb_generic_event_t")) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client: 28 and 156 (28 + 128) are both
    // PropertyNotify.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (change->atom != extentsAtom_ || change->state != XCB_PROPERTY_NEW_VALUE) {
        return false;
    }
    // Filters see the event before Qt does, and Qt marks the window's frame margins for a new
    // read only when it handles it: tell once that has happened.
    const std::uint32_t xWindow = change->window;
    // The id is captured by value because the event's memory need not outlive this call. With
    // `this` as context, the queued call is dropped if the notifier is deleted first.
    QMetaObject::invokeMethod(this, [this, xWindow] { tell(xWindow); }, Qt::QueuedConnection);
    return false;
}

// The window may have gone since the event was queued; then no id matches and nothing is emitted.
void FrameExtentsNotifier::tell(std::uint32_t xWindow)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // handle(): a window without a native one is not this one, and asking its id would make one.
        if (window->handle() != nullptr && static_cast<std::uint32_t>(window->winId()) == xWindow) {
            emit changed(window);
            return;
        }
    }
}

} // namespace corla::widgets
