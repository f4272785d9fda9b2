/*
 * These tests follow a glucose trend from its arrow geometry up to the finished badge. A shape
 * yields shafts and chevrons for a rectangle; a view picks the turn, head and second arrow for a
 * trend; a badge adds a colour band, freshness and a spoken label. The geometry is checked against
 * worked coordinates, the turning through a view host with its spring, the ageing of badges
 * through explicit moments, and the default colour through pixels rendered offscreen.
 */
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Views/TrendArrow.h"
#include "CorlaDesign/Views/TrendBadge.h"
#include "CorlaDesign/Rendering/ViewHost.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace corla;

namespace {

// The tolerance of 0.001 matches expected coordinates that are rounded to three decimals. The text
// names the point in a failure message.
void expectPoint(QPointF actual, QPointF expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-3) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-3) << what;
}

// Just the moment is set; the other settings keep their defaults, since the tests using this care
// about age.
RenderContext arrowAt(Date now)
{
    RenderContext c;
    c.now = now;
    return c;
}

} // namespace

TEST(TrendArrowShape, WorkedGeometryOfTheHundredPointSquare)
{
    // A side of 100 lets the coordinates be read as percentages. The four shape values are the
    // head (0 a dash, 1 a full arrow), the boost (1 adds the second arrow), the line weight as a
    // share of the side, and the scale at which the arrow is seen.
    const QRectF square(0, 0, 100, 100);

    const auto single = TrendArrowShape { 1, 0, 0.1, 1 }.strokes(square);
    EXPECT_DOUBLE_EQ(single.width, 10);
    ASSERT_EQ(single.shafts.size(), 1u);
    // The ends are drawn in by half the line width, 5 on either side, to leave room for the round
    // caps.
    expectPoint(single.shafts[0].p1(), { 5, 50 }, "tail");
    expectPoint(single.shafts[0].p2(), { 95, 50 }, "tip");
    ASSERT_EQ(single.chevrons.size(), 1u);
    // Both barbs lie 23.328 back from the tip and 23.328 above or below it, so the chevron's arms
    // run at 45 degrees.
    expectPoint(single.chevrons[0][0], { 71.672, 26.672 }, "upper barb");
    expectPoint(single.chevrons[0][1], { 95, 50 }, "chevron tip");
    expectPoint(single.chevrons[0][2], { 71.672, 73.328 }, "lower barb");

    const auto twin = TrendArrowShape { 1, 1, 0.1, 1 }.strokes(square);
    // Two arrows are drawn with thinner lines, 8 instead of 10, so their ends move out to 4 and
    // 96.
    EXPECT_DOUBLE_EQ(twin.width, 8);
    ASSERT_EQ(twin.shafts.size(), 2u);
    // The two shafts sit evenly about the middle, at 50 − 23.92 and 50 + 23.92. With barbs
    // reaching 13.354 further out, the pair stays inside the square.
    expectPoint(twin.shafts[0].p1(), { 4, 26.08 }, "upper tail");
    expectPoint(twin.shafts[1].p2(), { 96, 73.92 }, "lower tip");
    expectPoint(twin.chevrons[0][0], { 82.646, 26.08 - 13.354 }, "upper arrow's upper barb");
    expectPoint(twin.chevrons[1][2], { 82.646, 73.92 + 13.354 }, "lower arrow's lower barb");

    const auto dash = TrendArrowShape { 0, 0, 0.1, 1 }.strokes(square);
    ASSERT_EQ(dash.shafts.size(), 1u);
    EXPECT_TRUE(dash.chevrons.empty());
    // Without a head the shaft shrinks to a dash 30.6 long, centred on 50.
    EXPECT_NEAR(dash.shafts[0].x1(), 34.7, 1e-9);
    EXPECT_NEAR(dash.shafts[0].x2(), 65.3, 1e-9);

    // The filled outline reaches the square's edges with its round caps.
    const QRectF bounds = TrendArrowShape { 1, 0, 0.1, 1 }.path(square).boundingRect();
    // The tail at 5 less half the line width gives 0, and the tip at 95 plus half gives 100.
    EXPECT_NEAR(bounds.left(), 0, 0.05);
    EXPECT_NEAR(bounds.right(), 100, 0.05);
}

TEST(TrendArrowShape, WideRectanglesUseTheCentredSquareAndBoostIsClamped)
{
    // In a 200 × 100 rectangle the square spans 50 to 150 horizontally, so the tail is at 50 + 5
    // and the tip at 150 − 5.
    const auto wide = TrendArrowShape { 1, 0, 0.1, 1 }.strokes(QRectF(0, 0, 200, 100));
    expectPoint(wide.shafts[0].p1(), { 55, 50 }, "tail");
    expectPoint(wide.shafts[0].p2(), { 145, 50 }, "tip");

    const QRectF square(0, 0, 100, 100);
    const auto one = TrendArrowShape { 1, 1, 0.1, 1 }.path(square);
    // The whole paths are compared for equality, so an overshooting spring on the boost must not
    // alter the drawing at all. The head is treated differently and may exceed 1.
    EXPECT_EQ(TrendArrowShape({ 1, 3, 0.1, 1 }).path(square), one) << "a boost above 1 draws as 1";
    EXPECT_EQ(TrendArrowShape({ 1, -2, 0.1, 1 }).path(square), TrendArrowShape({ 1, 0, 0.1, 1 }).path(square))
        << "a negative boost draws one arrow";

    // A spring's overshoot of the head lengthens the arrow beyond a full one.
    const auto over = TrendArrowShape { 1.1, 0, 0.1, 1 }.strokes(square);
    EXPECT_GT(over.shafts[0].x2(), 95);
    EXPECT_GT(over.chevrons[0][1].x() - over.chevrons[0][0].x(), 95 - 71.672) << "a longer chevron";
    // A rectangle without width has no square to draw in, and the result is an empty path.
    EXPECT_TRUE(TrendArrowShape({ 1, 0, 0.1, 1 }).path(QRectF(0, 0, 0, 10)).isEmpty());
}

TEST(TrendArrowShape, DoubleArrowNeedsSixteenPixels)
{
    // The arrow frames of the five badges at scale 1: double on hero, large and medium only.
    struct Case {
        GlucoseValueSize size;
        double frame;
        std::size_t arrows;
    };
    // The frame is 0.68 of the badge's diameter: a large badge of 34 gives 23.12. Medium, at
    // 17.68, still passes the 16-pixel limit, while compact, at 11.56, falls below it.
    for (const Case& c : { Case { GlucoseValueSize::hero, 31.28, 2 }, Case { GlucoseValueSize::large, 23.12, 2 },
             Case { GlucoseValueSize::medium, 17.68, 2 }, Case { GlucoseValueSize::compact, 11.56, 1 },
             Case { GlucoseValueSize::menuBar, 10.2, 1 } }) {
        const TrendBadgeContent badge { TrendArrow::fallingQuickly, RangeStatus::low, badgeDiameter(c.size), true };
        EXPECT_NEAR(badge.arrowSide(), c.frame, 1e-9);
        // A boost of 1 is requested at every size; it is the shape that falls back to one arrow
        // when the frame is too small.
        const auto strokes = TrendArrowShape { 1, 1, badge.arrowWeight(), 1 }.strokes(QRectF(0, 0, c.frame, c.frame));
        EXPECT_EQ(strokes.shafts.size(), c.arrows) << rawValue(c.size);
    }
    // Seen at a quarter of its size, the double arrow needs a 64-point frame.
    EXPECT_EQ(TrendArrowShape({ 1, 1, 0.14, 0.25 }).strokes(QRectF(0, 0, 63.9, 63.9)).shafts.size(), 1u);
    // The side times the scale decides: 64 × 0.25 is exactly 16 and is enough, 63.9 × 0.25 is
    // 15.975 and is not.
    EXPECT_EQ(TrendArrowShape({ 1, 1, 0.14, 0.25 }).strokes(QRectF(0, 0, 64, 64)).shafts.size(), 2u);
}

TEST(TrendArrowView, EachTrendTurnsShapesAndIsSpoken)
{
    // Rotation is in degrees. Positive values turn the right-pointing arrow downwards on screen,
    // where y grows down.
    struct Case {
        TrendArrow trend;
        double rotation;
        double head;
        double boost;
        const char* label;
    };
    // One shape serves every trend. Unknown is the headless dash, the steady arrow lies level, and
    // the quick trends differ from the plain ones by a quarter turn and the second arrow.
    for (const Case& c : { Case { TrendArrow::unknown, 0, 0, 0, "Trend unavailable" },
             Case { TrendArrow::fallingQuickly, 90, 1, 1, "Falling quickly" },
             Case { TrendArrow::falling, 45, 1, 0, "Falling" }, Case { TrendArrow::stable, 0, 1, 0, "Steady" },
             Case { TrendArrow::rising, -45, 1, 0, "Rising" },
             Case { TrendArrow::risingQuickly, -90, 1, 1, "Rising quickly" } }) {
        EXPECT_DOUBLE_EQ(TrendArrowView::rotation(c.trend), c.rotation) << c.label;
        EXPECT_DOUBLE_EQ(TrendArrowView::head(c.trend), c.head) << c.label;
        EXPECT_DOUBLE_EQ(TrendArrowView::boost(c.trend), c.boost) << c.label;
        const AccessibleText spoken = TrendArrowView { c.trend, 0.14 }.accessibility({});
        EXPECT_EQ(spoken.label, c.label);
        EXPECT_EQ(spoken.role, AccessibleRole::image);
    }
}

TEST(TrendArrowView, TurnsWithTheSpringButJumpsUnderReduceMotion)
{
    // The level arrow is shown before it is replaced, so the spring has a displayed angle of 0 to
    // start from.
    ViewHost host(TrendArrowView { TrendArrow::stable, 0.14 });
    host.show();
    host.setView(TrendArrowView { TrendArrow::risingQuickly, 0.14 });
    EXPECT_TRUE(host.isAnimating());
    // The second argument is the target. While the spring is at its start, the value returned is
    // still the old angle and not −90.
    EXPECT_DOUBLE_EQ(host.paintContext().animated(QStringLiteral("trendArrow.rotation"), -90), 0) << "starts level";

    RenderContext reduced;
    reduced.reduceMotion = true;
    // Reduce Motion is set before the next view arrives, while the earlier turn is still under
    // way. The change must end that turn as well as start none of its own.
    host.setContext(reduced);
    host.setView(TrendArrowView { TrendArrow::falling, 0.14 });
    EXPECT_FALSE(host.isAnimating()) << "the turn is not animated under Reduce Motion";
    // With nothing animating, the value returned is the target itself.
    EXPECT_DOUBLE_EQ(host.paintContext().animated(QStringLiteral("trendArrow.rotation"), 45), 45);
}

TEST(EmptyTrendRing, TwelveDashesOfTheRingsWidth)
{
    const EmptyTrendRing hero { 46, Qt::gray, false };
    // The width is the diameter divided by 24: 46 / 24 = 1.917.
    EXPECT_NEAR(hero.lineWidth(), 1.917, 1e-3);
    EXPECT_NEAR(hero.dashLength(), 5.19, 1e-2);
    EXPECT_NEAR(hero.gapLength(), 6.35, 1e-2);
    // Twelve periods of dash and gap must close the circle without a seam. Its length is taken
    // along the middle of the line: (46 − 1.917) × π = 138.5, so one period is 11.54, of which
    // 5.19 is dash.
    EXPECT_NEAR(12 * hero.dashPeriod(), (46 - hero.lineWidth()) * M_PI, 1e-9);
    // Smaller rings would get too thin, as 26 / 24 is 1.08, so the width stops at 1.25.
    for (double d : { 26.0, 17.0, 15.0 }) {
        EXPECT_DOUBLE_EQ((EmptyTrendRing { d, Qt::gray, false }.lineWidth()), 1.25) << d;
    }
}

TEST(TrendBadge, MarksColoursAndSpokenLabels)
{
    const RenderContext light;
    // An empty colouredBy means the badge must be neutral grey, even where it has been given a
    // range status.
    struct Case {
        TrendBadgeContent badge;
        bool mark;
        std::optional<RangeStatus> colouredBy;
        const char* label;
    };
    // A mark appears when the trend is known, or when a current badge at least has a status, which
    // then shows the dash. Colour needs both a status and a current reading: the fifth badge is
    // high but no longer current, so it keeps its arrow, turns grey and leaves "High" out of its
    // label.
    const Case cases[] = {
        { { TrendArrow::rising, RangeStatus::high, 34, true }, true, RangeStatus::high, "Rising, High" },
        { { TrendArrow::unknown, RangeStatus::inRange, 34, true }, true, RangeStatus::inRange,
            "Trend unavailable, In range" },
        { { TrendArrow::stable, std::nullopt, 34, true }, true, std::nullopt, "Steady" },
        { { TrendArrow::unknown, std::nullopt, 34, true }, false, std::nullopt, "Trend unavailable" },
        { { TrendArrow::rising, RangeStatus::high, 34, false }, true, std::nullopt, "Rising, not current" },
        { { TrendArrow::unknown, RangeStatus::high, 34, false }, false, std::nullopt, "No trend" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.badge.showsMark(), c.mark) << c.label;
        EXPECT_EQ(c.badge.accessibility(light).label, c.label);
        if (c.colouredBy) {
            EXPECT_EQ(c.badge.discFill(light),
                GlucosePalette::color(GlucoseColorRole::fill, *c.colouredBy, PaletteVariant::light));
            EXPECT_EQ(
                c.badge.ink(light), GlucosePalette::color(GlucoseColorRole::ink, *c.colouredBy, PaletteVariant::light));
        } else {
            // The mask drops the alpha byte, so the red, green and blue parts alone are compared.
            EXPECT_EQ(c.badge.discFill(light).rgb() & 0xFFFFFF, 0xE3E3E8u) << c.label;
            EXPECT_EQ(c.badge.ink(light).rgb() & 0xFFFFFF, 0x77777Cu) << c.label;
        }
    }

    // Glass: band colours of the increased-contrast palette; the ring stays in the plain
    // variant's neutral ink, solid only under real increased contrast.
    RenderContext glass;
    // Contrast is left at its default here, so the switch to the increased-contrast palette comes
    // from the glass alone.
    glass.colorScheme = ColorScheme::dark;
    glass.isOnGlass = true;
    const TrendBadgeContent high { TrendArrow::rising, RangeStatus::high, 46, true };
    EXPECT_EQ(high.discFill(glass),
        GlucosePalette::color(GlucoseColorRole::fill, RangeStatus::high, PaletteVariant::darkIncreasedContrast));
    const TrendBadgeContent empty { TrendArrow::unknown, std::nullopt, 46, false };
    EXPECT_FALSE(empty.emptyRing(glass).isSolid);
    EXPECT_EQ(empty.emptyRing(glass).color.rgb() & 0xFFFFFF, 0xAEAEB2u);
    // The same context is changed in place, so the checks below run with glass and real increased
    // contrast together, and those above had to come first.
    glass.contrast = ColorSchemeContrast::increased;
    EXPECT_TRUE(empty.emptyRing(glass).isSolid);
    EXPECT_EQ(empty.emptyRing(glass).color.rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(high.ringColor(glass),
        GlucosePalette::color(GlucoseColorRole::text, RangeStatus::high, PaletteVariant::darkIncreasedContrast));
}

TEST(TrendBadge, InitialisersFromFreshnessAndFromAReading)
{
    // Signal loss discards the trend as well as the colour, whereas the stale badge below keeps
    // its arrow and loses just the colour.
    const auto lost = TrendBadge::make(
        std::optional(TrendArrow::rising), RangeStatus::high, GlucoseValueSize::large, Freshness::signalLoss(1300));
    EXPECT_EQ(lost.trend, TrendArrow::unknown);
    EXPECT_FALSE(lost.isCurrent);
    EXPECT_DOUBLE_EQ(lost.diameter, 34);
    EXPECT_EQ(lost.accessibility(arrowAt(0)).label, "No trend");

    const auto stale = TrendBadge::make(
        std::optional(TrendArrow::rising), RangeStatus::high, GlucoseValueSize::large, Freshness::stale(400));
    EXPECT_EQ(stale.accessibility(arrowAt(0)).label, "Rising, not current");
    EXPECT_EQ(stale.content(arrowAt(0)).discFill({}).rgb() & 0xFFFFFF, 0xE3E3E8u) << "grey whatever its band";

    const auto none = TrendBadge::fromReading(std::nullopt, TargetRange::standard, GlucoseValueSize::hero, 1000);
    EXPECT_EQ(none.trend, TrendArrow::unknown);
    EXPECT_FALSE(none.status);
    // Having no reading does not count as being out of date, which is why the label is "Trend
    // unavailable" and not "No trend".
    EXPECT_TRUE(none.isCurrent);
    EXPECT_FALSE(none.content(arrowAt(1000)).showsMark());
    EXPECT_EQ(none.accessibility(arrowAt(1000)).label, "Trend unavailable");

    // A badge made from a reading ages by itself with its fixed clock or the context's moment.
    const GlucoseReading reading { 10'000, 190, TrendArrow::rising };
    // For a reading taken at 10,000, each step gives a moment and what the badge must show then.
    struct Step {
        Date now;
        bool current;
        TrendArrow trend;
    };
    // The limits are exact. At 299.9 s the badge is current, at 300 s it is not; at 1,199 s the
    // arrow is still there, at 1,200 s it is gone. A reading 1,000 s in the future counts as
    // current.
    for (const Step& s : { Step { 10'299.9, true, TrendArrow::rising }, Step { 10'300, false, TrendArrow::rising },
             Step { 11'199, false, TrendArrow::rising }, Step { 11'200, false, TrendArrow::unknown },
             Step { 9'000, true, TrendArrow::rising } }) {
        const auto fixed = TrendBadge::fromReading(reading, TargetRange::standard, GlucoseValueSize::medium, s.now);
        EXPECT_EQ(fixed.isCurrent, s.current) << s.now;
        // The context says 0, long before the reading, so a badge that looked at it would get a
        // different age.
        EXPECT_EQ(fixed.content(arrowAt(0)).isCurrent, s.current) << "the fixed clock wins over the context";
        EXPECT_EQ(fixed.content(arrowAt(0)).trend, s.trend) << s.now;

        const auto live = TrendBadge::fromReading(reading, TargetRange::standard, GlucoseValueSize::medium, 10'000);
        EXPECT_EQ(live.content(arrowAt(s.now)).isCurrent, true) << "fixed at the reading's own moment";
    }
    // Without a fixed moment the same limits apply to the context's clock, and one badge passes
    // through all the states.
    const auto live = TrendBadge::fromReading(reading, TargetRange::standard, GlucoseValueSize::medium, std::nullopt);
    EXPECT_EQ(live.content(arrowAt(10'299.9)).isCurrent, true);
    EXPECT_EQ(live.content(arrowAt(10'300)).isCurrent, false);
    EXPECT_EQ(live.content(arrowAt(11'200)).trend, TrendArrow::unknown);
    // Redraws fall on whole minutes of the reading's age: 30 s after the reading the next is at 60
    // s, not 60 s from now.
    EXPECT_EQ(live.nextRedraw(arrowAt(10'030)), 10'060);
}

// An arrow drawn alone takes the appearance's primary foreground: dark on light, light on
// dark (a fixed black arrow vanished on a dark window). A given colour still wins.
TEST(TrendArrowView, AloneItTakesTheForegroundColour)
{
    for (const auto& [variant, backdrop] : {std::pair{PaletteVariant::light, QColor(Qt::white)},
                                            std::pair{PaletteVariant::dark, QColor(Qt::black)}}) {
        const RenderContext c = RenderContext::forVariant(variant);
        // The level arrow's shaft runs through the middle of the frame, so the centre pixel
        // sampled below is covered by the arrow and not by the backdrop.
        const QImage image = OffscreenRenderer::render(TrendArrowView{TrendArrow::stable, 0.14}, c, 2,
                                                       QSizeF(48, 48), backdrop);
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        const QColor expected = foregroundColor(ForegroundStyle::primary, c);
        // The foreground may be translucent, so it is blended with the backdrop by hand. Black at
        // an alpha of 0.85 over white, for example, gives 0.15 × 255, rounded to 38. One channel
        // is enough because the comparison is between greys.
        const int expectedGrey = qRound(expected.alphaF() * expected.red() + (1 - expected.alphaF()) * backdrop.red());
        EXPECT_NEAR(centre.red(), expectedGrey, 6) << rawValue(variant);
    }
    const QImage red = OffscreenRenderer::render(TrendArrowView{TrendArrow::stable, 0.14, QColor(Qt::red)},
                                                 RenderContext::forVariant(PaletteVariant::dark), 2, QSizeF(48, 48),
                                                 Qt::black);
    // An opaque colour needs no blending, so this pixel must match exactly, without the tolerance
    // used above.
    EXPECT_EQ(red.pixelColor(red.width() / 2, red.height() / 2), QColor(Qt::red));
}
