#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "CorlaEngine/Settings/WidgetSkin.h"
#include "CorlaEngine/Store/GlanceReading.h"

#include <functional>
#include <optional>

namespace FeatureSettings {

using CorlaEngine::GlanceReading;

/// The drawings of a glance reading that the miniatures frame: the tray item, the
/// application's icon (live or plain) and the widget. `standard` gives the settings window's
/// own previews; the application shell hands in the plain icon, which only it can draw. A
/// missing drawing leaves its miniature empty.
struct SurfaceArt {
    /// The tray item's label in a style and tint, at its own size (18 points high).
    std::function<corla::AnyView(const GlanceReading&, CorlaEngine::MenuBarStyle, CorlaEngine::MenuBarTint)>
        menuBarItem;
    /// The application's icon: the live tile of the reading, or the plain icon.
    std::function<corla::AnyView(const GlanceReading&, bool showsValue)> dockIcon;
    /// The widget in a skin and size, at the widget's real size.
    std::function<corla::AnyView(const GlanceReading&, CorlaEngine::WidgetSkin, CorlaEngine::WidgetSize)> widget;
    /// The application's own icon, as installed (not the live icon that replaces it on the
    /// window while the application runs).
    std::function<corla::AnyView()> appIcon;

    /// The previews of this module: the tray item, the live icon (padded to 8 % of the
    /// dock's icon) and the glass or LCD widget; `appIcon` draws the plain icon.
    static SurfaceArt standard(std::function<corla::AnyView()> appIcon);

    std::optional<corla::AnyView> menuBarItemView(const GlanceReading& reading, CorlaEngine::MenuBarStyle style,
                                                  CorlaEngine::MenuBarTint tint) const
    {
        return menuBarItem ? std::optional<corla::AnyView>(menuBarItem(reading, style, tint)) : std::nullopt;
    }
    std::optional<corla::AnyView> dockIconView(const GlanceReading& reading, bool showsValue) const
    {
        return dockIcon ? std::optional<corla::AnyView>(dockIcon(reading, showsValue)) : std::nullopt;
    }
    std::optional<corla::AnyView> widgetView(const GlanceReading& reading, CorlaEngine::WidgetSkin skin,
                                             CorlaEngine::WidgetSize size) const
    {
        return widget ? std::optional<corla::AnyView>(widget(reading, skin, size)) : std::nullopt;
    }
};

} // namespace FeatureSettings
