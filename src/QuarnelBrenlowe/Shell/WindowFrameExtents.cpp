#include "QuarnelBrenlowe/Shell/WindowFrameExtents.h"

#include "CorlaDesign/Widgets/X11Connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace QuarnelBrenlowe::WindowFrameExtents {

using WindowPlacement::FrameExtents;

namespace {

// A window manager that offers the request answers at once; one that says it does and then
// never answers costs a window this long before it opens.
constexpr int answerLimitMs = 200;

// Where neither the window manager nor a shown window tells: a usual title bar and borders.
constexpr FrameExtents usualExtents{2, 36, 2, 2};

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

using corla::widgets::X11::atom;

ReplyPtr<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                            xcb_atom_t type, std::uint32_t longs)
{
    return {xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, longs), nullptr), &std::free};
}

bool offersRequest(xcb_connection_t* c, xcb_window_t root, xcb_atom_t request)
{
    const auto supported = property(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    if (!supported || supported->format != 32) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const auto* end = atoms + xcb_get_property_value_length(supported.get()) / 4;
    return std::find(atoms, end, request) != end;
}

std::optional<FrameExtents> readExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name)
{
    const auto reply = property(c, window, name, XCB_ATOM_CARDINAL, 4);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) {
        return std::nullopt;
    }
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                        static_cast<int>(v[3])};
}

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
            return FrameExtents{m.left(), m.top(), m.right(), m.bottom()};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<FrameExtents> requested(QWidget& window)
{
    xcb_connection_t* c = corla::widgets::X11::connection();
    if (c == nullptr) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr),
                                                      &std::free);
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!geometry || request == XCB_ATOM_NONE || !offersRequest(c, geometry->root, request)) {
        return std::nullopt;
    }
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = request;
    xcb_send_event(c, 0, geometry->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    // The answer is a property the window manager sets on the window: read until it is there.
    QElapsedTimer waited;
    waited.start();
    while (true) {
        if (auto answer = readExtents(c, id, extents)) {
            return answer;
        }
        if (waited.elapsed() >= answerLimitMs) {
            return std::nullopt;
        }
        QThread::msleep(2);
    }
}

FrameExtents forNewWindow(QWidget& window)
{
    if (auto answer = requested(window)) {
        return *answer;
    }
    return shownWindowExtents(window).value_or(usualExtents);
}

} // namespace QuarnelBrenlowe::WindowFrameExtents
