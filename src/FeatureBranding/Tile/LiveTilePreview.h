#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Store/GlanceReading.h"
#include "FeatureBranding/Tile/DockTileContent.h"

namespace FeatureBranding {

/// The live icon's own tile for a glance reading, as the settings and onboarding windows
/// preview it; with `showsValue` false, the plain application icon instead.
struct LiveTilePreview {
    CorlaEngine::GlanceReading reading;
    bool showsValue = true;

    /// The tile's content for the reading: the value with its band and trend while fresh,
    /// the old value under the delayed badge while stale, the placeholder once the signal
    /// is lost or without a value.
    static DockTileContent content(const CorlaEngine::GlanceReading& reading, const QLocale& locale);

    QSizeF sizeThatFits(const corla::RenderContext&) const { return {128, 128}; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    /// Previews are pictures of a choice: the settings row speaks for them.
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
};

} // namespace FeatureBranding
