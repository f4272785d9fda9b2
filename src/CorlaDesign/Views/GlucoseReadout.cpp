/*
 * Sets a glucose value beside its trend badge and speaks the two as one reading.
 * GlucoseReadoutContent holds the reading at one moment and creates its value view and badge
 * whenever it measures, paints or collects animation channels. GlucoseReadout keeps the inputs,
 * and its readingClock() turns them into such a content with the freshness and age for the moment
 * shown.
 */
#include "CorlaDesign/Views/GlucoseReadout.h"

#include "CorlaDesign/Foundation/GlucoseText.h"

#include <algorithm>
#include <cmath>

namespace corla {

GlucoseValueView GlucoseReadoutContent::valueView() const
{
    GlucoseValueView view(mgdL, unit, size, freshness, status, style, showsStaleAge);
    // Not a constructor argument, so it is set afterwards. Measuring and painting both come
    // through here and thus agree on the unit.
    view.showsUnit = showsUnit;
    return view;
}

TrendBadge GlucoseReadoutContent::badge() const
{
    // The arrow is unknown once the signal is lost, or when value or trend is missing; this also
    // guards the dereference of trend below. The status is dropped only without a value, so it
    // outlasts a lost signal.
    const bool noMark = freshness.kind() == Freshness::Kind::signalLoss || !mgdL || !trend;
    return TrendBadge::make(
        noMark ? TrendArrow::unknown : *trend, mgdL ? status : std::nullopt, badgeDiameter(size), freshness.isFresh());
}

std::pair<QRectF, QRectF> GlucoseReadoutContent::layout(const QRectF& rect, const RenderContext& context) const
{
    const QSizeF value = valueView().sizeThatFits(context);
    const double d = badgeDiameter(size);
    const QSizeF own = sizeThatFits(context);
    // Centres the pair as a whole. With a value 80.4 wide, a gap of 8 and a badge of 24, the own
    // width is 113; in a 200 point rectangle the value starts at 43.5 and the badge at 131.9.
    const double left = rect.left() + (rect.width() - own.width()) / 2;
    const double midY = rect.center().y();
    const QRectF valueRect(left, midY - value.height() / 2, value.width(), value.height());
    const QRectF badgeRect(valueRect.right() + badgeSpacing(size), midY - d / 2, d, d);
    return { valueRect, badgeRect };
}

QSizeF GlucoseReadoutContent::sizeThatFits(const RenderContext& context) const
{
    const QSizeF value = valueView().sizeThatFits(context);
    const double d = badgeDiameter(size);
    return { std::ceil(value.width() + badgeSpacing(size) + d), std::ceil(std::max(value.height(), d)) };
}

void GlucoseReadoutContent::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const auto [valueRect, badgeRect] = layout(rect, context);
    valueView().paint(painter, valueRect, context);
    badge().paint(painter, badgeRect, context);
}

AccessibleText GlucoseReadoutContent::accessibility(const RenderContext& context) const
{
    // Both spoken forms come from this one function, so they can differ only in the freshness and
    // age passed in.
    const auto spoken = [&](Freshness f, std::optional<TimeInterval> a) {
        return GlucoseText::spokenReading(mgdL, unit, trend.value_or(TrendArrow::unknown), status, f, a, context.locale);
    };
    AccessibleText text { QStringLiteral("Glucose"), spoken(freshness, age), AccessibleRole::staticText };
    // The same reading with no age: what must change for it to be said again.
    const Freshness still = freshness.kind() == Freshness::Kind::stale ? Freshness::stale(0)
        : freshness.kind() == Freshness::Kind::signalLoss              ? Freshness::signalLoss(0)
                                                                       : freshness;
    // A missing age stays missing, so that the wording changes in nothing but the age. When both
    // forms match, withoutAge is left unset.
    if (const QString steady = spoken(still, age ? std::optional<TimeInterval>(0) : std::nullopt);
        steady != text.value) {
        text.withoutAge = text.label + QStringLiteral(", ") + steady;
    }
    return text;
}

std::vector<AnimationChannel> GlucoseReadoutContent::animationChannels(const RenderContext& context) const
{
    std::vector<AnimationChannel> channels = valueView().animationChannels(context);
    for (AnimationChannel& c : badge().animationChannels(context)) {
        channels.push_back(std::move(c));
    }
    return channels;
}

GlucoseReadout::GlucoseReadout(std::optional<double> mgdL, std::optional<TrendArrow> trend, GlucoseUnit unit,
    GlucoseValueSize size, Freshness freshness, std::optional<RangeStatus> status, GlucoseValueStyle style,
    bool showsStaleAge)
    : mgdL(mgdL)
    , trend(trend)
    , unit(unit)
    , size(size)
    , freshness(freshness)
    , status(status)
    , style(style)
    , showsStaleAge(showsStaleAge)
{
}

GlucoseReadout GlucoseReadout::fromReading(const std::optional<GlucoseReading>& reading, const TargetRange& targetRange,
    GlucoseUnit unit, GlucoseValueSize size, std::optional<Date> now, GlucoseValueStyle style, bool showsStaleAge)
{
    if (!reading) {
        // Without a reading the freshness is fresh, so the empty readout is not marked as late;
        // the missing value already keeps the badge at unknown.
        GlucoseReadout r(
            std::nullopt, std::nullopt, unit, size, Freshness::fresh(), std::nullopt, style, showsStaleAge);
        r.clock_ = now;
        return r;
    }
    GlucoseReadout r(reading->mgdL, reading->trend, unit, size, Freshness(reading->date, now.value_or(systemNow())),
        targetRange.status(reading->mgdL), style, showsStaleAge);
    r.readingDate_ = reading->date;
    // Keeps the optional as given, not the system time used above, so a readout without a fixed
    // moment is not pinned to its creation.
    r.clock_ = now;
    return r;
}

ContentClock<GlucoseReadoutContent> GlucoseReadout::readingClock() const
{
    // The function captures this, so the returned clock must not outlive the readout. It takes
    // freshness from the computed age, not from the member, and fills the content by position.
    return ContentClock<GlucoseReadoutContent> { readingDate_, clock_, freshness, [this](const ReadingAge& age) {
                                                    return GlucoseReadoutContent { mgdL, trend, unit, size,
                                                        age.freshness, age.age, status, style, showsStaleAge,
                                                        showsUnit };
                                                } };
}

} // namespace corla
