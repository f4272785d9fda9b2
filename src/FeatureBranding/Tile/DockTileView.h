#pragma once

#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Rendering/RenderContext.h"
#include "FeatureBranding/Tile/DockTileContent.h"
#include "FeatureBranding/Tile/TileColors.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <optional>

namespace FeatureBranding {

// The live icon: on the application icon's plate, a capsule near the top with the band
// colour and trend arrow (or a symbol saying why there is no current value), the value
// below it (a number, three placeholder bars or a warm-up bar), and demo marks. Every
// measure is a fraction of the plate width, so one drawing serves every size.
struct LiveTile {
    DockTileContent content;
    corla::PaletteVariant variant = corla::PaletteVariant::light;

    QSizeF sizeThatFits(const corla::RenderContext&) const { return {128, 128}; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext&) const;
};

// The tile for an optional content: without one, the application icon. Without a variant
// override the variant follows the context's colour scheme and contrast.
struct TileFace {
    std::optional<DockTileContent> content;
    std::optional<corla::PaletteVariant> variantOverride;

    QSizeF sizeThatFits(const corla::RenderContext&) const { return {128, 128}; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

// The parts of the tile, each drawn into the frame it is given.
namespace TileParts {
// The symbol of a reason, fitted into `frame` keeping its proportions.
void reasonSymbol(QPainter& painter, DockTileContent::Reason reason, const QRectF& frame, const QColor& colour);
void warmupBar(QPainter& painter, double progress, const QRectF& frame, const QColor& track, const QColor& fill);
void placeholderBars(QPainter& painter, const QRectF& frame, const QColor& colour);
// Both over the plate rectangle `plate`; the caller clips to the plate.
void demoSash(QPainter& painter, const QRectF& plate, const QColor& colour);
void demoHatching(QPainter& painter, const QRectF& plate, const QColor& colour);
} // namespace TileParts

} // namespace FeatureBranding
