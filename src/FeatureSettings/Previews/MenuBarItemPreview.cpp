/*
 * Builds the tray item afresh from a glance reading on each call and lets the resulting view
 * measure and paint itself. The small predicates look at the reading, style and tint; itemView
 * turns their answers into pieces, and PieceRow sets those pieces side by side. Measuring and
 * painting both go through itemView, so the width a caller reserves comes from the same pieces
 * that are drawn. Order matters inside it: form() and showsPlaceholder() are consulted before the
 * value is dereferenced. Apart from the two fonts, nothing is kept between calls.
 */
#include "FeatureSettings/Previews/MenuBarItemPreview.h"

#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/TrendArrow.h"
#include "CorlaDesign/Views/TrendBadge.h"
#include "CorlaDesign/Widgets/SymbolGlyphs.h"
#include "FeatureSettings/Previews/PreviewShapes.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace FeatureSettings {

using CorlaEngine::MenuBarStyle;
using CorlaEngine::MenuBarTint;
using corla::ForegroundStyle;
using corla::RenderContext;

namespace {

// Built on first use and then shared. Monospaced digits make the width of a change depend on how
// many digits it has, not on which ones.
const corla::CorlaFont& changeFont()
{
    static const corla::CorlaFont font = [] {
        corla::CorlaFont f;
        f.pointSize = 11;
        f.weight = corla::FontWeight::semibold;
        f.design = corla::FontDesign::rounded;
        f.monospacedDigits = true;
        return f;
    }();
    return font;
}

// symbolPiece takes its point size as the side of the square a symbol is drawn in.
const corla::CorlaFont& symbolFont()
{
    static const corla::CorlaFont font = [] {
        corla::CorlaFont f;
        f.pointSize = 11;
        f.weight = corla::FontWeight::semibold;
        return f;
    }();
    return font;
}

/// One part of a row: a text on the row's shared baseline, or a drawing centred across it.
/// `ink` is the colour to draw in; a knockout hands black.
struct Piece {
    // Fixed when the piece is made, so a row can be measured without drawing it.
    QSizeF size;
    // Its presence marks a text; PieceRow::paint tests it before it looks at `draw`.
    std::optional<corla::CorlaFont> font;
    QString text;
    std::function<void(QPainter&, const QRectF&, const QColor& ink, const RenderContext&)> draw;
};

// Measures with the font it also stores, so the reserved width belongs to the text later drawn.
Piece textPiece(const QString& text, const corla::CorlaFont& font)
{
    return {corla::TextLine::size(text, font), font, text, {}};
}

Piece drawingPiece(QSizeF size, std::function<void(QPainter&, const QRectF&, const QColor&, const RenderContext&)> draw)
{
    return {size, std::nullopt, {}, std::move(draw)};
}

/// Pieces side by side, centred in 18 points of height, each in its own ink unless the row
/// is told one ink for all.
struct Entry {
    Piece piece;
    // Overridden by the row's `ink` when that is set.
    QColor colour;
    /// Space before this piece; none takes the row's spacing.
    std::optional<double> gap = std::nullopt;
};

// Measures and paints by one rule: padding, then each piece preceded by its gap, except the first.
// Both methods must keep to it, or the pieces would no longer fill the width reported.
struct PieceRow {
    std::vector<Entry> pieces;
    double spacing = 0;
    double sidePadding = 0;
    std::optional<QColor> ink;

    QSizeF sizeThatFits(const RenderContext&) const
    {
        double width = 2 * sidePadding;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // A gap on the first piece is ignored. With spacing 3 and no padding, a 20-point
            // number and a 15-point glyph with a gap of 4 take 20 + 4 + 15 = 39 points.
            width += pieces[i].piece.size.width() + (i > 0 ? pieces[i].gap.value_or(spacing) : 0);
        }
        return {width, MenuBarItemPreview::height};
    }

    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
    {
        // Texts share one baseline: the one that centres the tallest text.
        double ascent = 0;
        double descent = 0;
        for (const auto& [piece, colour, gap] : pieces) {
            if (piece.font) {
                ascent = std::max(ascent, corla::TextLine::ascent(*piece.font));
                descent = std::max(descent, corla::TextLine::descent(*piece.font));
            }
        }
        // With an ascent of 12 and a descent of 4 the baseline lies 4 points below the centre, so
        // the text reaches 8 points to either side. Without a text both are 0 and the baseline
        // goes unused.
        const double baseline = rect.center().y() + (ascent - descent) / 2;
        double x = rect.left() + sidePadding;
        bool first = true;
        for (const auto& [piece, colour, gap] : pieces) {
            if (!first) {
                x += gap.value_or(spacing);
            }
            first = false;
            const QColor c = ink.value_or(colour);
            if (piece.font) {
                // Saved around the text so that its pen does not carry over to the next piece.
                painter.save();
                painter.setPen(c);
                corla::TextLine::draw(painter, QPointF(x, baseline), piece.text, *piece.font);
                painter.restore();
            } else if (piece.draw) {
                // Drawings ignore the baseline and are centred on the rectangle's height.
                piece.draw(painter,
                           QRectF(x, rect.center().y() - piece.size.height() / 2, piece.size.width(),
                                  piece.size.height()),
                           c, context);
            }
            x += piece.size.width();
        }
    }

    corla::AccessibleText accessibility(const RenderContext&) const { return {}; }
};

// The colour is left open until painting, so the same arrow serves as coloured ink in the pill and
// as the cut in a knockout.
Piece arrowPiece(corla::TrendArrow trend, double weight, double side)
{
    return drawingPiece(QSizeF(side, side), [trend, weight](QPainter& p, const QRectF& r, const QColor& ink,
                                                            const RenderContext& c) {
        corla::TrendArrowView arrow;
        arrow.trend = trend;
        arrow.weight = weight;
        arrow.color = ink;
        arrow.paint(p, r, c);
    });
}

// The drawing keeps the name as a view and not as a string, so the characters must outlive the
// piece; the callers here pass literals. The 11-point symbol sits in a 15-point box, 2 points in
// from each side.
Piece symbolPiece(std::string_view name)
{
    return drawingPiece(QSizeF(15, 15), [name](QPainter& p, const QRectF& r, const QColor& ink, const RenderContext&) {
        const double side = symbolFont().pointSize;
        corla::widgets::paintSymbol(p, name, QRectF(r.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), ink);
    });
}

QPainterPath capsule(const QRectF& r)
{
    QPainterPath path;
    const double radius = r.height() / 2;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Round only for a square rectangle, such as the 15 by 15 one the knockout glyph gets.
QPainterPath circle(const QRectF& r)
{
    QPainterPath path;
    path.addEllipse(r);
    return path;
}

} // namespace

QString MenuBarItemPreview::valueText(double mgdL, corla::GlucoseUnit unit, const QLocale& locale)
{
    return corla::GlucoseText::value(mgdL, unit, locale);
}

// The urgent low outranks the style, so even arrow-only turns into the pill. Once the reading is
// no longer current, the same low falls back to the form of its style.
MenuBarItemPreview::Form MenuBarItemPreview::form() const
{
    if (isCurrent() && reading.status == corla::RangeStatus::urgentLow) {
        return Form::urgentPill;
    }
    return style == MenuBarStyle::arrowOnly ? Form::glyph : Form::valueRow;
}

// The order of the tests is the rule: a missing value or a lost signal wins over a merely old
// value. Past the second test the status is known to be set, while the trend may still be missing.
MenuBarItemPreview::Glyph MenuBarItemPreview::glyph() const
{
    if (!reading.mgdL || reading.freshness.kind() == corla::Freshness::Kind::signalLoss) {
        return Glyph::noSignal;
    }
    if (!reading.freshness.isFresh() || !reading.status) {
        return Glyph::clock;
    }
    return tint == MenuBarTint::color ? Glyph::badge : Glyph::knockoutArrow;
}

// The styles without an arrow gain a glyph as soon as the reading is not current, which leaves
// room for the clock or the no-signal symbol to say why.
bool MenuBarItemPreview::rowShowsGlyph() const
{
    return style == MenuBarStyle::valueAndArrow || !isCurrent();
}

// The same test as the first one in glyph(), so the bars and the no-signal symbol go together. A
// false result also guarantees a value, which itemView relies on. An old value without signal loss
// keeps its number.
bool MenuBarItemPreview::showsPlaceholder() const
{
    return !reading.mgdL || reading.freshness.kind() == corla::Freshness::Kind::signalLoss;
}

bool MenuBarItemPreview::showsChange() const
{
    return style == MenuBarStyle::valueAndDelta && isCurrent() && reading.delta.has_value();
}

// The range colour goes to the number only in the styles that have no arrow; beside an arrow the
// number stays primary, and the badge is there to show the status. The first test also protects
// the dereference of the status below.
QColor MenuBarItemPreview::valueColor(const RenderContext& context) const
{
    if (!isCurrent() || !reading.status) {
        return corla::foregroundColor(ForegroundStyle::secondary, context);
    }
    if (tint == MenuBarTint::color && (style == MenuBarStyle::valueOnly || style == MenuBarStyle::valueAndDelta)) {
        return corla::GlucosePalette::color(corla::GlucoseColorRole::text, *reading.status, context.variant());
    }
    return corla::foregroundColor(ForegroundStyle::primary, context);
}

namespace {

/// The form of the item as one view.
corla::AnyView itemView(const MenuBarItemPreview& item, const RenderContext& context)
{
    const CorlaEngine::GlanceReading& reading = item.reading;
    const QColor primary = corla::foregroundColor(ForegroundStyle::primary, context);
    const QColor secondary = corla::foregroundColor(ForegroundStyle::secondary, context);
    const corla::TrendArrow trend = reading.trend.value_or(corla::TrendArrow::unknown);
    const corla::CorlaFont valueFont = corla::Font::glucoseValue(corla::GlucoseValueSize::menuBar);
    // Both uses check that a change exists first, so the fallback of 0 never shows up as a real
    // "no change".
    const auto change = [&] {
        return textPiece(QString::fromStdString(corla::formatDelta(reading.unit, reading.delta.value_or(0),
                                                                   corla::numberSymbols(context.locale))),
                         changeFont());
    };

    switch (item.form()) {
    case MenuBarItemPreview::Form::urgentPill: {
        PieceRow row;
        row.spacing = 3;
        row.sidePadding = 6;
        const QColor ink =
            corla::GlucosePalette::color(corla::GlucoseColorRole::ink, corla::RangeStatus::urgentLow, context.variant());
        // form() tests isCurrent() and not the value itself, so this dereference depends on a
        // current reading having one.
        const QString value = MenuBarItemPreview::valueText(*reading.mgdL, reading.unit, context.locale);
        switch (item.style) {
        case MenuBarStyle::valueAndArrow:
            row.pieces = {{textPiece(value, valueFont), ink}, {arrowPiece(trend, 0.2, 10), ink}};
            break;
        case MenuBarStyle::valueOnly:
            row.pieces = {{textPiece(value, valueFont), ink}};
            break;
        case MenuBarStyle::valueAndDelta:
            row.pieces = {{textPiece(value, valueFont), ink}};
            // Without a change the pill shrinks to the number alone.
            if (reading.delta) {
                row.pieces.push_back({change(), ink});
            }
            break;
        case MenuBarStyle::arrowOnly:
            row.pieces = {{arrowPiece(trend, 0.2, 10), ink}};
            break;
        }
        // The knockout cuts by opacity and not by hue, so one opaque ink for the whole row makes
        // every piece cut fully. What is seen is the capsule in the primary colour with the
        // backdrop showing through the digits.
        if (item.tint == MenuBarTint::monochrome) {
            row.ink = QColor(Qt::black);
            return Knockout{capsule, row, primary};
        }
        // Takes its size from the row, whose 6 points of side padding keep the pieces off the
        // rounded ends, and fills the capsule before the row so that the digits lie on top.
        struct Pill {
            PieceRow row;
            QColor fill;
            QSizeF sizeThatFits(const RenderContext& c) const { return row.sizeThatFits(c); }
            void paint(QPainter& p, const QRectF& r, const RenderContext& c) const
            {
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.fillPath(capsule(r), fill);
                p.restore();
                row.paint(p, r, c);
            }
            corla::AccessibleText accessibility(const RenderContext&) const { return {}; }
        };
        return Pill{row, corla::GlucosePalette::color(corla::GlucoseColorRole::fill, corla::RangeStatus::urgentLow,
                                                      context.variant())};
    }
    // Both remaining forms need the glyph, so they leave the switch and share the code below.
    case MenuBarItemPreview::Form::glyph:
    case MenuBarItemPreview::Form::valueRow:
        break;
    }

    // Chosen before it is known whether the value row will show it; rowShowsGlyph() decides that
    // further down.
    Piece glyph;
    switch (item.glyph()) {
    case MenuBarItemPreview::Glyph::noSignal:
        glyph = symbolPiece("antenna.radiowaves.left.and.right.slash");
        break;
    case MenuBarItemPreview::Glyph::clock:
        glyph = symbolPiece("clock");
        break;
    case MenuBarItemPreview::Glyph::badge: {
        // The badge brings its own colours, which is why the ink handed to the drawing is ignored.
        const corla::TrendBadge badge = corla::TrendBadge::make(trend, reading.status, 15.0, true);
        glyph = drawingPiece(QSizeF(15, 15), [badge](QPainter& p, const QRectF& r, const QColor&, const RenderContext& c) {
            badge.paint(p, r, c);
        });
        break;
    }
    case MenuBarItemPreview::Glyph::knockoutArrow: {
        PieceRow arrow;
        arrow.pieces = {{arrowPiece(trend, 0.17, 9), QColor(Qt::black)}};
        // 9 points of arrow and 3 on either side make 15, the width of the other glyphs, so the
        // row keeps its width when one replaces another.
        arrow.sidePadding = 3;
        const Knockout knockout{circle, arrow, primary};
        glyph = drawingPiece(QSizeF(15, 15), [knockout](QPainter& p, const QRectF& r, const QColor&,
                                                        const RenderContext& c) { knockout.paint(p, r, c); });
        break;
    }
    }
    if (item.form() == MenuBarItemPreview::Form::glyph) {
        PieceRow row;
        // Only the two symbols take this colour; the badge and the knockout ignore it.
        row.pieces = {{glyph, secondary}};
        return row;
    }

    // The value row: the number (or the bars) with the change on its baseline, then the glyph.
    PieceRow row;
    if (item.showsPlaceholder()) {
        // Three 6-point bars with 3-point gaps come to 24 points wide and 2 high.
        const PlaceholderBars bars{6, 2, secondary};
        row.pieces.push_back({drawingPiece(bars.sizeThatFits(context),
                                           [bars](QPainter& p, const QRectF& r, const QColor&, const RenderContext& c) {
                                               bars.paint(p, r, c);
                                           }),
                              secondary});
    } else {
        // showsPlaceholder() was false, so the value is present.
        row.pieces.push_back({textPiece(MenuBarItemPreview::valueText(*reading.mgdL, reading.unit, context.locale),
                                        valueFont),
                              item.valueColor(context)});
    }
    if (item.showsChange()) {
        row.pieces.push_back({change(), secondary});
    }
    if (item.rowShowsGlyph()) {
        // The glyph stands 4 points off; the texts before it are 3 apart.
        row.pieces.push_back({glyph, secondary, 4.0});
    }
    // Applies to each piece without a gap of its own, here the change; it may be set last because
    // the row reads it only when measured or painted.
    row.spacing = 3;
    return row;
}

} // namespace

QSizeF MenuBarItemPreview::sizeThatFits(const RenderContext& context) const
{
    return {itemView(*this, context).sizeThatFits(context).width(), height};
}

// Drawn from the left edge at the ideal width and centred vertically. The width of the rectangle
// is not consulted, so a narrower one is overrun.
void MenuBarItemPreview::paint(QPainter& painter, const QRectF& rect, const RenderContext& outer) const
{
    RenderContext context = outer;
    // Views that take the time from the context then see the reading's own moment instead of the
    // caller's.
    context.now = reading.now;
    const corla::AnyView view = itemView(*this, context);
    const QSizeF ideal = view.sizeThatFits(context);
    view.paint(painter, QRectF(rect.left(), rect.center().y() - height / 2, ideal.width(), height), context);
}

} // namespace FeatureSettings
