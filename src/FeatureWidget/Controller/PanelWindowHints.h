#pragma once

#include "CorlaEngine/Settings/WidgetLevel.h"

class QWidget;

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
};

/// The X11 form (EWMH `_NET_WM_STATE` and `_NET_WM_DESKTOP`, the `_NET_WM_CM_S<screen>`
/// selection), through Qt's own xcb connection. On another platform it does nothing and
/// reports compositing (Wayland always composites).
class SystemPanelWindowHints final : public PanelWindowHints {
public:
    void apply(QWidget& panel, CorlaEngine::WidgetLevel level) override;
    bool isCompositing() const override;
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

    bool compositing = true;
    CorlaEngine::WidgetLevel lastLevel = CorlaEngine::WidgetLevel::floating;
    int applied = 0;
};

} // namespace FeatureWidget
