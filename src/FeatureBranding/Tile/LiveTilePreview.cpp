/*
 * Turns a glance reading into tile content, starting from the lost-signal placeholder and
 * upgrading it as the reading passes further checks, and paints it through TileFace.
 */
#include "FeatureBranding/Tile/LiveTilePreview.h"

#include "FeatureBranding/Tile/DockTileView.h"

namespace FeatureBranding {

using Reason = DockTileContent::Reason;

DockTileContent LiveTilePreview::content(const CorlaEngine::GlanceReading& reading, const QLocale& locale)
{
    DockTileContent content{DockTileContent::Placeholder{}, DockTileContent::NotCurrent{Reason::signalLost},
                            reading.unit, reading.isDemo};
    if (!reading.mgdL || reading.freshness.kind() == corla::Freshness::Kind::signalLoss) {
        return content;
    }
    const QString text = DockTileContent::valueText(*reading.mgdL, reading.unit, locale);
    // A fresh reading without a status is shown as old too, since the Status badge below
    // dereferences the status.
    if (!reading.freshness.isFresh() || !reading.status) {
        content.value = DockTileContent::Old{text};
        content.badge = DockTileContent::NotCurrent{Reason::delayed};
        return content;
    }
    content.value = DockTileContent::Current{text};
    // An unknown trend is drawn like no trend.
    std::optional<corla::TrendArrow> trend = reading.trend;
    if (trend == corla::TrendArrow::unknown) {
        trend.reset();
    }
    content.badge = DockTileContent::Status{*reading.status, trend};
    return content;
}

void LiveTilePreview::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& outer) const
{
    // The context is copied so that its now can be the reading's own. The face's content stays
    // unset when the value is hidden, which makes TileFace draw the application icon.
    corla::RenderContext context = outer;
    context.now = reading.now;
    TileFace face;
    if (showsValue) {
        face.content = content(reading, context.locale);
    }
    face.paint(painter, rect, context);
}

} // namespace FeatureBranding
