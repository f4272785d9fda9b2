/*
 * Checks the readout that puts a glucose value beside a trend badge: what the badge shows, what is
 * spoken, and how both change as the reading gets older. A GlucoseReadout is either built from
 * ready values, whose freshness stays as given, or from a reading, whose freshness is worked out
 * from a clock. Its content for one moment is a GlucoseReadoutContent, which hands out the value
 * view and the badge and lays them out. Time is supplied through the RenderContext, so no test
 * waits.
 */
#include "CorlaDesign/Views/GlucoseReadout.h"

#include <gtest/gtest.h>

using namespace corla;

namespace {

// A default context whose clock stands at the given moment, in seconds. Readings dated before it
// have a positive age.
RenderContext at(Date now)
{
    RenderContext c;
    c.now = now;
    return c;
}

} // namespace

TEST(GlucoseReadout, BadgeOfEachState)
{
    // The last two fields are separate on purpose: a badge can be current and still have no mark,
    // or be out of date and keep one.
    struct Case {
        const char* name;
        GlucoseReadoutContent content;
        TrendArrow trend;
        std::optional<RangeStatus> status;
        bool current;
        bool mark;
    };
    // Unit and size are fixed, and the age is taken from the freshness so that the two cannot
    // disagree.
    const auto row
        = [](std::optional<double> v, std::optional<TrendArrow> t, Freshness f, std::optional<RangeStatus> s) {
              return GlucoseReadoutContent { v, t, GlucoseUnit::mgdL, GlucoseValueSize::large, f, f.age(), s };
          };
    // A fresh badge has a mark if it knows a trend or a band; a stale one needs a trend. Signal
    // loss withdraws the trend but keeps the band. A missing value withdraws both, yet the badge
    // still counts as current, because that follows the freshness alone.
    const Case cases[] = {
        { "fresh, band, trend", row(190, TrendArrow::rising, Freshness::fresh(), RangeStatus::high), TrendArrow::rising,
            RangeStatus::high, true, true },
        { "fresh, band, no trend", row(190, std::nullopt, Freshness::fresh(), RangeStatus::high), TrendArrow::unknown,
            RangeStatus::high, true, true },
        { "fresh, no band, trend", row(190, TrendArrow::falling, Freshness::fresh(), std::nullopt), TrendArrow::falling,
            std::nullopt, true, true },
        { "fresh, no band, no trend", row(190, TrendArrow::unknown, Freshness::fresh(), std::nullopt),
            TrendArrow::unknown, std::nullopt, true, false },
        { "stale with trend", row(190, TrendArrow::rising, Freshness::stale(400), RangeStatus::high),
            TrendArrow::rising, RangeStatus::high, false, true },
        { "stale without trend", row(190, std::nullopt, Freshness::stale(400), RangeStatus::high), TrendArrow::unknown,
            RangeStatus::high, false, false },
        { "signal loss", row(190, TrendArrow::rising, Freshness::signalLoss(1300), RangeStatus::high),
            TrendArrow::unknown, RangeStatus::high, false, false },
        { "no value but a band", row(std::nullopt, TrendArrow::rising, Freshness::fresh(), RangeStatus::high),
            TrendArrow::unknown, std::nullopt, true, false },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const TrendBadge badge = k.content.badge();
        EXPECT_EQ(badge.trend, k.trend);
        EXPECT_EQ(badge.status, k.status);
        EXPECT_EQ(badge.isCurrent, k.current);
        EXPECT_EQ(badge.content(at(0)).showsMark(), k.mark);
        // The diameter belongs to the large size that every row uses, whatever the state.
        EXPECT_DOUBLE_EQ(badge.diameter, 34);
    }
}

TEST(GlucoseReadout, SpokenSentences)
{
    const RenderContext c = at(0);
    struct Case {
        GlucoseReadout readout;
        const char* sentence;
    };
    // Out-of-date values lose their trend and range and gain their age instead, and after signal
    // loss the number goes as well. Ages are cut to whole minutes: the reading dated -130 is 130 s
    // old at moment 0 and is spoken as 2 minutes. In mmol/L, 120 / 18 is rounded to 6.7.
    const Case cases[] = {
        { GlucoseReadout(120, TrendArrow::rising, GlucoseUnit::mgdL, GlucoseValueSize::hero, Freshness::fresh(),
              RangeStatus::inRange),
            "120 milligrams per deciliter, rising, in range" },
        { GlucoseReadout(
              120, std::nullopt, GlucoseUnit::mgdL, GlucoseValueSize::hero, Freshness::fresh(), std::nullopt),
            "120 milligrams per deciliter, trend unavailable" },
        { GlucoseReadout(120, TrendArrow::stable, GlucoseUnit::mmolL, GlucoseValueSize::hero, Freshness::stale(420),
              RangeStatus::inRange),
            "6.7 millimoles per liter, out of date, measured 7 minutes ago" },
        { GlucoseReadout(120, TrendArrow::stable, GlucoseUnit::mgdL, GlucoseValueSize::hero,
              Freshness::signalLoss(1500), RangeStatus::inRange),
            "No current reading. Last reading 25 minutes ago" },
        { GlucoseReadout::fromReading(
              std::nullopt, TargetRange::standard, GlucoseUnit::mgdL, GlucoseValueSize::hero, std::nullopt),
            "No reading" },
        { GlucoseReadout::fromReading(GlucoseReading { -130, 95, std::nullopt }, TargetRange::standard,
              GlucoseUnit::mgdL, GlucoseValueSize::hero, std::nullopt),
            "95 milligrams per deciliter, trend unavailable, in range, 2 minutes ago" },
    };
    for (const Case& k : cases) {
        const AccessibleText a = k.readout.accessibility(c);
        EXPECT_EQ(a.label, "Glucose");
        EXPECT_EQ(a.value, k.sentence);
    }
    // Without a reading date the given stale age holds however much time passes.
    const GlucoseReadout stale(120, TrendArrow::stable, GlucoseUnit::mgdL, GlucoseValueSize::hero,
        Freshness::stale(420), RangeStatus::inRange);
    EXPECT_EQ(stale.accessibility(at(1e9)).value, "120 milligrams per deciliter, out of date, measured 7 minutes ago");
}

TEST(GlucoseReadout, AgesByItselfFromAReading)
{
    // Dated 20,000, so the moments below give ages of 299, 300 and 1,200 s: the last fresh second,
    // the first stale one and the first of signal loss.
    const GlucoseReading reading { 20'000, 150, TrendArrow::falling };
    const auto live = GlucoseReadout::fromReading(
        reading, TargetRange::standard, GlucoseUnit::mgdL, GlucoseValueSize::medium, std::nullopt);
    EXPECT_TRUE(live.content(at(20'299)).freshness.isFresh());
    EXPECT_TRUE(live.content(at(20'299)).badge().content(at(0)).isCurrent);

    const auto stale = live.content(at(20'300));
    EXPECT_EQ(stale.freshness, Freshness::stale(300));
    EXPECT_FALSE(stale.badge().isCurrent);
    // A stale badge keeps its arrow; only isCurrent tells it from a fresh one.
    EXPECT_EQ(stale.badge().trend, TrendArrow::falling);
    EXPECT_EQ(
        live.accessibility(at(20'300)).value, "150 milligrams per deciliter, out of date, measured 5 minutes ago");

    const auto lost = live.content(at(21'200));
    EXPECT_EQ(lost.valueView().content(at(0)).numberForm(), GlucoseValueContent::NumberForm::placeholder);
    EXPECT_FALSE(lost.badge().content(at(0)).showsMark());
    // At 20,310 the age is 310 s. The text next changes at 360 s, six whole minutes, which is
    // 20,360.
    EXPECT_EQ(live.nextRedraw(at(20'310)), 20'360);

    // The last argument pins the clock. The moment in the context is then ignored, and since
    // nothing can change there is no next redraw.
    const auto fixed = GlucoseReadout::fromReading(
        reading, TargetRange::standard, GlucoseUnit::mgdL, GlucoseValueSize::medium, 20'300);
    EXPECT_EQ(fixed.content(at(0)).freshness, Freshness::stale(300));
    EXPECT_FALSE(fixed.nextRedraw(at(20'310)));
}

TEST(GlucoseReadout, GapAndBadgeFollowTheSize)
{
    const RenderContext c = at(0);
    for (auto [size, gap, diameter] :
        { std::tuple { GlucoseValueSize::menuBar, 4.0, 15.0 }, std::tuple { GlucoseValueSize::hero, 14.0, 46.0 } }) {
        const GlucoseReadoutContent content { 120, TrendArrow::stable, GlucoseUnit::mgdL, size, Freshness::fresh(),
            std::nullopt, RangeStatus::inRange };
        // The rectangle is exactly the fitting size, so no spare room can shift the parts and the
        // distance between them is the gap itself.
        const auto [value, badge] = content.layout(QRectF(QPointF(0, 0), content.sizeThatFits(c)), c);
        EXPECT_NEAR(badge.left() - value.right(), gap, 1e-9);
        EXPECT_DOUBLE_EQ(badge.width(), diameter);
        EXPECT_NEAR(badge.center().y(), value.center().y(), 1e-9) << "vertically centred";
    }
}
