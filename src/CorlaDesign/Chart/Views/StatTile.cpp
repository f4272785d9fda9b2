/*
 * Builds, measures and paints cards that show one statistic. Four factories turn a period's
 * statistics into finished strings, including a sentence for screen readers, so the later steps
 * deal with text alone. sizeThatFits adds up the title row, the value row and the wrapped caption;
 * paint lays out the same rows with the same fonts and gaps, so a change to one must be repeated
 * in the other. Both use captionLines, which holds the caption to two lines.
 */
#include "CorlaDesign/Chart/Views/StatTile.h"

#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Chart/Views/ChartSymbols.h"
#include "CorlaDesign/Chart/Model/ChartText.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace corla {

namespace {

QString number(double mgdL, GlucoseUnit unit, const QLocale& locale)
{
    return QString::fromStdString(format(unit, mgdL, numberSymbols(locale)));
}

// The length is passed on because a string_view need not end in a null character.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

CorlaFont titleFont() { return font(TextStyle::subheadline, FontWeight::medium); }
CorlaFont unitFont() { return font(TextStyle::subheadline, FontWeight::medium); }
CorlaFont captionFont() { return font(TextStyle::caption); }
double height(const CorlaFont& f) { return TextLine::ascent(f) + TextLine::descent(f); }

} // namespace

StatTile StatTile::average(const GlucoseStatistics& s, GlucoseUnit unit, CorlaColor surface, const QLocale& locale)
{
    const QString mean = number(s.mean, unit, locale);
    const QString low = number(s.minimum, unit, locale);
    const QString high = number(s.maximum, unit, locale);
    // The braces call the constructor, so the order is title, value, unit, caption, symbol,
    // surface, spoken value; several neighbours share a type, and swapping those would still
    // compile. The spoken text says "to" where the caption has an en dash.
    return {QStringLiteral("Average"),
            mean,
            q(corla::symbol(unit)),
            QStringLiteral("Range ") + low + QStringLiteral("\u2013") + high,
            std::string("gauge.with.dots.needle.50percent"),
            surface,
            mean + u' ' + q(spokenName(unit)) + QStringLiteral(", ranging from ") + low + QStringLiteral(" to ") + high};
}

StatTile StatTile::gmi(const GlucoseStatistics& s, CorlaColor surface, const QLocale& locale)
{
    const double days = s.interval.duration / 86'400;
    const QString value = ChartText::percentOneDecimal(s.gmi / 100, locale);
    // 13.5 is the point from which rounding gives 14, so the caption can say "Estimated from 14
    // days" but not 13. At 13.4 days it asks for 14 days instead; the value is shown in both
    // cases.
    const QString caption = days >= 13.5 ? QStringLiteral("Estimated from ") +
                                               QString::number(static_cast<long long>(std::round(days))) +
                                               QStringLiteral(" days")
                                         : QStringLiteral("Needs 14 days to be meaningful");
    return {QStringLiteral("GMI"),
            value,
            std::nullopt,
            caption,
            std::string("drop"),
            surface,
            QStringLiteral("Glucose management indicator ") + value + QStringLiteral(". ") + caption};
}

StatTile StatTile::variability(const GlucoseStatistics& s, CorlaColor surface, const QLocale& locale)
{
    // Rounded before the test so the verdict matches the whole percentage on the tile: 36.4 shows
    // as 36 and is Stable, 36.5 becomes 37 and is Variable.
    const double cv = std::round(s.coefficientOfVariation);
    const QString value = ChartText::percentWhole(cv / 100, locale);
    const QString verdict = cv <= 36 ? QStringLiteral("Stable") : QStringLiteral("Variable");
    const QString goal = GlucoseText::percent(0.36, locale);
    return {QStringLiteral("Variability"),
            value,
            QStringLiteral("CV"),
            verdict + QStringLiteral(" \u00B7 Goal \u2264") + goal,
            std::string("waveform.path"),
            surface,
            QStringLiteral("Coefficient of variation ") + value + QStringLiteral(", ") + verdict.toLower() +
                QStringLiteral(". Goal ") + goal + QStringLiteral(" or less")};
}

StatTile StatTile::timeInRange(const GlucoseStatistics& s, const TargetRange& range, GlucoseUnit unit,
                               CorlaColor surface, const QLocale& locale)
{
    const QString value = GlucoseText::percent(s.timeInRange.inRange, locale);
    const QString goal = GlucoseText::percent(0.7, locale);
    const QString low = number(range.low, unit, locale);
    const QString high = number(range.high, unit, locale);
    return {QStringLiteral("In range"),
            value,
            std::nullopt,
            low + QStringLiteral("\u2013") + high + u' ' + q(corla::symbol(unit)) + QStringLiteral(" \u00B7 Goal >") + goal,
            std::string("target"),
            surface,
            value + QStringLiteral(" of the time between ") + low + QStringLiteral(" and ") + high + u' ' +
                q(spokenName(unit)) + QStringLiteral(". Goal more than ") + goal};
}

QStringList StatTile::captionLines(double width) const
{
    if (!caption) {
        return {};
    }
    const WrappedText wrapped{*caption, captionFont()};
    QStringList lines = wrapped.lines(width);
    if (lines.size() > 2) {
        // The second line is rebuilt from the rest of the caption, then loses one character at a
        // time until it fits together with the ellipsis, so it may end inside a word. In a width
        // too small for the ellipsis the loop stops at an empty string and the ellipsis stands
        // alone.
        QString second = lines.mid(1).join(u' ');
        // Cut with an ellipsis, as a two-line text that runs longer is.
        while (!second.isEmpty() && TextLine::width(second + u'\u2026', captionFont()) > width) {
            second.chop(1);
        }
        lines = QStringList{lines.front(), second.trimmed() + u'\u2026'};
    }
    return lines;
}

QSizeF StatTile::sizeThatFits(const RenderContext&) const
{
    const CorlaFont tf = titleFont();
    const double symbolSide = symbol ? tf.pointSize * 1.2 : 0;
    const double titleWidth = symbolSide + (symbol ? 4 : 0) + TextLine::width(title, tf);
    const CorlaFont metric = Font::corlaMetric();
    const double valueWidth = TextLine::width(value, metric) + (unit ? 4 + TextLine::width(*unit, unitFont()) : 0);
    const double captionWidth = caption ? WrappedText{*caption, captionFont()}.idealWidth() : 0;
    // A caption widens the content to 180 points at most; a longer one wraps. With a title of 90,
    // a value of 70 and a caption of 260 the content is 180 wide, while a title of 200 would make
    // it 200.
    const double contentWidth = std::max({titleWidth, valueWidth, std::min(captionWidth, 180.0)});
    // The value and unit share a baseline, so their row is the larger ascent plus the larger
    // descent. The unit font counts even without a unit, which keeps the value row equally tall
    // from tile to tile.
    double h = std::max(height(tf), symbolSide) + spacing +
               std::max(TextLine::ascent(metric), TextLine::ascent(unitFont())) +
               std::max(TextLine::descent(metric), TextLine::descent(unitFont()));
    if (caption) {
        h += spacing + captionLines(contentWidth).size() * WrappedText{*caption, captionFont()}.lineHeight();
    }
    return {std::ceil(contentWidth + 2 * padding), std::ceil(h + 2 * padding)};
}

void StatTile::paint(QPainter& p, const QRectF& rect, const RenderContext& context) const
{
    const CardSurface card{cornerRadius, surface, Corla::Elevation::flat};
    // Text colours come from the card's content context, while background and border use the
    // surrounding one.
    const RenderContext c = card.contentContext(context);
    card.paintBackground(p, rect, context);
    const QRectF content = rect.adjusted(padding, padding, -padding, -padding);
    const QColor primary = foregroundColor(ForegroundStyle::primary, c);
    const QColor secondary = foregroundColor(ForegroundStyle::secondary, c);

    p.save();
    p.setClipRect(rect);
    const CorlaFont tf = titleFont();
    const double symbolSide = symbol ? tf.pointSize * 1.2 : 0;
    const double titleHeight = std::max(height(tf), symbolSide);
    double x = content.left();
    if (symbol) {
        ChartSymbols::paint(p, *symbol, QRectF(x, content.top() + (titleHeight - symbolSide) / 2, symbolSide, symbolSide),
                            secondary);
        x += symbolSide + 4;
    }
    drawTextLine(p, QRectF(x, content.top(), content.right() - x, titleHeight), title, tf, secondary);

    const CorlaFont metric = Font::corlaMetric();
    const double ascent = std::max(TextLine::ascent(metric), TextLine::ascent(unitFont()));
    const double descent = std::max(TextLine::descent(metric), TextLine::descent(unitFont()));
    const double baseline = content.top() + titleHeight + spacing + ascent;
    p.setPen(primary);
    TextLine::draw(p, QPointF(content.left(), baseline), value, metric);
    if (unit) {
        p.setPen(secondary);
        TextLine::draw(p, QPointF(content.left() + TextLine::width(value, metric) + 4, baseline), *unit, unitFont());
    }
    if (caption) {
        // Wrapped again at the width actually given, and joined with newlines so that the lines
        // already cut to two are what gets painted.
        const WrappedText wrapped{captionLines(content.width()).join(u'\n'), captionFont()};
        wrapped.paint(p, QRectF(content.left(), baseline + descent + spacing, content.width(), content.height()),
                      secondary);
    }
    p.restore();
    // Drawn after the restore, so the border lies over the content and is not cut by the content's
    // clip.
    card.paintBorder(p, rect, context);
}

AccessibleText StatTile::accessibility(const RenderContext&) const
{
    // The four factories set a spoken value; a tile built straight from the constructor without
    // one is read as value, unit and caption.
    if (spokenValue) {
        return {title, *spokenValue, AccessibleRole::staticText};
    }
    QStringList parts{value};
    if (unit) {
        parts << *unit;
    }
    if (caption) {
        parts << *caption;
    }
    return {title, SpokenText::join(parts), AccessibleRole::staticText};
}

} // namespace corla
