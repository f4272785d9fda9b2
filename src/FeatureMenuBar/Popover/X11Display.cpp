/*
 * Talks to the X server over the connection Qt already has open. Each function fetches that
 * connection first and, off X11, returns without sending anything. Questions to the server wait
 * for its reply, while changes are only queued until something flushes them.
 */
#include "FeatureMenuBar/Popover/X11Display.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace FeatureMenuBar::X11Display {

namespace {

// The connection stays Qt's: callers must not close it. It is null without a QGuiApplication or on
// a platform other than X11.
xcb_connection_t* connection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name)
{
    // The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE here means the
    // request failed. xcb allocates replies with malloc, hence std::free.
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                               &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

} // namespace

bool isActive()
{
    return connection() != nullptr;
}

std::optional<bool> compositingManagerRunning()
{
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return std::nullopt;
    }
    // Qt opens the display's default screen.
    const QByteArray display = qgetenv("DISPLAY");
    int screen = 0;
    // A screen number counts only after the last colon: ":0.1" gives 1, ":0" gives 0, and a dot
    // inside a host name before the colon is ignored.
    if (const int dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':')) {
        screen = display.mid(dot + 1).toInt();
    }
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S" + QByteArray::number(screen));
    if (selection == XCB_ATOM_NONE) {
        return false;
    }
    const auto cookie = xcb_get_selection_owner(c, selection);
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c, cookie, nullptr), &std::free);
    // The selection having no owner means no compositing manager runs. A failed request reads as
    // false as well; none is kept for "not X11".
    return reply && reply->owner != XCB_WINDOW_NONE;
}

void flush()
{
    if (xcb_connection_t* c = connection()) {
        xcb_flush(c);
    }
}

void setStartupId(QWidget& window, const QString& token)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || token.isEmpty()) {
        return;
    }
    const QByteArray value = token.toUtf8();
    const xcb_atom_t property = atom(c, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) {
        return;
    }
    // Replaces any earlier token on the window. Format 8 makes the length a count of bytes, so it
    // is taken from the UTF-8 text and not from the QString. The request is left queued.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), property, utf8, 8,
                        static_cast<uint32_t>(value.size()), value.constData());
}

void takeInputFocus(QWidget& window)
{
    xcb_connection_t* c = connection();
    // winId() would create a native window where there is none, so the handle is checked first.
    // The window should also be on screen already, as X refuses the focus to one that is not
    // viewable.
    if (c == nullptr || !window.windowHandle()) {
        return;
    }
    // The current time: the click that opened the panel went to the tray's host, so the
    // application holds no event time later than the focus change that click made. The panel
    // holds the keyboard already; this only makes it the focus window as well.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window.winId()), XCB_CURRENT_TIME);
    xcb_flush(c);
}

bool hasInputFocus(QWidget& window)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || !window.windowHandle()) {
        return false;
    }
    // Waits for the server's answer. Only this exact window counts: focus on another native
    // window, even a child, gives false.
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return reply && reply->focus == static_cast<xcb_window_t>(window.winId());
}

} // namespace FeatureMenuBar::X11Display
