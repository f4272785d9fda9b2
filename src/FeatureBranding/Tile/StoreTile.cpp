/*
 * Draws and describes the tile from a store, timed by the store's own clock, and gives nothing to
 * draw, say or redraw while no store is set.
 */
#include "FeatureBranding/Tile/StoreTile.h"

#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureBranding/Tile/DockTileContent.h"
#include "FeatureBranding/Tile/DockTileSchedule.h"
#include "FeatureBranding/Tile/DockTileView.h"

namespace FeatureBranding {

void StoreTile::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    if (!store) {
        return;
    }
    TileFace{DockTileContent::make(*store, store->now(), context.locale), std::nullopt}.paint(painter, rect, context);
}

corla::AccessibleText StoreTile::accessibility(const corla::RenderContext& context) const
{
    if (!store) {
        return {};
    }
    // The clock is read once so that the content and the spoken description belong to the same
    // moment.
    const Date now = store->now();
    const auto content = DockTileContent::make(*store, now, context.locale);
    corla::AccessibleText text = TileFace{content, std::nullopt}.accessibility(context);
    text.label = QStringLiteral("Dock icon preview");
    text.value = content ? DockTileContent::spokenDescription(*store, now, context.locale) : QString();
    return text;
}

std::optional<corla::Date> StoreTile::nextRedraw(const corla::RenderContext&) const
{
    if (!store) {
        return std::nullopt;
    }
    const Date now = store->now();
    auto entries = DockTileSchedule::make(*store, now).entries(now);
    // Skipping the start matters: returning it would ask for a redraw at now instead of at the
    // following entry.
    entries.next(); // the start itself
    return entries.upcoming;
}

} // namespace FeatureBranding
