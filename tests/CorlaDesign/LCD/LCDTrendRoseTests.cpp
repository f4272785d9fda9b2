/*
 * Checks the trend rose from its geometry up to its spoken text. The rose is a table of shapes
 * around a hub at the origin; a trend picks which parts are lit, and the rest are drawn as ghosts.
 * A description turns a reading and its freshness into trend, caption and spoken text, and the
 * indicator and screen get theirs from a reading and a moment. Angles count anticlockwise from the
 * right while y grows downwards, so 90 is up and has negative y.
 */
#include "CorlaDesign/LCD/LCDTrendRose.h"

#include <gtest/gtest.h>

using namespace corla;
using Part = LCDRose::Part;

namespace {

// A fixed time in seconds, so a reading's age is a plain difference: roseMoment - 480 is eight
// minutes old.
constexpr Date roseMoment = 1'768'816'800;

RenderContext roseContext()
{
    RenderContext c;
    c.now = roseMoment;
    return c;
}

} // namespace

TEST(LCDRose, FourteenShapesWithinTheirBounds)
{
    const auto& segments = LCDRose::segments();
    ASSERT_EQ(segments.size(), 14);
    EXPECT_EQ(segments.front().part, Part::hub());
    const QRectF bounds = LCDRose::bounds();
    // No head points left, so that side ends with the spokes at 0.65 while the right reaches 1.0.
    // The middle of the box is therefore 0.175 right of the hub.
    EXPECT_NEAR(bounds.left(), -0.65, 1e-9);
    EXPECT_NEAR(bounds.right(), 1.0, 1e-9);
    EXPECT_NEAR(bounds.top(), -1.0, 1e-9);
    EXPECT_NEAR(bounds.bottom(), 1.0, 1e-9);
    // Spokes reach 0.65, and 0.30 where two heads stand; heads point the right way.
    const auto find = [&](Part p) {
        // The part must be in the table, because the search result is used straight away.
        return std::find_if(segments.begin(), segments.end(), [&](const auto& s) { return s.part == p; })
            ->path.boundingRect();
    };
    EXPECT_NEAR(find(Part::spoke(0)).right(), 0.65, 1e-9);
    EXPECT_NEAR(find(Part::spoke(90)).top(), -0.30, 1e-9);
    EXPECT_NEAR(find(Part::spoke(-90)).bottom(), 0.30, 1e-9);
    EXPECT_NEAR(find(Part::head(90)).top(), -1.0, 1e-9);
    EXPECT_NEAR(find(Part::head(90)).bottom(), -0.35, 1e-9);
    // Comes down to x = y: the head sits exactly on the diagonal, and the next two checks settle
    // which way.
    EXPECT_NEAR(find(Part::head(-45)).center().x(), -find(Part::head(-45)).center().y() * -1, 1e-9);
    EXPECT_GT(find(Part::head(-45)).center().x(), 0);
    EXPECT_GT(find(Part::head(-45)).center().y(), 0) << "down-right";
    // The up-left direction has a spoke but no head.
    EXPECT_EQ(LCDRose::headCount(135), 0);
}

TEST(LCDRose, EachTrendLightsItsBarAndHead)
{
    struct Case {
        TrendArrow trend;
        std::set<Part> lit;
    };
    // A bar is two opposite spokes through the hub, as with -45 and 135 for falling. Unknown and
    // stable share the level bar, and only the head at 0 tells them apart.
    const std::vector<Case> cases{
        {TrendArrow::unknown, {Part::hub(), Part::spoke(0), Part::spoke(180)}},
        {TrendArrow::fallingQuickly, {Part::hub(), Part::spoke(-90), Part::spoke(90), Part::head(-90)}},
        {TrendArrow::falling, {Part::hub(), Part::spoke(-45), Part::spoke(135), Part::head(-45)}},
        {TrendArrow::stable, {Part::hub(), Part::spoke(0), Part::spoke(180), Part::head(0)}},
        {TrendArrow::rising, {Part::hub(), Part::spoke(45), Part::spoke(-135), Part::head(45)}},
        {TrendArrow::risingQuickly, {Part::hub(), Part::spoke(90), Part::spoke(-90), Part::head(90)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LCDRose::litParts(c.trend), c.lit) << static_cast<int>(c.trend);
    }
    // Drawn into a square of side 100: the unknown bar spans ±0.65 k about the hub, no head.
    const LCDTrendRose rose{TrendArrow::unknown, LCDStyle::lemon(), "Trend unavailable"};
    const QRectF square(0, 0, 100, 100);
    // The rose is 2 units high, so a scale of 45 fills 90 of the 100 and leaves 5 above and below.
    EXPECT_NEAR(LCDTrendRose::scale(square.size()), 45, 1e-9);
    const auto [lit, ghost] = rose.outlines(square);
    // Centring the box rather than the hub shifts the hub left by 0.175 units, to 42.125. The
    // unknown bar then runs from 12.875 to 71.375.
    const double hubX = 50 - 0.175 * 45;
    EXPECT_NEAR(lit.boundingRect().left(), hubX - 0.65 * 45, 1e-6);
    EXPECT_NEAR(lit.boundingRect().right(), hubX + 0.65 * 45, 1e-6);
    // The unlit upper heads still count in the ghost outline, so it reaches the top at 5.
    EXPECT_NEAR(ghost.boundingRect().top(), 50 - 45, 1e-6);
    const auto [upLit, upGhost] = LCDTrendRose{TrendArrow::risingQuickly, LCDStyle::lemon(), ""}.outlines(square);
    EXPECT_NEAR(upLit.boundingRect().top(), 50 - 45, 1e-6) << "two heads up, tip at 1.0";
    // The lower spoke is a short one of 0.30, so the lit outline ends at 63.5.
    EXPECT_NEAR(upLit.boundingRect().bottom(), 50 + 0.30 * 45, 1e-6);
}

TEST(LCDTrendDescription, CaptionAndSpokenTextByAge)
{
    struct Case {
        const char* name;
        std::optional<GlucoseReading> reading;
        Freshness freshness;
        TrendArrow trend;
        const char* caption;
        const char* spoken;
    };
    // The three readings share one timestamp. Age reaches the description through the Freshness
    // argument alone.
    const GlucoseReading falling{roseMoment, 120, TrendArrow::falling};
    const GlucoseReading none{roseMoment, 120, std::nullopt};
    const GlucoseReading unknown{roseMoment, 120, TrendArrow::unknown};
    // Staleness keeps the trend but replaces the caption with the age (480 s gives 8 min); signal
    // loss drops the trend to unknown even though the reading has one. A missing trend and
    // TrendArrow::unknown read the same.
    const std::vector<Case> cases{
        {"no reading", std::nullopt, Freshness::fresh(), TrendArrow::unknown, "no reading", "No reading"},
        {"fresh", falling, Freshness::fresh(), TrendArrow::falling, "falling", "Falling"},
        {"fresh without trend", none, Freshness::fresh(), TrendArrow::unknown, "no trend", "Trend unavailable"},
        {"fresh unknown", unknown, Freshness::fresh(), TrendArrow::unknown, "no trend", "Trend unavailable"},
        {"stale", falling, Freshness::stale(480), TrendArrow::falling, "8 min ago", "Falling, not current"},
        {"stale without trend", none, Freshness::stale(480), TrendArrow::unknown, "8 min ago", "No trend"},
        {"lost", falling, Freshness::signalLoss(1200), TrendArrow::unknown, "signal lost", "No trend, signal lost"},
    };
    for (const Case& c : cases) {
        const LCDTrendDescription d(c.reading, c.freshness);
        EXPECT_EQ(d.trend, c.trend) << c.name;
        EXPECT_EQ(d.caption, c.caption) << c.name;
        EXPECT_EQ(d.spokenText, c.spoken) << c.name;
    }
}

TEST(LCDTrendIndicator, BareTrendOrAgeingReading)
{
    RenderContext c = roseContext();
    EXPECT_EQ(LCDTrendIndicator(TrendArrow::stable, LCDStyle::lemon()).accessibility(c).value, "Steady");
    EXPECT_EQ(LCDTrendIndicator(TrendArrow::stable, LCDStyle::lemon()).accessibility(c).label, "Trend");

    const GlucoseReading reading{roseMoment - 480, 120, TrendArrow::falling};
    // Built with a moment equal to the context's now, so the reading is 480 s old: stale, but with
    // its trend kept.
    const auto frozen = LCDTrendIndicator::fromReading(reading, roseMoment, LCDStyle::lemon());
    EXPECT_EQ(frozen.accessibility(c).value, "Falling, not current");
    EXPECT_EQ(frozen.content(c).trend, TrendArrow::falling);

    // Without a moment the age follows the context's now, so the same indicator changes as time
    // passes.
    const auto live = LCDTrendIndicator::fromReading(reading, std::nullopt, LCDStyle::lemon());
    // 720 s on top of the reading's own 480 s make 1200 s, enough to lose the signal.
    c.now = roseMoment + 720; // 20 minutes old
    EXPECT_EQ(live.content(c).trend, TrendArrow::unknown);
    EXPECT_EQ(live.accessibility(c).value, "No trend, signal lost");

    const LCDTrendScreen screen(reading, roseMoment, LCDStyle::night());
    const auto content = screen.content(roseContext());
    EXPECT_EQ(content.caption, "8 min ago");
    // The rose inside the screen carries the spoken text as its label, while the caption holds the
    // age.
    EXPECT_EQ(content.content.label, "Falling, not current");
}
