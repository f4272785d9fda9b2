#include "SnapshotKit/Runner/WindowManagerSync.h"

#include "CorlaDesign/Widgets/X11Connection.h"

#include <QElapsedTimer>

#include <poll.h>

#include <cstdlib>
#include <memory>

namespace SnapshotKit {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> owned(Reply* reply)
{
    return {reply, &std::free};
}

} // namespace

WindowManagerSync::WindowManagerSync()
{
    // Only beside Qt's own connection: the windows to wait for are Qt's.
    if (corla::widgets::X11::connection() == nullptr) {
        return;
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    screen_ = screens.data;
    probe_ = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Off screen, never mapped, and not override-redirect: its configure requests go through
    // the window manager like every other top-level window's.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe_, screen_->root, -16, -16, width_, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c);
}

WindowManagerSync::~WindowManagerSync()
{
    if (connection_ != nullptr) {
        xcb_destroy_window(connection_, probe_);
        xcb_disconnect(connection_);
    }
}

bool WindowManagerSync::isAnswer(const xcb_generic_event_t& event, xcb_window_t probe, std::uint16_t width)
{
    // The top bit of the type marks an event a client sent.
    if (event.response_type != XCB_CONFIGURE_NOTIFY) {
        return false;
    }
    const auto& configured = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
    return configured.window == probe && configured.width == width;
}

bool WindowManagerSync::catchUp(int limitMs)
{
    if (connection_ == nullptr) {
        return false;
    }
    // Qt's requests first reach the server (and those the window manager handles are queued
    // for it) before ours: a round trip on Qt's connection.
    if (xcb_connection_t* qt = corla::widgets::X11::connection()) {
        xcb_flush(qt);
        owned(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    }
    width_ = nextWidth(width_);
    const std::uint32_t width = width_;
    xcb_configure_window(connection_, probe_, XCB_CONFIG_WINDOW_WIDTH, &width);
    xcb_flush(connection_);

    QElapsedTimer clock;
    clock.start();
    while (xcb_connection_has_error(connection_) == 0) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const bool answered = isAnswer(*event, probe_, width_);
            std::free(event);
            if (answered) {
                return true;
            }
        }
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0) {
            return false;
        }
        pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&wait, 1, static_cast<int>(left));
    }
    return false;
}

std::optional<WindowManagerSync::Placement> WindowManagerSync::placementOf(std::uint32_t window)
{
    if (connection_ == nullptr) {
        return std::nullopt;
    }
    const auto own = owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    const auto onRoot = owned(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, screen_->root, 0, 0), nullptr));
    if (!own || !onRoot) {
        return std::nullopt;
    }
    // A reparenting window manager puts the window inside its frame (and that, perhaps, inside
    // more of its own windows): the frame is the outermost of them.
    xcb_window_t outer = window;
    for (;;) {
        const auto tree = owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, outer), nullptr));
        if (!tree) {
            return std::nullopt;
        }
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) {
            break;
        }
        outer = tree->parent;
    }
    const auto frame = owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, outer), nullptr));
    if (!frame) {
        return std::nullopt;
    }
    // A position is that of the border's outer corner; a size is inside the border.
    const int border = frame->border_width;
    return Placement{QRect(frame->x, frame->y, frame->width + 2 * border, frame->height + 2 * border),
                     QRect(onRoot->dst_x, onRoot->dst_y, own->width, own->height)};
}

void WindowManagerSync::configure(std::uint32_t window, QRect geometry)
{
    if (connection_ == nullptr || geometry.isEmpty()) {
        return;
    }
    const std::uint32_t values[] = {static_cast<std::uint32_t>(geometry.x()), static_cast<std::uint32_t>(geometry.y()),
                                    static_cast<std::uint32_t>(geometry.width()),
                                    static_cast<std::uint32_t>(geometry.height())};
    xcb_configure_window(connection_, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection_);
}

void WindowManagerSync::parkPointer()
{
    if (connection_ == nullptr) {
        return;
    }
    xcb_warp_pointer(connection_, XCB_WINDOW_NONE, screen_->root, 0, 0, 0, 0,
                     static_cast<std::int16_t>(screen_->width_in_pixels - 1),
                     static_cast<std::int16_t>(screen_->height_in_pixels - 1));
    owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

} // namespace SnapshotKit
