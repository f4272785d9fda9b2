#pragma once

#include "FeatureBranding/Tile/LiveTilePreview.h"
#include "FeatureMenuBar/Label/MenuBarLabelPreview.h"
#include "FeatureSettings/Previews/SurfaceArt.h"
#include "FeatureWidget/Skins/WidgetSkinPreview.h"

namespace QuarnelBrenlowe {

// The surfaces' own drawings for the settings and onboarding previews: the tray item's
// label, the live icon (or the plain application icon) and the widget's skins. Header-only,
// so that the snapshot tool and the tests hand the windows exactly what the application
// hands them without linking the application.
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

} // namespace QuarnelBrenlowe
