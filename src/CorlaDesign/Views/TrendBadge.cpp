/*
 * Draws the round trend badge and works out what it shows as its reading ages. The factories store
 * a trend, a band, a diameter and whether the badge is current; readingClock() turns these into
 * one moment of content, recomputing freshness if a reading date is known. The content picks its
 * colours from the band or the neutral greys, then cross-fades between the empty ring and a disc
 * holding the arrow. Paint and animationChannels() share the channel names below, and a name
 * changed in one place only would break the link between a value and its animation.
 */
#include "CorlaDesign/Views/TrendBadge.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ColorMath.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Views/TrendArrow.h"

#include <QLinearGradient>

#include <algorithm>
#include <numbers>

namespace corla {

namespace {

const QString fillChannel = QStringLiteral("trendBadge.fill");
const QString inkChannel = QStringLiteral("trendBadge.ink");
const QString ringChannel = QStringLiteral("trendBadge.ring");
const QString markChannel = QStringLiteral("trendBadge.mark");

std::uint32_t rgbOf(const QColor& c)
{
    // Drops the alpha byte, since the colour arithmetic in paint() works on plain 0xRRGGBB values.
    return c.rgb() & 0xFFFFFF;
}

QPainterPath circle(const QRectF& rect)
{
    QPainterPath p;
    p.addEllipse(rect);
    return p;
}

QRectF centredSquare(const QRectF& rect, double side)
{
    return { rect.center().x() - side / 2, rect.center().y() - side / 2, side, side };
}

} // namespace

// ---------------------------------------------------------------------------------------
// Empty ring

double EmptyTrendRing::lineWidth() const
{
    // Diameters up to 30 get the minimum of 1.25: at 26 the share would be only about 1.08.
    return std::max(diameter / 24, 1.25);
}

double EmptyTrendRing::dashPeriod() const
{
    // Divides the circumference of the stroke's centre line by 12, so whole periods close the
    // circle without a cut dash. At diameter 26 this is 24.75 × π / 12, about 6.48, split into a
    // dash of 2.92 and a gap of 3.56.
    return (diameter - lineWidth()) * std::numbers::pi / 12;
}

QSizeF EmptyTrendRing::sizeThatFits(const RenderContext&) const
{
    return { diameter, diameter };
}

void EmptyTrendRing::paint(QPainter& painter, const QRectF& rect, const RenderContext&) const
{
    const QRectF square = centredSquare(rect, diameter);
    const double lw = lineWidth();
    painter.save();
    painter.fillPath(circle(square), withOpacity(color, 0.10));
    QPen pen(color, lw);
    pen.setMiterLimit(10);
    pen.setJoinStyle(Qt::MiterJoin);
    if (isSolid) {
        pen.setCapStyle(Qt::FlatCap);
    } else {
        // Round caps add half a pen width to both ends of each dash: at diameter 26 a dash of 2.92
        // looks about 4.17 long, and the gap shrinks to about 2.31.
        pen.setCapStyle(Qt::RoundCap);
        // Qt measures dashes in pen widths.
        pen.setDashPattern({ dashLength() / lw, gapLength() / lw });
        pen.setDashOffset(0);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen, so the outer edge of the border lies on the diameter; dashPeriod()
    // assumes this same centre line.
    painter.drawEllipse(square.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2));
    painter.restore();
}

AccessibleText EmptyTrendRing::accessibility(const RenderContext&) const
{
    // Left empty because the ring carries no text of its own; a badge that draws it supplies its
    // own label.
    return {};
}

// ---------------------------------------------------------------------------------------
// Content

bool TrendBadgeContent::showsMark() const
{
    // A badge that is not current and has no known trend shows the ring even if it has a band.
    return trend != TrendArrow::unknown || (isCurrent && status);
}

std::optional<RangeStatus> TrendBadgeContent::shownStatus() const
{
    return isCurrent ? status : std::nullopt;
}

QColor TrendBadgeContent::discFill(const RenderContext& context) const
{
    // Band colours follow the status variant of the context, the neutral ones its general variant;
    // ink() and ringColor() make the same choice, so disc, arrow and rim switch together.
    if (const auto s = shownStatus()) {
        return GlucosePalette::color(GlucoseColorRole::fill, *s, context.statusVariant());
    }
    return color(CorlaColor::neutralFill, context.variant());
}

QColor TrendBadgeContent::ink(const RenderContext& context) const
{
    if (const auto s = shownStatus()) {
        return GlucosePalette::color(GlucoseColorRole::ink, *s, context.statusVariant());
    }
    return color(CorlaColor::neutralInk, context.variant());
}

QColor TrendBadgeContent::ringColor(const RenderContext& context) const
{
    if (const auto s = shownStatus()) {
        return GlucosePalette::color(GlucoseColorRole::text, *s, context.statusVariant());
    }
    return color(CorlaColor::neutralInk, context.variant());
}

double TrendBadgeContent::arrowWeight() const
{
    // Small arrows get a relatively heavier stroke: at diameter 18 the arrow's side is 12.24 and
    // its stroke 1.96 instead of 1.71.
    return diameter < 20 ? 0.16 : 0.14;
}

EmptyTrendRing TrendBadgeContent::emptyRing(const RenderContext& context) const
{
    return { diameter, color(CorlaColor::neutralInk, context.variant()), context.isIncreasedContrast() };
}

QSizeF TrendBadgeContent::sizeThatFits(const RenderContext&) const
{
    return { diameter, diameter };
}

void TrendBadgeContent::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QRectF square = centredSquare(rect, diameter);
    // Clamped because the value serves as an opacity and decides which of the two layers is drawn.
    const double mark = std::clamp(context.animated(markChannel, showsMark() ? 1.0 : 0.0), 0.0, 1.0);
    const QColor fill = AnimatedColor::current(context, fillChannel, discFill(context));
    const QColor inkColour = AnimatedColor::current(context, inkChannel, ink(context));
    const bool increased = context.isIncreasedContrast();

    painter.save();
    // The ring fades out as the disc fades in: at mark 0.25 the ring has opacity 0.75 and the disc
    // 0.25. At 0 or 1 only one of them is drawn.
    if (mark < 1) {
        painter.setOpacity(1 - mark);
        emptyRing(context).paint(painter, square, context);
        painter.setOpacity(1);
    }
    if (mark > 0) {
        painter.setOpacity(mark);
        // The disc: solid under increased contrast, else shaded 8 % away from the ink with the
        // lighter colour on top.
        QLinearGradient gradient(square.topLeft(), square.bottomLeft());
        if (increased) {
            gradient.setColorAt(0, fill);
            gradient.setColorAt(1, fill);
        } else {
            const std::uint32_t f = rgbOf(fill);
            // Shading moves away from the ink to keep the arrow's contrast: under a lighter ink
            // the bottom is darkened, otherwise the top is lightened. The fill itself stays at the
            // other end of the gradient.
            if (WCAG::luminance(f) < WCAG::luminance(rgbOf(inkColour))) {
                gradient.setColorAt(0, colorFromHex(f));
                gradient.setColorAt(1, colorFromHex(HexColor::mix(f, 0x000000, 0.08)));
            } else {
                gradient.setColorAt(0, colorFromHex(HexColor::mix(f, 0xFFFFFF, 0.08)));
                gradient.setColorAt(1, colorFromHex(f));
            }
        }
        painter.fillPath(circle(square), gradient);
        if (increased) {
            const double w = std::max(diameter / 26, 1.0);
            strokeInside(painter, circle(square.adjusted(w / 2, w / 2, -w / 2, -w / 2)),
                AnimatedColor::current(context, ringChannel, ringColor(context)), w);
        } else {
            // The highlight fades to nothing at the centre's height, so only the upper half of the
            // rim is lit. Its width stays at 0.5 up to diameter 23.
            const double w = std::max(diameter / 46, 0.5);
            QLinearGradient highlight(square.topLeft(), QPointF(square.left(), square.center().y()));
            highlight.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.28f));
            highlight.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
            QPen pen(QBrush(highlight), w);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(square.adjusted(w / 2, w / 2, -w / 2, -w / 2));
        }
        // A current badge with a band but an unknown trend gets a dash here, as its head is 0. The
        // arrow's side is 0.68 of the diameter, so at scale 1 a diameter of 23 gives 15.64 pixels,
        // too small for the double arrow, while 26 gives 17.68.
        const TrendArrowView arrow { trend, arrowWeight(), inkColour, QStringLiteral("trendArrow") };
        arrow.paint(painter, centredSquare(square, arrowSide()), context);
    }
    painter.restore();
}

AccessibleText TrendBadgeContent::accessibility(const RenderContext&) const
{
    const QString trendTitle = QString::fromUtf8(title(trend).data());
    QString label;
    if (isCurrent) {
        // The band is spoken only while the badge is current, matching the disc, which loses the
        // band's colour at the same time.
        label = status ? trendTitle + QStringLiteral(", ") + QString::fromUtf8(title(*status).data()) : trendTitle;
    } else {
        label
            = trend == TrendArrow::unknown ? QStringLiteral("No trend") : trendTitle + QStringLiteral(", not current");
    }
    return { label, QString(), AccessibleRole::image };
}

std::vector<AnimationChannel> TrendBadgeContent::animationChannels(const RenderContext& context) const
{
    // Each channel carries the resting value that paint() also passes when it reads the channel,
    // so the two sets of expressions must stay alike.
    std::vector<AnimationChannel> channels;
    const Corla::Animation& smooth = Corla::Motion::smooth();
    AnimatedColor::appendChannels(channels, fillChannel, discFill(context), smooth);
    AnimatedColor::appendChannels(channels, inkChannel, ink(context), smooth);
    AnimatedColor::appendChannels(channels, ringChannel, ringColor(context), smooth);
    channels.push_back({ markChannel, showsMark() ? 1.0 : 0.0, smooth });
    // The colour is a placeholder: the arrow's channels use just its trend and prefix. The prefix
    // must equal the one in paint().
    const TrendArrowView arrow { trend, arrowWeight(), QColor(), QStringLiteral("trendArrow") };
    for (AnimationChannel& c : arrow.animationChannels(context)) {
        channels.push_back(std::move(c));
    }
    return channels;
}

// ---------------------------------------------------------------------------------------
// Badge

TrendBadge TrendBadge::make(TrendArrow trend, std::optional<RangeStatus> status, double diameter, bool isCurrent)
{
    // Filled field by field because the private members rule out aggregate initialisation.
    TrendBadge b;
    b.trend = trend;
    b.status = status;
    b.diameter = diameter;
    b.isCurrent = isCurrent;
    return b;
}

TrendBadge TrendBadge::make(TrendArrow trend, std::optional<RangeStatus> status, GlucoseValueSize size, bool isCurrent)
{
    return make(trend, status, badgeDiameter(size), isCurrent);
}

TrendBadge TrendBadge::make(
    std::optional<TrendArrow> trend, std::optional<RangeStatus> status, double diameter, Freshness freshness)
{
    // Freshness is settled here once: no reading date is stored, so readingClock() later returns
    // these fields unchanged.
    const bool lost = freshness.kind() == Freshness::Kind::signalLoss;
    return make(
        lost ? TrendArrow::unknown : trend.value_or(TrendArrow::unknown), status, diameter, freshness.isFresh());
}

TrendBadge TrendBadge::make(
    std::optional<TrendArrow> trend, std::optional<RangeStatus> status, GlucoseValueSize size, Freshness freshness)
{
    return make(trend, status, badgeDiameter(size), freshness);
}

TrendBadge TrendBadge::fromReading(const std::optional<GlucoseReading>& reading, const TargetRange& targetRange,
    GlucoseValueSize size, std::optional<Date> now)
{
    // With neither trend nor band, showsMark() is false and the empty ring appears. No reading
    // date is set, so this badge does not age.
    if (!reading) {
        TrendBadge b = make(TrendArrow::unknown, std::nullopt, size, true);
        b.clock_ = now;
        return b;
    }
    // The reading's trend is kept even if the signal is already lost; readingClock() withholds it
    // according to age.
    TrendBadge b = make(reading->trend.value_or(TrendArrow::unknown), targetRange.status(reading->mgdL), size,
        Freshness(reading->date, now.value_or(systemNow())).isFresh());
    b.readingDate_ = reading->date;
    // Stores the caller's optional rather than the system time used above, so an absent clock
    // stays absent and is not frozen at the moment of creation.
    b.clock_ = now;
    return b;
}

ContentClock<TrendBadgeContent> TrendBadge::readingClock() const
{
    // The callback captures this badge by pointer, so the badge must outlive every use of the
    // returned clock.
    return ContentClock<TrendBadgeContent> { readingDate_, clock_, Freshness::fresh(),
        [this](const ReadingAge& age) {
            if (!readingDate_) {
                return TrendBadgeContent { trend, status, diameter, isCurrent };
            }
            const bool lost = age.freshness.kind() == Freshness::Kind::signalLoss;
            // The freshness for the given age replaces the stored isCurrent, which counts only for
            // badges without a reading date.
            return TrendBadgeContent { lost ? TrendArrow::unknown : trend, status, diameter, age.freshness.isFresh() };
        } };
}

} // namespace corla
