/*
 * Wires the settings window's own previews into the callables of a SurfaceArt. Each callable
 * builds a new view from the reading it is given, so the result holds no reading of its own.
 */
#include "FeatureSettings/Previews/SurfaceArt.h"

#include "FeatureSettings/Previews/DockTilePreview.h"
#include "FeatureSettings/Previews/GlassWidgetPreview.h"
#include "FeatureSettings/Previews/LCDWidgetPreview.h"
#include "FeatureSettings/Previews/MenuBarItemPreview.h"

namespace FeatureSettings {

namespace {

/// A view inset by a share of the side of the square it is given.
struct Inset {
    corla::AnyView content;
    double share = 0;

    QSizeF sizeThatFits(const corla::RenderContext& c) const { return content.sizeThatFits(c); }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& c) const
    {
        // A share of 0.08 takes 4 points off each side of a 50-point square.
        const double d = share * std::min(rect.width(), rect.height());
        content.paint(painter, rect.adjusted(d, d, -d, -d), c);
    }
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
};

} // namespace

SurfaceArt SurfaceArt::standard(std::function<corla::AnyView()> appIcon)
{
    SurfaceArt art;
    // Copied before the capture below moves the parameter away; in the other order this member
    // could end up empty.
    art.appIcon = appIcon;
    art.menuBarItem = [](const GlanceReading& reading, CorlaEngine::MenuBarStyle style,
                         CorlaEngine::MenuBarTint tint) -> corla::AnyView {
        return MenuBarItemPreview{reading, style, tint};
    };
    art.dockIcon = [appIcon = std::move(appIcon)](const GlanceReading& reading, bool showsValue) -> corla::AnyView {
        // The plain icon needs a callable to draw it; without one the live tile appears even when
        // no value is asked for.
        if (!showsValue && appIcon) {
            return appIcon();
        }
        return Inset{DockTilePreview{reading}, 0.08};
    };
    art.widget = [](const GlanceReading& reading, CorlaEngine::WidgetSkin skin,
                    CorlaEngine::WidgetSize size) -> corla::AnyView {
        // Any skin other than LCD gets the glass preview.
        if (skin == CorlaEngine::WidgetSkin::lcd) {
            return LCDWidgetPreview{reading, size};
        }
        return GlassWidgetPreview{reading, size};
    };
    return art;
}

} // namespace FeatureSettings
