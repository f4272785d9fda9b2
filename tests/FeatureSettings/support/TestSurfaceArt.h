#pragma once

#include "FeatureBranding/Tile/LiveTilePreview.h"
#include "FeatureMenuBar/Label/MenuBarLabelPreview.h"
#include "FeatureSettings/Previews/SurfaceArt.h"
#include "FeatureWidget/Skins/WidgetSkinPreview.h"

namespace FeatureSettingsTests {

/// The surfaces' own drawings, wired as the application shell wires them.
inline FeatureSettings::SurfaceArt surfaceArt()
{
    FeatureSettings::SurfaceArt art;
    art.menuBarItem = [](const CorlaEngine::GlanceReading& reading, CorlaEngine::MenuBarStyle style,
                         CorlaEngine::MenuBarTint tint) -> corla::AnyView {
        return FeatureMenuBar::MenuBarLabelPreview{reading, style, tint};
    };
    art.dockIcon = [](const CorlaEngine::GlanceReading& reading, bool showsValue) -> corla::AnyView {
        return FeatureBranding::LiveTilePreview{reading, showsValue};
    };
    art.widget = [](const CorlaEngine::GlanceReading& reading, CorlaEngine::WidgetSkin skin,
                    CorlaEngine::WidgetSize size) -> corla::AnyView {
        return FeatureWidget::WidgetSkinPreview{reading, skin, size};
    };
    return art;
}

} // namespace FeatureSettingsTests
