/*
 * Draws a complete panel for one widget state with no skin involved. paint() lays down the glass
 * pane, fills the header from the right edge inwards, and then draws one body below it: the value,
 * trend or graph of a reading, a message, or the signed-out text. The free functions each draw one
 * body into the rectangle they are given and keep nothing between calls. accessibility() and
 * animationChannels() read the same state as paint(), so what is spoken and what is animated must
 * be kept in step with what is drawn.
 */
#include "FeatureWidget/View/PlainWidgetFace.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/TrendArrow.h"
#include "FeatureWidget/Parts/DemoTag.h"
#include "FeatureWidget/Parts/PageDots.h"
#include "FeatureWidget/Parts/WorkingIndicator.h"
#include "FeatureWidget/Placement/WidgetPlacement.h"
#include "FeatureWidget/Style/WidgetStyle.h"

#include <QPainterPath>

#include <algorithm>

namespace FeatureWidget {

using corla::ForegroundStyle;
using corla::RenderContext;
using corla::TextLine::ascent;
using corla::TextLine::descent;

namespace {

constexpr double padding = 14;

QColor fg(ForegroundStyle style, const RenderContext& c) { return corla::foregroundColor(style, c); }

// One line of text with its top at `top`; returns the line's bottom.
double line(QPainter& p, const QRectF& area, double top, const QString& text, const corla::CorlaFont& font,
            const QColor& color, Qt::Alignment alignment = Qt::AlignLeft)
{
    // The box is exactly ascent plus descent high, and its bottom is returned so that a caller can
    // stack the next line without measuring again.
    const double h = ascent(font) + descent(font);
    corla::drawTextLine(p, QRectF(area.left(), top, area.width(), h), text, font, color, alignment);
    return top + h;
}

// Digits of equal width keep a value in place when only its digits change, since paintReadingValue
// centres by measured width.
corla::CorlaFont valueFont(CorlaEngine::WidgetSize layout)
{
    corla::CorlaFont f;
    f.pointSize = layout == CorlaEngine::WidgetSize::medium ? 56 : 48;
    f.weight = corla::FontWeight::bold;
    f.design = corla::FontDesign::rounded;
    f.monospacedDigits = true;
    return f;
}

void paintReadingValue(QPainter& p, const QRectF& area, const WidgetState& s, const WidgetReading& r,
                       CorlaEngine::WidgetSize layout, const RenderContext& c)
{
    const QString value = corla::GlucoseText::value(r.mgdL, s.unit, c.locale);
    const corla::CorlaFont font = valueFont(layout);
    // Only a fresh reading is coloured by its status; an outdated one gets a single ink, so an old
    // value doesn't pass for a current level.
    const QColor ink = r.freshness.isFresh()
                           ? corla::GlucosePalette::color(corla::GlucoseColorRole::text, r.status, c.statusVariant())
                           : corla::color(corla::CorlaColor::outdatedValue, c.variant());
    const double valueHeight = ascent(font) + descent(font);
    // The 18 is the room kept for the caption line below the value. With a body 100 high and a
    // value 60 high, the value starts (100 - 60 - 18) / 2 = 11 down.
    const double top = area.top() + (area.height() - valueHeight - 18) / 2;
    const double width = corla::TextLine::width(value, font);
    const double arrowSide = 26;
    // Number, gap and arrow are centred as one block. A number 80 wide makes a block of 80 + 6 +
    // 26 = 112, which starts 56 left of the centre.
    const double left = area.center().x() - (width + 6 + arrowSide) / 2;
    corla::drawTextLine(p, QRectF(left, top, width, valueHeight), value, font, ink);
    corla::TrendArrowView arrow{r.trendOrUnknown(), 0.14, fg(ForegroundStyle::secondary, c)};
    arrow.paint(p, QRectF(left + width + 6, top + (valueHeight - arrowSide) / 2, arrowSide, arrowSide), c);
    const QString unitAndCaption = QString::fromUtf8(corla::symbol(s.unit)) + QStringLiteral(" \u00b7 ") + r.statusCaption();
    line(p, area, top + valueHeight + 2, unitAndCaption, WidgetStyle::medium11(), fg(ForegroundStyle::secondary, c),
         Qt::AlignHCenter);
}

void paintReadingTrend(QPainter& p, const QRectF& area, const WidgetState& s, const WidgetReading& r,
                       const RenderContext& c)
{
    const double side = 40;
    corla::TrendArrowView arrow{r.trendOrUnknown(), 0.14, fg(ForegroundStyle::primary, c)};
    double y = area.top() + 6;
    arrow.paint(p, QRectF(area.center().x() - side / 2, y, side, side), c);
    y += side + 8;
    y = line(p, area, y, r.trendTitle(), WidgetStyle::semibold13(), fg(ForegroundStyle::primary, c), Qt::AlignHCenter);
    if (const auto detail = r.trendDetail(s.unit, c.locale, c.timeZone)) {
        corla::WrappedText wrapped{*detail, WidgetStyle::medium11()};
        // The detail is optional and may wrap; it gets whatever height is left under the title.
        wrapped.paint(p, QRectF(area.left(), y + 4, area.width(), area.bottom() - y - 4),
                      fg(ForegroundStyle::secondary, c), Qt::AlignHCenter);
    }
}

void paintReadingGraph(QPainter& p, const QRectF& area, const WidgetState& s, const WidgetReading& r,
                       const RenderContext& c)
{
    // The time axis ends at the service's now, not at the last reading, so an ageing reading moves
    // left and leaves a gap at the right edge.
    const Date end = s.serviceNow();
    const Date start = end - WidgetReading::graphSpan;
    std::vector<QPointF> points;
    const double low = 40;
    // The scale reaches at least 300 and keeps 40 above the target range: a target high of 180
    // gives 300, one of 280 gives 320.
    const double high = std::max(300.0, r.targetRange.high + 40);
    // The 18 taken off the bottom holds the span label, which is drawn after the plot.
    const QRectF plot = area.adjusted(2, 4, -2, -18);
    // The target range as a quiet band.
    const auto yOf = [&](double mgdL) {
        // Values beyond the scale are pinned to its edge rather than drawn outside the plot. On a
        // scale of 40 to 300, 170 lands at (170 - 40) / 260 = 0.5, halfway up, and 20 lands on the
        // bottom edge.
        return plot.bottom() - (std::clamp(mgdL, low, high) - low) / (high - low) * plot.height();
    };
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(corla::withOpacity(fg(ForegroundStyle::primary, c), 0.08));
    p.drawRect(QRectF(plot.left(), yOf(r.targetRange.high), plot.width(),
                      yOf(r.targetRange.low) - yOf(r.targetRange.high)));
    for (const auto& reading : r.history) {
        // Both ends of the window count. The points keep the order of the history and aren't
        // sorted here, so the line and the final dot rely on it being in ascending date order.
        if (reading.date >= start && reading.date <= end) {
            points.emplace_back(plot.left() + (reading.date - start) / WidgetReading::graphSpan * plot.width(),
                                yOf(reading.mgdL));
        }
    }
    // A line needs two points; a single one still gets the dot below, and with none only the band
    // and label appear.
    if (points.size() >= 2) {
        QPainterPath path(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) {
            path.lineTo(points[i]);
        }
        QPen pen(fg(ForegroundStyle::primary, c), 1.6);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    if (!points.empty()) {
        // The line's pen must be cleared first, or the dot would get an outline in the line's
        // colour.
        p.setPen(Qt::NoPen);
        p.setBrush(corla::GlucosePalette::color(corla::GlucoseColorRole::fill, r.status, c.statusVariant()));
        p.drawEllipse(points.back(), 3, 3);
    }
    p.restore();
    line(p, area, plot.bottom() + 4, QStringLiteral("12 h"), WidgetStyle::medium11(),
         fg(ForegroundStyle::secondary, c));
}

void paintMessage(QPainter& p, const QRectF& area, const WidgetMessage& m, const RenderContext& c)
{
    const double side = 28;
    // The block is centred as if it were 86 high: in a body 120 high it starts 17 down, and in one
    // shorter than 86 it starts at the top instead of running up into the header.
    double y = area.top() + std::max(0.0, (area.height() - 86) / 2);
    corla::Symbols::paint(p, m.symbol.toStdString(), QRectF(area.center().x() - side / 2, y, side, side),
                          fg(ForegroundStyle::secondary, c));
    y += side + 8;
    corla::WrappedText title{m.title, WidgetStyle::semibold13()};
    title.paint(p, QRectF(area.left(), y, area.width(), area.bottom() - y), fg(ForegroundStyle::primary, c),
                Qt::AlignHCenter);
    // Measured at the same width the title was painted with, so the detail starts below it however
    // many lines the title wrapped to.
    y += title.sizeFor(area.width()).height() + 2;
    if (m.detail) {
        double left = area.left();
        double width = area.width();
        if (m.isWorking) {
            // The indicator takes 16 of the row, and indicator and text are centred together. In
            // an area 200 wide a text of 100 makes a row of 116, starting 58 left of the centre
            // with the text 16 further in. A longer text is capped at 184 and wraps.
            const double textWidth = std::min(width - 16, corla::TextLine::width(*m.detail, WidgetStyle::medium11()));
            const double indicatorLeft = area.center().x() - (textWidth + 16) / 2;
            WorkingIndicator{}.paint(
                p, QRectF(indicatorLeft, y + 1, WorkingIndicator::side, WorkingIndicator::side), c);
            left = indicatorLeft + 16;
            // The extra 1 is slack, so that a text measured at just this width isn't wrapped by
            // rounding.
            width = textWidth + 1;
        }
        corla::WrappedText detail{*m.detail, WidgetStyle::medium11()};
        detail.paint(p, QRectF(left, y, width, area.bottom() - y), fg(ForegroundStyle::secondary, c),
                     m.isWorking ? Qt::AlignLeft : Qt::AlignHCenter);
    }
}

} // namespace

QSizeF PlainWidgetFace::sizeThatFits(const RenderContext&) const
{
    return WidgetPlacement::panelSize(layout);
}

void PlainWidgetFace::paint(QPainter& p, const QRectF& rect, const RenderContext& context) const
{
    corla::GlassSurface glass = corla::GlassSurface::withCornerRadius(cornerRadius);
    glass.castsShadow = false;
    glass.paintBackground(p, rect, context);
    // The contents use the context the glass derives for them, while the pane and its border use
    // the outer one; keep the two apart when adding drawing here.
    const RenderContext c = glass.contentContext(context);
    const QRectF area = rect.adjusted(padding, padding - 2, -padding, -padding);

    // The header: the person's name, the demo tag and, on a reading, the page dots.
    const corla::CorlaFont& headerFont = WidgetStyle::semibold12();
    const double headerHeight = ascent(headerFont) + descent(headerFont);
    // The free right edge of the header. Each part drawn moves it left by its own width plus 6,
    // and the name gets what remains: from 172, dots of 20 and a tag of 30 leave 110.
    double trailing = area.right();
    if (state.reading()) {
        const PageDots dots{face};
        const QSizeF size = dots.sizeThatFits(c);
        dots.paint(p, QRectF(trailing - size.width(), area.top(), size.width(), headerHeight), c);
        trailing -= size.width() + 6;
    }
    if (state.isDemo) {
        const DemoTag tag;
        const QSizeF size = tag.sizeThatFits(c);
        tag.paint(p, QRectF(trailing - size.width(), area.top(), size.width(), headerHeight), c);
        trailing -= size.width() + 6;
    }
    const QString name = state.patientName.value_or(QStringLiteral("Glucose"));
    // The width is held at zero or more, because wide dots and a tag could use up the whole row.
    corla::drawTextLine(p, QRectF(area.left(), area.top(), std::max(0.0, trailing - area.left()), headerHeight), name,
                        headerFont, fg(ForegroundStyle::secondary, c));

    const QRectF body = area.adjusted(0, headerHeight + 6, 0, 0);
    if (const auto* r = state.reading()) {
        switch (state.faceOnShow(face)) {
        case WidgetFace::value:
            paintReadingValue(p, body, state, *r, layout, c);
            break;
        case WidgetFace::trend:
            paintReadingTrend(p, body, state, *r, c);
            break;
        case WidgetFace::graph:
            paintReadingGraph(p, body, state, *r, c);
            break;
        }
    } else if (const auto* m = state.message()) {
        paintMessage(p, body, *m, c);
    } else {
        paintMessage(p, body,
                     WidgetMessage{QStringLiteral("person.crop.circle"), QStringLiteral("Signed out"),
                                   QStringLiteral("Click to open Settings"), true, false},
                     c);
    }
    // Painted last so that the border lies over the contents.
    glass.paintBorder(p, rect, context);
}

corla::AccessibleText PlainWidgetFace::accessibility(const RenderContext& c) const
{
    return {state.spokenLabel(c.locale, c.timeZone), state.spokenValue(state.faceOnShow(face), c.locale)};
}

std::vector<corla::AnimationChannel> PlainWidgetFace::animationChannels(const RenderContext& c) const
{
    // The same condition under which paintMessage draws the indicator: a working message without a
    // detail shows none, so it asks for no animation either.
    if (const auto* m = state.message(); m && m->isWorking && m->detail) {
        return WorkingIndicator{}.animationChannels(c);
    }
    return {};
}

} // namespace FeatureWidget
