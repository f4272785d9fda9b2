/*
 * Checks the LCD readout through the content it derives, its spoken text and its sizes, without
 * drawing it. A display is built either from a reading, whose freshness follows from its age, or
 * from ready values with a given freshness. The content then depends on the render context, which
 * supplies the time, the locale and the service clock's offset. The last two tests pin the layout,
 * where widths and bar positions follow from the digit height.
 */
#include "CorlaDesign/LCD/LCDGlucoseDisplay.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace corla;

namespace {

// The fixed present of these tests, in seconds. Reading dates are written relative to it, so no
// result depends on the machine's clock.
constexpr Date moment = 1'768'816'800;

// The locale is set explicitly because the expected texts contain English words and a decimal
// separator that would otherwise follow the machine's settings.
RenderContext context(QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates))
{
    RenderContext c;
    c.now = moment;
    c.locale = std::move(locale);
    return c;
}

// Builds the expected set of lit segments: one band per status, plus the clock that marks a
// reading as no longer fresh.
LCDAnnunciatorSet bands(std::initializer_list<RangeStatus> statuses, bool clock)
{
    LCDAnnunciatorSet set;
    for (RangeStatus s : statuses) {
        set.insert(LCDAnnunciator::bandOf(s));
    }
    if (clock) {
        set.insert(LCDAnnunciator::clock());
    }
    return set;
}

} // namespace

// Every state the readout can be in, from a reading against the standard range.
TEST(LCDGlucoseDisplay, StatesFromAReading)
{
    struct Case {
        const char* name;
        std::optional<double> mgdL;
        TimeInterval age;
        const char* value;
        LCDAnnunciatorSet lit;
        std::optional<QString> legend;
        bool inverted;
        const char* spoken;
    };
    // Age decides first: from 300 s the clock lights and the legend gives the age in whole minutes
    // (400 s is 6), and at 1200 s the value and its band go as well. The limits 40 and 400 still
    // show as numbers; LO and HI start beyond them. The band follows the unrounded value, so 53.9
    // reads "54" yet is urgent low, while 54 is low. The legend is inverted for an urgent low only
    // while the reading is fresh.
    const std::vector<Case> cases{
        {"no reading", std::nullopt, 0, "---", {}, "no reading", false, "No reading"},
        {"fresh in range", 120, 30, "120", bands({RangeStatus::inRange}, false), std::nullopt, false,
         "120 milligrams per deciliter, in range, just now"},
        {"stale at 300 s", 120, 300, "120", bands({RangeStatus::inRange}, true), "5 min ago", false,
         "120 milligrams per deciliter, out of date, measured 5 minutes ago"},
        {"lost at 1200 s", 120, 1200, "---", bands({}, true), "signal lost", false,
         "No current reading. Last reading 20 minutes ago"},
        {"below the sensor", 39.9, 0, "LO", bands({RangeStatus::urgentLow}, false), "below 40", true,
         "below 40 milligrams per deciliter, urgent low, just now"},
        {"at the floor", 40, 0, "40", bands({RangeStatus::urgentLow}, false), "urgent low", true,
         "40 milligrams per deciliter, urgent low, just now"},
        {"at the ceiling", 400, 0, "400", bands({RangeStatus::veryHigh}, false), "very high", false,
         "400 milligrams per deciliter, very high, just now"},
        {"above the sensor", 400.1, 0, "HI", bands({RangeStatus::veryHigh}, false), "above 400", false,
         "above 400 milligrams per deciliter, very high, just now"},
        {"urgent low", 53.9, 0, "54", bands({RangeStatus::urgentLow}, false), "urgent low", true,
         "54 milligrams per deciliter, urgent low, just now"},
        {"low", 54, 0, "54", bands({RangeStatus::low}, false), "low", false,
         "54 milligrams per deciliter, low, just now"},
        {"stale urgent low is not inverted", 50, 400, "50", bands({RangeStatus::urgentLow}, true), "6 min ago",
         false, "50 milligrams per deciliter, out of date, measured 6 minutes ago"},
    };
    for (const Case& c : cases) {
        const std::optional<GlucoseReading> reading
            = c.mgdL ? std::optional(GlucoseReading{moment - c.age, *c.mgdL, TrendArrow::stable}) : std::nullopt;
        const LCDGlucoseDisplay display = LCDGlucoseDisplay::fromReading(
            reading, TargetRange::standard, GlucoseUnit::mgdL, moment, 40, LCDStyle::lemon(), true);
        const RenderContext ctx = context();
        const LCDGlucoseContent content = display.content(ctx);
        EXPECT_EQ(content.valueText(ctx.locale), c.value) << c.name;
        EXPECT_EQ(content.litAnnunciators(), c.lit) << c.name;
        EXPECT_EQ(content.legendText(ctx.locale), c.legend) << c.name;
        EXPECT_EQ(content.isLegendInverted(), c.inverted) << c.name;
        EXPECT_EQ(display.accessibility(ctx).value, c.spoken) << c.name;
        EXPECT_EQ(display.accessibility(ctx).label, "Glucose") << c.name;
    }
}

TEST(LCDGlucoseDisplay, LiveDisplayAgesByItself)
{
    const GlucoseReading reading{moment, 120, TrendArrow::stable};
    // Without a fixed time the display takes the present from the context, so one object goes from
    // fresh to stale to lost as c.now advances. While fresh, it asks for its next redraw at the
    // moment it turns stale, 300 s after the reading.
    const LCDGlucoseDisplay live = LCDGlucoseDisplay::fromReading(reading, TargetRange::standard, GlucoseUnit::mgdL,
                                                                  std::nullopt, 40, LCDStyle::night(), true);
    RenderContext c = context();
    c.now = moment + 299;
    EXPECT_FALSE(live.content(c).litAnnunciators().contains(LCDAnnunciator::clock()));
    EXPECT_EQ(live.nextRedraw(c), moment + 300);
    c.now = moment + 300;
    EXPECT_TRUE(live.content(c).litAnnunciators().contains(LCDAnnunciator::clock()));
    c.now = moment + 1200;
    EXPECT_EQ(live.content(c).valueText(c.locale), "---");
    // A service clock 90 s ahead: the reading is still fresh by the local clock.
    c.now = moment;
    // The offset moves the present to the service's clock: the reading dated 90 s ahead then has
    // an age of 0.
    c.serviceClockOffset = 90;
    const GlucoseReading ahead{moment + 90, 120, TrendArrow::stable};
    EXPECT_TRUE(LCDGlucoseDisplay::fromReading(ahead, TargetRange::standard, GlucoseUnit::mgdL, std::nullopt, 40,
                                               LCDStyle::night(), true)
                    .content(c)
                    .freshness.isFresh());
}

TEST(LCDGlucoseDisplay, ReadyValuesDoNotAgeAndMmolUsesTheDecimalComma)
{
    // The age is given as 420 s, which is 7 minutes, and stays so although the context's time
    // moves on; with nothing left to change, no redraw is requested.
    const LCDGlucoseDisplay stale(120, GlucoseUnit::mgdL, Freshness::stale(420), RangeStatus::inRange, 40,
                                  LCDStyle::lemon(), true);
    RenderContext c = context();
    c.now = moment + 5000;
    EXPECT_EQ(stale.content(c).legendText(c.locale), "7 min ago");
    EXPECT_EQ(stale.nextRedraw(c), std::nullopt);

    const RenderContext german = context(QLocale(QLocale::German, QLocale::Germany));
    // 39 lies below the sensor's floor of 40 mg/dL, so the legend names that floor in the
    // display's unit, about 2.2 mmol/L, and not the status.
    const LCDGlucoseDisplay low(39, GlucoseUnit::mmolL, Freshness::fresh(), RangeStatus::urgentLow, 40,
                                LCDStyle::lemon(), true);
    EXPECT_EQ(low.content(german).legendText(german.locale), "below 2,2");
    const LCDGlucoseDisplay mmol(81.08, GlucoseUnit::mmolL, Freshness::fresh(), RangeStatus::inRange, 40,
                                 LCDStyle::lemon(), true);
    EXPECT_EQ(mmol.content(german).valueText(german.locale), "4,5");
    EXPECT_EQ(mmol.content(german).unitLegend(), "mmol/L");
}

TEST(LCDGlucoseDisplay, OneWidthForEveryValueAndNoLegendWhenAsked)
{
    const RenderContext c = context(QLocale(QLocale::German, QLocale::Germany));
    const auto size = [&](std::optional<double> mgdL, GlucoseUnit unit, bool legend) {
        return LCDGlucoseDisplay(mgdL, unit, Freshness::fresh(), RangeStatus::inRange, 50, LCDStyle::lemon(), legend)
            .sizeThatFits(c);
    };
    const QSizeF reference = size(120, GlucoseUnit::mgdL, true);
    EXPECT_NEAR(reference.width(), 50 * 2.3807845609029046, 1e-9);
    // These cover the dashes, LO, one and two digits before the decimal separator, and HI (500 is
    // above 400 in either unit). An equal size for each keeps the surroundings still when the
    // value changes.
    for (auto [mgdL, unit] : std::vector<std::pair<std::optional<double>, GlucoseUnit>>{
             {std::nullopt, GlucoseUnit::mgdL}, {30, GlucoseUnit::mgdL}, {81.08, GlucoseUnit::mmolL},
             {286.5, GlucoseUnit::mmolL}, {500, GlucoseUnit::mmolL}}) {
        EXPECT_EQ(size(mgdL, unit, true), reference);
    }
    const QSizeF bare = size(120, GlucoseUnit::mgdL, false);
    // Without the legend the height is 50 * 1.5 = 75; the legend's space is dropped, not left
    // blank.
    EXPECT_NEAR(bare.height(), 50 * (0.28 + 0.06 + 1.16), 1e-9);
    EXPECT_GT(reference.height(), bare.height());
}

TEST(LCDAnnunciatorRow, BarsAndClockGeometry)
{
    const LCDAnnunciatorRow row{{}, 10, LCDStyle::lemon(), 50};
    // Bars start above the slanted top of the first digit, 0.62 g high, the in-range one wide.
    const QRectF urgent = row.barPath(RangeStatus::urgentLow).boundingRect();
    // The factor 0.12278 is the sideways shift per unit of height. Over the digit height of 50 it
    // gives 6.14, so the bars start at 6.14 + 4 + 1.3 = 11.44.
    const double start = 50 * 0.1227845609029046 + 4 + 0.2 * 0.13 * 50;
    EXPECT_NEAR(urgent.left(), start, 1e-9);
    EXPECT_NEAR(urgent.height(), 6.2, 1e-9);
    EXPECT_NEAR(urgent.top(), (10 - 6.2) / 2 + 2, 1e-9);
    EXPECT_NEAR(urgent.width(), 9.5 + 6.2 * 0.1227845609029046, 1e-9);
    const QRectF inRange = row.barPath(RangeStatus::inRange).boundingRect();
    // Two bars of 9.5 with gaps of 2.2 come before the in-range bar, which puts it 23.4 further
    // right. Its slant is taken off before comparing the width with 2.6 * 9.5 = 24.7.
    EXPECT_NEAR(inRange.left(), start + 2 * (9.5 + 2.2), 1e-9);
    EXPECT_NEAR(inRange.width() - 6.2 * 0.1227845609029046, 2.6 * 9.5, 1e-9);
    const QRectF clock = row.clockPath(120).boundingRect();
    // The clock is placed from the right end of the given width: 120 - 4 - 3.9 = 112.1.
    EXPECT_NEAR(clock.right(), 120 - 4 - 0.078 * 50, 0.05);
    EXPECT_NEAR(clock.width(), 11.5, 0.05);
}
