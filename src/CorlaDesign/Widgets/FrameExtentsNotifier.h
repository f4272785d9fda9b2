#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

class QWindow;

namespace corla::widgets {

/// Tells when the window manager has set or changed the frame (title bar and borders) it puts
/// around one of the application's windows: EWMH's `_NET_FRAME_EXTENTS` on the window, seen in
/// its `PropertyNotify` on Qt's own xcb connection. A window's frame is known only once the
/// window manager has framed it (or answered `request`); until then Qt's frame margins are
/// the old ones or none, and nothing must wait for them on the GUI thread.
/// Main thread only.
class FrameExtentsNotifier final : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    /// The application's notifier, made at the first call; none where it does not run on X11.
    static FrameExtentsNotifier* instance();
    ~FrameExtentsNotifier() override;
    FrameExtentsNotifier(const FrameExtentsNotifier&) = delete;
    FrameExtentsNotifier& operator=(const FrameExtentsNotifier&) = delete;

    /// Asks the window manager now for the frame it will put around `window`, a window not
    /// yet shown (its native window is created here); `changed` tells the answer. Returns at
    /// once: a window manager that does not offer it simply never answers, and the frame is
    /// then told when the window is framed.
    void request(QWindow& window);

signals:
    /// The window manager set the frame of `window`. Sent once Qt has taken the change in,
    /// so `window->frameMargins()` and frame geometries are current when it arrives.
    void changed(QWindow* window);

private:
    explicit FrameExtentsNotifier(QObject* parent);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void tell(std::uint32_t xWindow);

    std::uint32_t extentsAtom_ = 0;
    std::uint32_t requestAtom_ = 0;
};

} // namespace corla::widgets
