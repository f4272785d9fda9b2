#pragma once

#include "CorlaEngine/Settings/WidgetLevel.h"

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <cstdint>

namespace FeatureWidget {

/// What the desktop's window manager is told about the panel beyond Qt's own flags: on
/// every workspace, out of the task bar and the pager, above or below other windows; and
/// whether a compositing manager draws translucent windows.
class PanelWindowHints {
public:
    virtual ~PanelWindowHints();
    /// Applies the level and the fixed hints to the panel, whether it is shown or not.
    virtual void apply(QWidget& panel, CorlaEngine::WidgetLevel level) = 0;
    /// Whether translucent pixels reach the screen (false: cut the shape instead).
    virtual bool isCompositing() const = 0;
    /// Whether the window system can be told where the window takes clicks. Without that, a
    /// shadow margin around the panel would take every click in it, over whatever it shows.
    virtual bool canSetInputRegion() const = 0;
    /// Whether the application places its windows and knows where they are. A Wayland client
    /// does neither: the compositor places and moves its windows and never says where, so a
    /// drag is handed to the compositor and no place is saved.
    virtual bool placesWindows() const = 0;
    /// Whether a window's opacity reaches the screen (false: Qt only logs each attempt).
    virtual bool setsWindowOpacity() const = 0;
    /// Tells the window system that `margins` of the panel's window hold its shadow: the
    /// window manager places and fits the window by the panel inside them, and the window
    /// takes clicks only in `input` (its own coordinates; elsewhere they reach the window
    /// below). No margins and an empty region: the whole window is the panel. Both are in
    /// Qt's device-independent pixels, as the panel's geometry is.
    virtual void setShadowMargins(QWidget& panel, const QMargins& margins, const QRegion& input) = 0;
    /// Cuts the window to the panel's rounded shape, for where translucent pixels do not
    /// reach the screen: `inside` is the panel in the window's own coordinates and
    /// `cornerRadius` its corners' radius, both in Qt's device-independent pixels. An empty
    /// `inside` leaves the whole window shown.
    virtual void setWindowShape(QWidget& panel, const QRect& inside, double cornerRadius) = 0;
};

/// The X11 form (EWMH `_NET_WM_STATE` and `_NET_WM_DESKTOP`, the `_NET_WM_CM_S<screen>`
/// selection, GTK's `_GTK_FRAME_EXTENTS` and the SHAPE extension's input and bounding shapes), through
/// Qt's own xcb connection. X speaks device pixels: the extents and the shapes are converted
/// from Qt's device-independent pixels here, and nowhere else, with the ratio of the screen the
/// window is on when they are set (the owner sets them again when the window moves to another
/// screen). The window's shape is built in device pixels, so that its rounded corners are as
/// fine as the screen draws them. On another platform
/// it sets Qt's stay-on-top or stay-on-bottom flag for the level, reports compositing (Wayland
/// always composites) and sets the input region as the window's mask, which Qt's Wayland
/// plugin hands to the compositor as the surface's input region (again after every show: Qt
/// 6.4's plugin sets the mask anew as it shows a window, without scaling it).
///
/// On X11 the level is the EWMH state alone: Qt's stay-on-top and stay-on-bottom flags are
/// never set, because Qt's xcb plugin replaces the panel's X window at the next show after
/// they change, with a fresh `WM_HINTS` that puts it back in the application's window group
/// (see `apply`). A window manager drops the states of a window it no longer manages, so the
/// states are written to the window before it is mapped, and asked for again whenever the
/// window manager takes the window on (it sets `WM_STATE` on it).
class SystemPanelWindowHints final : public PanelWindowHints, private QAbstractNativeEventFilter {
public:
    SystemPanelWindowHints();
    ~SystemPanelWindowHints() override;
    SystemPanelWindowHints(const SystemPanelWindowHints&) = delete;
    SystemPanelWindowHints& operator=(const SystemPanelWindowHints&) = delete;

    void apply(QWidget& panel, CorlaEngine::WidgetLevel level) override;
    bool isCompositing() const override;
    bool canSetInputRegion() const override;
    bool placesWindows() const override;
    bool setsWindowOpacity() const override;
    void setShadowMargins(QWidget& panel, const QMargins& margins, const QRegion& input) override;
    void setWindowShape(QWidget& panel, const QRect& inside, double cornerRadius) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    QPointer<QWidget> panel_;
    CorlaEngine::WidgetLevel level_ = CorlaEngine::WidgetLevel::floating;
    /// The window the window manager was last asked about once it managed it (none: not
    /// managed since it was last withdrawn).
    std::uint32_t toldWindow_ = 0;
    std::uint32_t wmState_ = 0;
    /// Where the window takes clicks, in device pixels (empty: everywhere).
    QRegion input_;
};

/// Records what it was told (tests).
class MemoryPanelWindowHints final : public PanelWindowHints {
public:
    void apply(QWidget&, CorlaEngine::WidgetLevel level) override
    {
        lastLevel = level;
        ++applied;
    }
    bool isCompositing() const override { return compositing; }
    bool canSetInputRegion() const override { return inputRegions; }
    bool placesWindows() const override { return places; }
    bool setsWindowOpacity() const override { return opacity; }
    void setShadowMargins(QWidget&, const QMargins& margins, const QRegion& input) override
    {
        shadowMargins = margins;
        inputRegion = input;
    }
    void setWindowShape(QWidget&, const QRect& inside, double cornerRadius) override
    {
        windowShape = inside;
        windowShapeRadius = cornerRadius;
    }

    bool compositing = true;
    bool inputRegions = true;
    bool places = true;
    bool opacity = true;
    CorlaEngine::WidgetLevel lastLevel = CorlaEngine::WidgetLevel::floating;
    int applied = 0;
    QMargins shadowMargins;
    QRegion inputRegion;
    /// The panel the window was last cut to (empty: whole) and its corners' radius.
    QRect windowShape;
    double windowShapeRadius = 0;
};

} // namespace FeatureWidget
