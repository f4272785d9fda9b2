/*
 * Draws four reference sheets of the design system: palette, tokens, symbols and surfaces. Each
 * sheet reports a size from its own layout constants and paints with the same colour, font, symbol
 * and surface code that it documents, so a changed token shows up here by itself. Size and paint
 * must agree on the layout; where a static rectangle function exists, painting goes through it.
 * Painter state is saved before it is changed and restored at the end.
 */
#include "CorlaDesign/Foundation/DesignSwatches.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <QStringList>

#include <array>

namespace corla {

namespace {
// The length is passed along because a string_view need not end in a null character.
QString name(std::string_view raw) { return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())); }
const CorlaFont& labelFont()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const CorlaFont f = font(TextStyle::caption2);
    return f;
}
} // namespace

// Relative to the sheet's top left, which is why paint translates first. Row 0 holds the chrome
// roles and the rows after it one band each.
QRectF PaletteSwatches::swatchRect(int row, int column)
{
    return {padding + labelWidth + column * (swatch + gap), padding + headerHeight + row * (swatch + gap), swatch,
            swatch};
}

QSizeF PaletteSwatches::sizeThatFits(const RenderContext&) const
{
    const double columns = static_cast<double>(allCorlaColors.size());
    const double rows = 1 + static_cast<double>(allRangeStatuses.size());
    // Every column and row brings a gap, so the one after the last is taken off again. The width
    // counts chrome roles alone; a band row fits as long as it has no more roles than that.
    return {2 * padding + labelWidth + columns * (swatch + gap) - gap,
            2 * padding + headerHeight + rows * (swatch + gap) - gap + footerHeight};
}

// Colours follow the sheet's own variant and the context is ignored, so light and dark sheets can
// be drawn side by side.
void PaletteSwatches::paint(QPainter& painter, const QRectF& rect, const RenderContext&) const
{
    painter.save();
    painter.translate(rect.topLeft());
    painter.fillRect(QRectF(QPointF(0, 0), rect.size()), color(CorlaColor::window, variant));
    painter.setPen(isDark(variant) ? QColor(Qt::white) : QColor(Qt::black));
    const double ascent = TextLine::ascent(labelFont());
    int column = 0;
    for (CorlaColor role : allCorlaColors) {
        const QRectF r = swatchRect(0, column++);
        painter.fillRect(r, color(role, variant));
        // The role's name reads upwards above its column.
        painter.save();
        // After the quarter turn the text's ascent points left, so the baseline starts half an
        // ascent right of the centre to look centred. The translation must come before the
        // rotation, which turns about the new origin.
        painter.translate(r.center().x() + ascent / 2 - 1, r.top() - 4);
        painter.rotate(-90);
        TextLine::draw(painter, QPointF(0, 0), name(rawValue(role)), labelFont());
        painter.restore();
    }
    const auto rowLabel = [&](int row, const QString& text) {
        const QRectF r = swatchRect(row, 0);
        // The text is placed by its baseline, so half the ascent is added to centre it on the row.
        TextLine::draw(painter, QPointF(padding, r.center().y() + ascent / 2 - 1), text, labelFont());
    };
    rowLabel(0, QStringLiteral("chrome"));
    int row = 1;
    for (RangeStatus status : allRangeStatuses) {
        rowLabel(row, name(rawValue(status)));
        column = 0;
        for (GlucoseColorRole role : allGlucoseColorRoles) {
            painter.fillRect(swatchRect(row, column++), GlucosePalette::color(role, status, variant));
        }
        ++row;
    }
    QString roles;
    for (GlucoseColorRole role : allGlucoseColorRoles) {
        roles += (roles.isEmpty() ? QString() : QStringLiteral(" · ")) + name(rawValue(role));
    }
    // The loop leaves row one past the last band, hence row - 1.
    const QRectF last = swatchRect(row - 1, 0);
    TextLine::draw(painter, QPointF(last.left(), last.bottom() + 4 + ascent), QStringLiteral("bands: ") + roles,
                   labelFont());
    painter.restore();
}

AccessibleText PaletteSwatches::accessibility(const RenderContext&) const
{
    // The variant is given as the value, since it is what tells one palette sheet from another.
    return {QStringLiteral("Palette"), QString::fromUtf8(rawValue(variant).data()), AccessibleRole::image};
}

namespace {
constexpr double margin = 16;
constexpr std::array<double, 8> spacings{Corla::Spacing::xxs, Corla::Spacing::xs, Corla::Spacing::s,
                                         Corla::Spacing::m,   Corla::Spacing::l,  Corla::Spacing::xl,
                                         Corla::Spacing::xxl, Corla::Spacing::xxxl};
constexpr std::array<double, 5> radii{Corla::Radius::panel, Corla::Radius::card, Corla::Radius::tile,
                                      Corla::Radius::control, Corla::Radius::mark};
constexpr std::array<Corla::Elevation, 3> elevations{Corla::Elevation::flat, Corla::Elevation::raised,
                                                     Corla::Elevation::floating};
constexpr double barHeight = 6;
// Room for 8 bars, matching the length of spacings: 16 + 8 * 10 + 16 = 112. A ninth token needs
// this number changed too.
constexpr double rowTop = margin + 8 * (barHeight + 4) + margin;
constexpr double tile = 64;
// Below two rows of tiles, radii and then elevations: 112 + 2 * 80 = 272.
constexpr double valueTop = rowTop + 2 * (tile + margin);
} // namespace

// The bar is as wide as the token it shows. Bars start 10 points apart: index 0 at y = 16, index 1
// at 26.
QRectF TokenSwatches::spacingBar(int index)
{
    return {margin, margin + index * (barHeight + 4), spacings[static_cast<std::size_t>(index)], barHeight};
}

QSizeF TokenSwatches::sizeThatFits(const RenderContext&) const
{
    double valuesWidth = 0;
    for (GlucoseValueSize size : allGlucoseValueSizes) {
        valuesWidth += TextLine::width(QStringLiteral("120"), Font::glucoseValue(size)) + margin;
    }
    // Five tiles, one per radius, are the wider of the two tile rows: 5 * 80 = 400. The height
    // below reserves space for the hero size, so a larger value size would need more.
    const double tilesWidth = 5 * (tile + margin);
    return {margin + std::max(valuesWidth, tilesWidth), valueTop + valuePointSize(GlucoseValueSize::hero) * 1.3 + margin};
}

void TokenSwatches::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const PaletteVariant variant = context.variant();
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), rect.size()), color(CorlaColor::window, variant));
    for (int i = 0; i < static_cast<int>(spacings.size()); ++i) {
        painter.fillRect(spacingBar(i), color(CorlaColor::accent, variant));
    }
    double x = margin;
    for (double radius : radii) {
        // Flat for every radius, so the corners are the only difference between these tiles.
        const CardSurface card{radius, CorlaColor::card, Corla::Elevation::flat};
        const QRectF r(x, rowTop, tile, tile);
        card.paintBackground(painter, r, context);
        card.paintBorder(painter, r, context);
        x += tile + margin;
    }
    x = margin;
    for (Corla::Elevation elevation : elevations) {
        // Here the radius is fixed and the elevation varies. The background goes first so that the
        // border lies on top of it.
        const CardSurface card{Corla::Radius::tile, CorlaColor::card, elevation};
        const QRectF r(x, rowTop + tile + margin, tile, tile);
        card.paintBackground(painter, r, context);
        card.paintBorder(painter, r, context);
        x += tile + margin;
    }
    x = margin;
    painter.setPen(color(CorlaColor::accent, variant));
    for (GlucoseValueSize size : allGlucoseValueSizes) {
        const CorlaFont font = Font::glucoseValue(size);
        // Adding each font's own ascent lines the samples up at the top rather than on a shared
        // baseline.
        TextLine::draw(painter, QPointF(x, valueTop + TextLine::ascent(font)), QStringLiteral("120"), font);
        x += TextLine::width(QStringLiteral("120"), font) + margin;
    }
    painter.restore();
}

AccessibleText TokenSwatches::accessibility(const RenderContext&) const
{
    return {QStringLiteral("Design tokens"), QString(), AccessibleRole::image};
}

QSizeF SymbolSwatches::sizeThatFits(const RenderContext&) const
{
    const auto count = static_cast<int>(Symbols::names().size());
    // Integer division rounded up, so a partly filled last row still counts: with 4 columns, 9
    // symbols take (9 + 3) / 4 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    return {columns * (cell + labelWidth), rows * cell};
}

void SymbolSwatches::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    painter.fillRect(rect, color(CorlaColor::window, context.variant()));
    int i = 0;
    painter.save();
    painter.setPen(foregroundColor(ForegroundStyle::primary, context));
    for (std::string_view symbol : Symbols::names()) {
        // The remainder gives the column and the quotient the row, filling left to right. This
        // sheet adds the rectangle's origin itself instead of translating the painter.
        const double left = rect.left() + (i % columns) * (cell + labelWidth);
        const double top = rect.top() + (i / columns) * cell;
        // Four points are left free on each side of the symbol.
        const QRectF box(left + 4, top + 4, cell - 8, cell - 8);
        Symbols::paint(painter, symbol, box, color(CorlaColor::accent, context.variant()));
        TextLine::draw(painter, QPointF(left + cell, top + cell / 2 + TextLine::ascent(labelFont()) / 2 - 1),
                       name(symbol), labelFont());
        ++i;
    }
    painter.restore();
}

AccessibleText SymbolSwatches::accessibility(const RenderContext&) const
{
    return {QStringLiteral("Symbols"), QString(), AccessibleRole::image};
}

QRectF SurfaceSwatches::sampleRect(int index)
{
    // Samples stand in one row, each three quarters as high as wide, with a margin before the
    // first and after each.
    return {margin + index * (panel + margin), margin, panel, panel * 0.75};
}

QSizeF SurfaceSwatches::sizeThatFits(const RenderContext&) const
{
    // Five samples: two of glass and one for each of the three elevations.
    return {margin + 5 * (panel + margin), 2 * margin + panel * 0.75};
}

void SurfaceSwatches::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const PaletteVariant variant = context.variant();
    painter.save();
    painter.translate(rect.topLeft());
    painter.fillRect(QRectF(QPointF(0, 0), rect.size()), color(CorlaColor::window, variant));
    // Stripes of the band colours behind the glass samples.
    double x = 0;
    int i = 0;
    // Stops at the left edge of sample 2, the first card, so the stripes lie behind the glass
    // samples. Each stripe is 10 wide and starts 20 after the previous one, leaving the window
    // colour between them.
    while (x < 2 * (panel + margin) + margin) {
        const RangeStatus band = allRangeStatuses[static_cast<std::size_t>(i++ % 5)];
        painter.fillRect(QRectF(x, 0, 10, rect.height()), GlucosePalette::color(GlucoseColorRole::fill, band, variant));
        x += 20;
    }
    RenderContext solid = context;
    // Set on a copy, so the second glass sample shows the reduced-transparency look while the
    // others keep the caller's setting.
    solid.reduceTransparency = true;
    const GlassSurface glass = GlassSurface::withCornerRadius(Corla::Radius::panel - 4);
    glass.paintBackground(painter, sampleRect(0), context);
    glass.paintBorder(painter, sampleRect(0), context);
    glass.paintBackground(painter, sampleRect(1), solid);
    glass.paintBorder(painter, sampleRect(1), solid);
    // Samples 0 and 1 are the glass ones, so the cards continue at 2. The names below must keep
    // this same order.
    int index = 2;
    for (Corla::Elevation elevation : elevations) {
        const CardSurface card{Corla::Radius::card, CorlaColor::card, elevation};
        card.paintBackground(painter, sampleRect(index), context);
        card.paintBorder(painter, sampleRect(index), context);
        ++index;
    }
    // Each sample named at its bottom left, in the text colour of what it is.
    const QStringList names{QStringLiteral("glass"), QStringLiteral("glass, opaque"), QStringLiteral("flat"),
                            QStringLiteral("raised"), QStringLiteral("floating")};
    for (int n = 0; n < names.size(); ++n) {
        const QRectF r = sampleRect(n);
        // Text on the translucent sample takes the context the glass provides for its content; the
        // other samples use the plain one.
        const RenderContext inside = n == 0 ? glass.contentContext(context) : context;
        painter.setPen(foregroundColor(ForegroundStyle::primary, inside));
        TextLine::draw(painter, QPointF(r.left() + 8, r.bottom() - 8), names[n], labelFont());
    }
    painter.restore();
}

AccessibleText SurfaceSwatches::accessibility(const RenderContext&) const
{
    return {QStringLiteral("Surfaces"), QString(), AccessibleRole::image};
}

} // namespace corla
