#pragma once

#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace SnapshotKit {

/// The runner's own connection to the X display, to learn when the window manager has done
/// what was asked of it. A window manager handles the requests the server passes it one after
/// the other, and draws a window's frame while it handles the request that sized it. So a
/// request of our own, passed to it after every request made so far, is answered only once
/// those are handled, and the answer reaches the server after the frame's drawing: the
/// screen read after the answer shows the frame as drawn for the window's size.
///
/// The request is a configure request for a window of our own that is never shown: a window
/// manager carries out such requests for windows it does not manage, and the server then
/// tells us the new size. A size that differs from the last one tells this answer from any
/// earlier one. Where no window manager runs, the server answers itself at once.
class WindowManagerSync {
public:
    /// Connects to the display Qt uses (DISPLAY); inert (`available()` false) where there is none.
    WindowManagerSync();
    ~WindowManagerSync();
    WindowManagerSync(const WindowManagerSync&) = delete;
    WindowManagerSync& operator=(const WindowManagerSync&) = delete;

    bool available() const { return connection_ != nullptr; }

    /// Sends what Qt has asked of the server so far, then waits until the window manager has
    /// handled it and everything before: true once it has answered, false when it did not
    /// answer within `limitMs` milliseconds (a window manager that is stuck) or the
    /// connection failed.
    bool catchUp(int limitMs);

    /// Where a window is on the screen as the server has it now: the window itself, and its
    /// frame (the outermost window around it below the root, with its border; the window
    /// itself when nothing frames it). None when the window is not on this display.
    struct Placement {
        QRect frame;
        QRect window;
        friend bool operator==(const Placement&, const Placement&) = default;
    };
    std::optional<Placement> placementOf(std::uint32_t window);

    /// Asks for the window to have this place and size, as a client asks the window manager.
    void configure(std::uint32_t window, QRect geometry);

    /// Moves the pointer to the screen's bottom right corner, over no window: no view shows a
    /// hover state or opens a tooltip, whenever its window came up under the pointer.
    void parkPointer();

    /// Whether `event` is the server's report that `probe` is now `width` wide (an event sent
    /// by a client, such as the notice a window manager sends for a window it did not resize,
    /// is not).
    static bool isAnswer(const xcb_generic_event_t& event, xcb_window_t probe, std::uint16_t width);

    /// The width the probe is configured to after `last`: always another one, within 1–64.
    static std::uint16_t nextWidth(std::uint16_t last) { return static_cast<std::uint16_t>(last % 64 + 1); }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t probe_ = 0;
    std::uint16_t width_ = 1;
};

} // namespace SnapshotKit
