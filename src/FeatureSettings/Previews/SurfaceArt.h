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

/// The surfaces' own drawings of a glance reading, handed in by the application shell: the
/// previews show exactly what the tray item, the live icon and the widget will draw, and a
/// feature module may not reach into another. A missing drawing leaves its miniature empty.
struct SurfaceArt {
    /// The tray item's label in a style and tint, at its own size (18 points high).
    std::function<corla::AnyView(const GlanceReading&, CorlaEngine::MenuBarStyle, CorlaEngine::MenuBarTint)>
        menuBarItem;
    /// The application's icon: the live tile of the reading, or the plain icon.
    std::function<corla::AnyView(const GlanceReading&, bool showsValue)> dockIcon;
    /// The widget in a skin and size, at the widget's real size.
    std::function<corla::AnyView(const GlanceReading&, CorlaEngine::WidgetSkin, CorlaEngine::WidgetSize)> widget;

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
