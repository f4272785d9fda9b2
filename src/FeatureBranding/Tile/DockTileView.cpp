/*
 * Draws the live icon tile from a DockTileContent. LiveTile::paint() fits a square into the given
 * rectangle and draws the plate's shadow, then the page, the badge capsule, the value and the demo
 * marks into an offscreen layer clipped to the plate, and last the rim. The helpers in TileParts
 * draw single elements and leave the clipping to their caller. Sizes inside the plate are
 * fractions of its width W, so the proportions hold at every size. TileFace paints either this
 * tile or, without content, the AppIconView.
 */
#include "FeatureBranding/Tile/DockTileView.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/InkRun.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Views/TrendArrow.h"
#include "FeatureBranding/AppIcon/AppIconView.h"
#include "FeatureBranding/Plate/IconPlate.h"
#include "FeatureBranding/Plate/Layer.h"

#include <QFont>
#include <QLinearGradient>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace FeatureBranding {

namespace {

using Reason = DockTileContent::Reason;

// The glyphs of the icon font the interface already ships (Material Icons) that stand for
// each reason.
char16_t reasonGlyph(Reason reason)
{
    // With no default case, a compiler can warn when a Reason is added without a glyph. The return
    // after the switch covers values outside the enum.
    switch (reason) {
    case Reason::delayed:
        return 0xE8B5; // schedule
    case Reason::signalLost:
        return 0xF087; // wifi_tethering_off
    case Reason::offline:
    case Reason::serviceTrouble:
        return 0; // from the symbol table, with its exclamation badge
    case Reason::paused:
        return 0xE034; // pause
    case Reason::needsAttention:
        return 0xE645; // priority_high
    case Reason::sensorWarmingUp:
        return 0xE425; // timer
    case Reason::sensorEnded:
        return 0xE5CD; // close
    case Reason::noReadings:
        return 0xE5D3; // more_horiz
    }
    return 0xE5D3;
}

QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

void drawValueText(QPainter& painter, const QString& text, const QRectF& area, double W, corla::GlucoseUnit unit,
                   const QColor& colour)
{
    const double F = (unit == corla::GlucoseUnit::mmolL ? 0.41 : 0.47) * W;
    corla::CorlaFont font;
    font.pointSize = F;
    font.weight = corla::FontWeight::bold;
    font.design = corla::FontDesign::rounded;
    // Set by the digits' ink, evenly apart and centred on it: with advances, a "1" stands off
    // its neighbours ("1 12") and pulls the number off centre.
    const corla::InkRun run(text, font, 0.1);
    // A margin of 0.05 W stays free on either side, so at W = 100 a full-width area offers 90. Ink
    // 120 wide is then scaled by 0.75, while ink 200 wide stops at the limit of 0.5 and, at 100,
    // still exceeds the margins.
    const double available = area.width() - 2 * 0.05 * W;
    QSizeF size = run.size();
    // Too wide: shrink, but never below half size.
    size *= size.width() > available && size.width() > 0 ? std::max(0.5, available / size.width()) : 1.0;
    run.paint(painter, QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), colour);
}

} // namespace

namespace TileParts {

void reasonSymbol(QPainter& painter, Reason reason, const QRectF& frame, const QColor& colour)
{
    // reasonGlyph() returns 0 for these two, so they must be handled before a glyph path is built.
    if (reason == Reason::offline || reason == Reason::serviceTrouble) {
        const double s = std::min(frame.width(), frame.height());
        corla::Symbols::paint(painter, reason == Reason::offline ? "wifi.exclamationmark" : "exclamationmark.icloud",
                              QRectF(frame.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), colour);
        return;
    }
    QFont font(corla::Symbols::iconFamily());
    // Only a working size: the outline is scaled to the frame below, so the final size depends on
    // the frame alone.
    font.setPixelSize(512);
    QPainterPath glyph;
    glyph.addText(0, 0, font, QString(QChar(reasonGlyph(reason))));
    const QRectF bounds = glyph.boundingRect();
    // An empty outline has no width or height to divide by, so nothing is drawn.
    if (bounds.isEmpty()) {
        return;
    }
    // The smaller ratio fits the glyph without distorting it. Bounds of 256 by 384 in a frame of
    // 38.4 by 24 give min(0.15, 0.0625), so the glyph becomes 16 by 24.
    const double k = std::min(frame.width() / bounds.width(), frame.height() / bounds.height());
    QTransform t;
    // The calls take effect on the glyph in reverse order: its centre moves to the origin, it is
    // scaled there, and then it is placed at the frame's centre. Centring uses the outline's
    // bounds, not the font's advance.
    t.translate(frame.center().x(), frame.center().y());
    t.scale(k, k);
    t.translate(-bounds.center().x(), -bounds.center().y());
    painter.fillPath(t.map(glyph), colour);
}

void warmupBar(QPainter& painter, double progress, const QRectF& frame, const QColor& track, const QColor& fill)
{
    painter.fillPath(corla::capsule(frame), track);
    // The fill is never narrower than it is high, so it stays a proper capsule and shows as a dot
    // at progress 0. In a frame of 62 by 8.5, a progress of 0.25 gives a width of 15.5 and 0 gives
    // 8.5.
    const double width = std::max(frame.width() * std::clamp(progress, 0.0, 1.0), frame.height());
    painter.fillPath(corla::capsule(QRectF(frame.topLeft(), QSizeF(width, frame.height()))), fill);
}

void placeholderBars(QPainter& painter, const QRectF& frame, const QColor& colour)
{
    const double gap = 0.12 * frame.width();
    // Three bars and two gaps fill the frame exactly: a width of 60 gives gaps of 7.2 and bars of
    // 15.2.
    const double bar = (frame.width() - 2 * gap) / 3;
    for (int i = 0; i < 3; ++i) {
        painter.fillPath(corla::capsule(QRectF(frame.left() + i * (bar + gap), frame.top(), bar, frame.height())),
                         colour);
    }
}

void demoSash(QPainter& painter, const QRectF& plate, const QColor& colour)
{
    const double W = plate.width();
    painter.save();
    // The origin moves to a point near the top left corner and the axes turn anticlockwise, so the
    // text rises to the right. The band's ends reach beyond the plate and rely on the caller's
    // clip.
    painter.translate(plate.topLeft() + QPointF(0.13 * W, 0.13 * W));
    painter.rotate(-45);
    const QRectF band(-0.3 * W, -0.06 * W, 0.6 * W, 0.12 * W);
    painter.fillRect(band, colour);
    corla::CorlaFont font;
    font.pointSize = 0.07 * W;
    font.weight = corla::FontWeight::bold;
    font.design = corla::FontDesign::rounded;
    font.tracking = 0.006 * W;
    const QString text = QStringLiteral("DEMO");
    const double width = corla::TextLine::width(text, font);
    const double ascent = corla::TextLine::ascent(font);
    const double descent = corla::TextLine::descent(font);
    painter.setPen(Qt::white);
    // Centres the text on the band in both directions. With an ascent of 6 and a descent of 2 the
    // baseline lies at 2, so the text extends from -4 to 4.
    corla::TextLine::draw(painter, QPointF(-width / 2, (ascent - descent) / 2), text, font);
    painter.restore();
}

void demoHatching(QPainter& painter, const QRectF& plate, const QColor& colour)
{
    const double step = 0.09 * plate.width();
    const double w = plate.width();
    const double h = plate.height();
    QPainterPath lines;
    // Each line moves right by h as it rises, so the first starts h to the left of the plate;
    // starting at 0 would leave the upper left triangle bare. Lines overshoot the sides and need
    // the caller's clip.
    for (double x = -h; x < w; x += step) {
        lines.moveTo(plate.left() + x, plate.top() + h);
        lines.lineTo(plate.left() + x + h, plate.top());
    }
    painter.strokePath(lines, QPen(colour, 0.4 * step));
}

} // namespace TileParts

void LiveTile::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    const double side = std::min(rect.width(), rect.height());
    // Leaves before save(), so this return needs no matching restore().
    if (!(side > 0)) {
        return;
    }
    const double scale = Layer::deviceScale(painter);
    const TileColors colours(content, variant);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the square: a rectangle of 200 by 100 shifts it right by 50. From here on the tile's
    // coordinates start at 0, as the IconPlate calls, which take only a side and a scale, expect.
    painter.translate(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2);

    // The compact shadow is chosen by device pixels, so 32 points at scale 2 count as 64. The
    // shadow goes straight to the painter because the layer's clip would cut off what lies outside
    // the plate.
    IconPlate::drawShadow(painter, side * scale < IconPlate::compactShadowBelowPixels, side, scale);

    const QRectF plate = IconPlate::rect(side, scale);
    const double W = plate.width();
    {
        Layer layer(painter, plate);
        QPainter& p = layer.painter();
        p.fillRect(plate, vertical(plate, colours.pageTop, colours.pageBottom));
        // The hatching comes before the capsule and the value so that its lines do not cross them.
        // The sash is drawn after them, on top.
        if (content.isDemo) {
            TileParts::demoHatching(p, plate, colours.hatching);
        }

        // The capsule leaves 0.19 W free on either side and ends 0.465 W below the plate's top.
        const QRectF capsuleArea(plate.left() + (W - 0.62 * W) / 2, plate.top() + 0.085 * W, 0.62 * W, 0.38 * W);
        const QPainterPath capsule = corla::capsule(capsuleArea);
        if (const auto* status = std::get_if<DockTileContent::Status>(&content.badge)) {
            p.fillPath(capsule, vertical(capsuleArea, colours.capsuleTop, colours.capsuleBottom));
            const double line = 0.012 * W;
            // The gradient ends at the centre, and its last, fully transparent colour continues
            // below, so only the upper half of the edge shines.
            QLinearGradient sheen(QPointF(capsuleArea.center().x(), capsuleArea.top()), capsuleArea.center());
            sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.32F));
            sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
            // A stroke is centred on its path, so the capsule is inset by half the line width to
            // keep the whole line inside.
            p.strokePath(corla::capsule(capsuleArea.adjusted(line / 2, line / 2, -line / 2, -line / 2)),
                         QPen(QBrush(sheen), line));
            if (status->trend) {
                // The arrow's square is 0.8 of the capsule's height, 30.4 at W = 100. Without a
                // trend the capsule stays empty.
                const double mark = 0.8 * 0.38 * W;
                corla::TrendArrowView arrow;
                arrow.trend = *status->trend;
                arrow.weight = 0.21;
                arrow.color = colours.capsuleInk;
                arrow.paint(p, QRectF(capsuleArea.center() - QPointF(mark / 2, mark / 2), QSizeF(mark, mark)), context);
            }
        } else {
            const Reason reason = std::get<DockTileContent::NotCurrent>(content.badge).reason;
            double symbolHeight = 0.66;
            if (reason == Reason::signalLost) {
                QColor fill = colours.capsuleTop;
                // Only the fill is faded; the dashed edge and the symbol use the ink at its own
                // opacity.
                fill.setAlphaF(fill.alphaF() * 0.35F);
                p.fillPath(capsule, fill);
                const double line = 0.03 * W;
                QPen dashed(colours.capsuleInk, line, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
                dashed.setMiterLimit(10);
                // Qt measures dashes in pen widths, hence the division by 0.03: dashes of 0.055 W
                // and gaps of 0.05 W. The round caps add half a pen width at each end, so dashes
                // look 0.085 W long and gaps 0.02 W.
                dashed.setDashPattern({0.055 / 0.03, 0.05 / 0.03});
                p.strokePath(corla::capsule(capsuleArea.adjusted(line / 2, line / 2, -line / 2, -line / 2)), dashed);
                symbolHeight = 0.62;
            } else {
                p.fillPath(capsule, vertical(capsuleArea, colours.capsuleTop, colours.capsuleBottom));
            }
            // At W = 100 the symbol's box is about 38.4 wide and 25.1 high, or 23.6 high for
            // signal loss.
            const QSizeF frame(0.62 * 0.62 * W, symbolHeight * 0.38 * W);
            TileParts::reasonSymbol(p, reason, QRectF(capsuleArea.center() - QPointF(frame.width() / 2, frame.height() / 2), frame),
                                    colours.capsuleInk);
        }

        // The value is centred in all that remains below the capsule, so changing the capsule's
        // height or top also moves the value.
        const QRectF valueArea(plate.left(), capsuleArea.bottom(), W, plate.bottom() - capsuleArea.bottom());
        const auto centred = [&](double w, double h) {
            return QRectF(valueArea.center() - QPointF(w / 2, h / 2), QSizeF(w, h));
        };
        if (const auto* current = std::get_if<DockTileContent::Current>(&content.value)) {
            drawValueText(p, current->text, valueArea, W, content.unit, colours.value);
        } else if (const auto* old = std::get_if<DockTileContent::Old>(&content.value)) {
            // Old and current values are drawn the same way; apart from the badge, only `colours`,
            // built from the content, can set them apart.
            drawValueText(p, old->text, valueArea, W, content.unit, colours.value);
        } else if (const auto* warmup = std::get_if<DockTileContent::Warmup>(&content.value)) {
            TileParts::warmupBar(p, warmup->progress, centred(0.62 * W, 0.085 * W), colours.track, colours.value);
        } else {
            TileParts::placeholderBars(p, centred(0.6 * W, 0.07 * W), colours.value);
        }

        if (content.isDemo) {
            TileParts::demoSash(p, plate, colours.sash);
        }
        // The clip must follow all drawing into the layer, since it trims what is already there:
        // page, hatching and sash together. finish() then ends the layer, so nothing may be drawn
        // through `p` afterwards.
        layer.clipTo(IconPlate::path(side, scale));
        layer.finish();
    }

    // The rim goes directly onto the painter after the layer, so it lies over the tile's edge and
    // is not cut by the clip.
    IconPlate::drawRim(painter, colours.rimStrength, side, scale);
    painter.restore();
}

corla::AccessibleText LiveTile::accessibility(const corla::RenderContext&) const
{
    // The label is fixed and carries no reading; DockTileContent::spokenDescription() is what puts
    // the state into words.
    return {QStringLiteral("Dock icon preview"), {}, corla::AccessibleRole::image};
}

void TileFace::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    if (!content) {
        AppIconView{}.paint(painter, rect, context);
        return;
    }
    // A variant set on the face takes precedence over the one from the context.
    LiveTile{*content, variantOverride.value_or(context.variant())}.paint(painter, rect, context);
}

corla::AccessibleText TileFace::accessibility(const corla::RenderContext& context) const
{
    // The same choice as in paint(), so the accessible text belongs to the picture that is drawn.
    if (!content) {
        return AppIconView{}.accessibility(context);
    }
    return LiveTile{*content, variantOverride.value_or(context.variant())}.accessibility(context);
}

} // namespace FeatureBranding
