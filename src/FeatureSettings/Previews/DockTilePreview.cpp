/*
 * Paints a square miniature of the app icon: a band with a glyph across the top and, on the page
 * below, the glucose value or placeholder bars. paint() takes its choices from colors(),
 * bandGlyph() and showsPlaceholder(), which each examine the same reading. Their answers also
 * guard its dereferences of the trend and the value, so their conditions and paint() must change
 * together. Most lengths are shares of the tile's side, which keeps the proportions at any size.
 * The helpers above them convert colours to OKLab and back for darkening.
 */
#include "FeatureSettings/Previews/DockTilePreview.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/TrendArrow.h"
#include "CorlaDesign/Widgets/SymbolGlyphs.h"
#include "FeatureSettings/Previews/MenuBarItemPreview.h"
#include "FeatureSettings/Previews/PreviewShapes.h"

#include <QLinearGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace FeatureSettings {

using corla::RenderContext;

namespace {

QColor srgb(double red, double green, double blue, double opacity = 1)
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(opacity));
}

QColor fromHex(std::uint32_t rgb, double opacity = 1)
{
    // Splits 0xRRGGBB into channels from 0 to 1: 0xFF8000 gives 1, about 0.502 and 0.
    return srgb(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, opacity);
}

QColor chrome(corla::CorlaColor role, corla::PaletteVariant variant)
{
    const corla::HexWithOpacity c = corla::hex(role, variant);
    return fromHex(c.rgb, c.opacity);
}

QColor status(corla::GlucoseColorRole role, corla::RangeStatus status, corla::PaletteVariant variant)
{
    return fromHex(corla::GlucosePalette::hex(role, status, variant));
}

double toLinear(double c)
{
    // Undoes the sRGB curve, which is a straight line near black and a power above it, because the
    // OKLab matrices expect linear light. An input of 0.5 gives about 0.214.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double toGamma(double c)
{
    // Converting back from OKLab can leave a channel slightly below 0 or above 1, so it is brought
    // into range before the curve is applied.
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

using Triple = std::array<double, 3>;

// Goes from linear light through three cone-like responses and their cube roots to lightness, in
// the first entry, and two colour axes. White comes out at about 1, 0, 0.
Triple oklab(const QColor& c)
{
    const double r = toLinear(c.redF());
    const double g = toLinear(c.greenF());
    const double b = toLinear(c.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// The inverse of oklab(), step by step: cubing undoes the cube roots, and both matrices are the
// inverses of those above. Changing a coefficient in one function breaks the round trip unless the
// other follows.
QColor fromOklab(const Triple& lab, double opacity)
{
    const double l = std::pow(lab[0] + 0.3963377774 * lab[1] + 0.2158037573 * lab[2], 3);
    const double m = std::pow(lab[0] - 0.1055613458 * lab[1] - 0.0638541728 * lab[2], 3);
    const double s = std::pow(lab[0] - 0.0894841775 * lab[1] - 1.2914855480 * lab[2], 3);
    return srgb(toGamma(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
                toGamma(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
                toGamma(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s), opacity);
}

} // namespace

// Mixes the colour towards black by the share t and keeps its opacity: 0 leaves it as it is, 1
// gives black. With t at 0.14 the coordinates shrink to 0.86, and the cubing on the way back
// leaves about 0.64 of the linear light.
QColor DockTilePreview::darkened(const QColor& color, double t)
{
    const Triple from = oklab(color);
    // Black is the origin of OKLab: the mix scales every coordinate.
    return fromOklab({from[0] * (1 - t), from[1] * (1 - t), from[2] * (1 - t)}, color.alphaF());
}

DockTilePreview::BandGlyph DockTilePreview::bandGlyph() const
{
    // A missing value outranks the freshness: even a fresh reading without one shows the no-signal
    // glyph.
    if (!reading.mgdL) {
        return BandGlyph::noSignal;
    }
    switch (reading.freshness.kind()) {
    case corla::Freshness::Kind::fresh:
        // An arrow is promised only when a trend is present and known, which is what lets paint()
        // dereference it unchecked.
        return reading.trend && *reading.trend != corla::TrendArrow::unknown ? BandGlyph::arrow : BandGlyph::none;
    case corla::Freshness::Kind::signalLoss:
        return BandGlyph::noSignal;
    case corla::Freshness::Kind::stale:
        return BandGlyph::clock;
    }
    return BandGlyph::none;
}

bool DockTilePreview::showsPlaceholder() const
{
    // A stale reading is not included, so its last value stays on the tile with a clock in the
    // band. A false result means that mgdL is set, and paint() depends on that.
    return !reading.mgdL || reading.freshness.kind() == corla::Freshness::Kind::signalLoss;
}

DockTilePreview::Colors DockTilePreview::colors(corla::PaletteVariant variant) const
{
    const bool dark = corla::isDark(variant);
    Colors c;
    c.pageTop = dark ? srgb(0.19, 0.19, 0.19) : srgb(1, 1, 1);
    c.pageBottom = dark ? srgb(0.11, 0.11, 0.11) : srgb(0.95, 0.95, 0.97);
    // A reading that is out of date or has no status turns neutral. Returning here also keeps the
    // status from being dereferenced below when there is none.
    if (!reading.isCurrent() || !reading.status) {
        c.band = chrome(corla::CorlaColor::neutralFill, variant);
        c.bandInk = chrome(corla::CorlaColor::neutralInk, variant);
        c.valueInk = dark ? srgb(0.68, 0.68, 0.70) : srgb(0.47, 0.47, 0.49);
        return c;
    }
    const QColor fill = status(corla::GlucoseColorRole::fill, *reading.status, variant);
    const QColor ink = status(corla::GlucoseColorRole::ink, *reading.status, variant);
    c.bandInk = ink;
    // An urgent low colours the whole tile and not just the band. The band is darkened by 0.14 and
    // the foot of the page by only 0.06, so the band still stands out from the page.
    if (*reading.status == corla::RangeStatus::urgentLow) {
        c.band = darkened(fill, 0.14);
        c.valueInk = ink;
        c.pageTop = fill;
        c.pageBottom = darkened(fill, 0.06);
        return c;
    }
    c.band = fill;
    c.valueInk = dark ? srgb(0.96, 0.96, 0.96) : srgb(0.11, 0.11, 0.12);
    return c;
}

void DockTilePreview::paint(QPainter& painter, const QRectF& rect, const RenderContext& outer) const
{
    // Works on a copy whose clock is set to the reading's own time, so whatever is drawn with it
    // goes by that moment and the caller's context stays untouched.
    RenderContext context = outer;
    context.now = reading.now;
    const double s = std::min(rect.width(), rect.height());
    // An empty rectangle draws nothing, and leaving before save() keeps the painter's state stack
    // balanced.
    if (s <= 0) {
        return;
    }
    // The largest square that fits, centred: a 232 by 96 rectangle at the origin gives a side of
    // 96 with its left edge at 68.
    const QRectF tile(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s);
    const Colors c = colors(context.variant());
    const QPainterPath shape = corla::continuousRoundedRect(tile, 0.225 * s);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted before the clip is set, which would cut away the part of the shadow that falls
    // outside the tile.
    corla::paintShadows(painter, shape, {corla::Corla::Shadow{0.22, 0.03 * s, 0, 0.015 * s}});
    painter.setClipPath(shape, Qt::IntersectClip);
    QLinearGradient page(tile.topLeft(), tile.bottomLeft());
    page.setColorAt(0, c.pageTop);
    page.setColorAt(1, c.pageBottom);
    painter.fillRect(tile, page);

    const double h = bandShare * s;
    const QRectF band(tile.left(), tile.top(), s, h);
    painter.fillRect(band, c.band);
    switch (bandGlyph()) {
    case BandGlyph::arrow: {
        const double side = 0.76 * h;
        corla::TrendArrowView arrow;
        arrow.trend = *reading.trend;
        arrow.weight = 0.17;
        arrow.color = c.bandInk;
        arrow.paint(painter, QRectF(band.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), context);
        break;
    }
    case BandGlyph::noSignal:
    case BandGlyph::clock: {
        const double side = 0.56 * h;
        // Clock and no-signal share size and place; only the symbol's name differs.
        corla::widgets::paintSymbol(painter,
                                    bandGlyph() == BandGlyph::clock ? "clock" : "antenna.radiowaves.left.and.right.slash",
                                    QRectF(band.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), c.bandInk);
        break;
    }
    case BandGlyph::none:
        break;
    }

    const QRectF valueArea(tile.left(), band.bottom(), s, s - h);
    // Values in mmol/L carry a decimal and tend to be longer, as 10.0 is beside 180, so they start
    // smaller: on a side of 96 the type is about 39 points against 45.
    const double f = (reading.unit == corla::GlucoseUnit::mmolL ? 0.41 : 0.47) * s;
    if (showsPlaceholder()) {
        // The second measure never drops below 2, so the bars stay visible on tiny tiles: with a
        // side of 24 and mg/dL, 0.11 of the type size would be only about 1.2.
        const PlaceholderBars bars{0.15 * s, std::max(0.11 * f, 2.0), c.valueInk};
        bars.paint(painter, valueArea, context);
    } else {
        const QString text = MenuBarItemPreview::valueText(*reading.mgdL, reading.unit, context.locale);
        corla::CorlaFont font;
        font.weight = corla::FontWeight::bold;
        font.design = corla::FontDesign::rounded;
        font.pointSize = f;
        font.tracking = -0.03 * f;
        // One line, shrinking to half its size at most to fit between the side paddings.
        const double room = s - 2 * 0.06 * s;
        // On a side of 96 the room is 84.48. A text 100 wide is scaled by about 0.84, while one
        // 200 wide would need 0.42 and stops at 0.5. The tracking shrinks with the type, as it is
        // a share of its size.
        const double natural = corla::TextLine::width(text, font);
        if (natural > room && natural > 0) {
            const double scale = std::max(0.5, room / natural);
            font = font.withPointSize(f * scale).withTracking(-0.03 * f * scale);
        }
        // Keeps its full height but sits slightly higher than the area, by 0.02 of the unscaled
        // type size.
        const QRectF box(valueArea.left() + 0.06 * s, valueArea.top() - 0.02 * f, room, valueArea.height());
        corla::drawTextLine(painter, box, text, font, c.valueInk, Qt::AlignHCenter);
    }
    painter.restore();

    // The restore above dropped the clip and the antialiasing hint, so the outline is drawn
    // unclipped and has to ask for smooth edges again.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    corla::strokeInside(painter, corla::insetContinuousRoundedRect(tile, 0.225 * s, 0.25),
                        corla::withOpacity(Qt::black, context.isDark() ? 0.5 : 0.12), 0.5);
    painter.restore();
}

} // namespace FeatureSettings
