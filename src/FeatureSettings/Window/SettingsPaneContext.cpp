#include "FeatureSettings/Window/SettingsPaneContext.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"

namespace FeatureSettings {

QImage SettingsPaneContext::iconOrApplicationIcon() const
{
    if (!appIcon.isNull() || !art.appIcon) {
        return appIcon;
    }
    // Drawn at 256 pixels: sharp at 80 points on a display of up to three times the density.
    const corla::AnyView icon = art.appIcon();
    return corla::OffscreenRenderer::render(icon, theme.context(), 2, QSizeF(128, 128));
}

} // namespace FeatureSettings
