#pragma once

#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Store/GlanceReading.h"

#include <QColor>

namespace FeatureSettings {

/// The live icon as it will look, drawn from a glance reading with colours of its own: a
/// rounded square page with a coloured band across its top 0.32 holding the trend arrow or a
/// symbol, and the value (or the placeholder bars) below. It fills the largest square that
/// fits; a picture only.
struct DockTilePreview {
    CorlaEngine::GlanceReading reading;

    /// The band's height as a share of the tile's side.
    static constexpr double bandShare = 0.32;

    /// What the band shows.
    enum class BandGlyph { none, arrow, noSignal, clock };
    BandGlyph bandGlyph() const;
    /// Whether the number is withheld behind the placeholder bars.
    bool showsPlaceholder() const;

    /// The five colours of a snapshot in a palette variant.
    struct Colors {
        QColor pageTop;
        QColor pageBottom;
        QColor band;
        QColor bandInk;
        QColor valueInk;
    };
    Colors colors(corla::PaletteVariant variant) const;

    /// `color` moved `t` of the way towards black in a perceptual colour space (OKLab).
    static QColor darkened(const QColor& color, double t);

    QSizeF sizeThatFits(const corla::RenderContext&) const { return {128, 128}; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
};

} // namespace FeatureSettings
