/*
 * Checks the texts a StatTile shows and speaks for a set of glucose statistics. The factory tests
 * pass the stats() fixture, with one field changed where a limit is probed, through a factory and
 * compare the finished strings. No state is shared, since stats() returns a fresh value per call.
 * The last test builds tiles directly, to see what accessibility() makes of the visible texts
 * alone.
 */
#include "CorlaDesign/Chart/Views/StatTile.h"

#include "../ChartTestSupport.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace corla;

namespace {
using TestSupport::english;
using TestSupport::german;

// The interval is in seconds and starts at 0, so days * 86'400 alone sets the span that gmi()
// judges. The default of 14 sits exactly on its limit, and the five shares add up to 1.
GlucoseStatistics stats(double days = 14)
{
    GlucoseStatistics s;
    s.mean = 142;
    s.minimum = 62;
    s.maximum = 245;
    s.gmi = 6.84;
    s.coefficientOfVariation = 32;
    s.timeInRange = {0.01, 0.03, 0.82, 0.1, 0.04};
    s.interval = {0, days * 86'400};
    return s;
}
} // namespace

TEST(StatTile, Factories)
{
    const auto average = StatTile::average(stats(), GlucoseUnit::mgdL, CorlaColor::card, english);
    EXPECT_EQ(average.title, "Average");
    EXPECT_EQ(average.value, "142");
    EXPECT_EQ(average.unit, "mg/dL");
    EXPECT_EQ(average.caption, "Range 62\u2013245");
    EXPECT_EQ(average.spokenValue, "142 milligrams per deciliter, ranging from 62 to 245");
    EXPECT_EQ(average.symbol, "gauge.with.dots.needle.50percent");

    const auto mmol = StatTile::average(stats(), GlucoseUnit::mmolL, CorlaColor::card, english);
    // 142 / 18.0182 is 7.88, shown with one decimal as 7.9. The ends of the range convert the same
    // way, 62 to 3.4 and 245 to 13.6.
    EXPECT_EQ(mmol.value, "7.9");
    EXPECT_EQ(mmol.unit, "mmol/L");
    EXPECT_EQ(mmol.caption, "Range 3.4\u201313.6");
    EXPECT_TRUE(mmol.spokenValue->contains("millimoles per liter"));

    const auto tir = StatTile::timeInRange(stats(), TargetRange{70, 180}, GlucoseUnit::mgdL, CorlaColor::inset, english);
    EXPECT_EQ(tir.value, "82%");
    EXPECT_EQ(tir.caption, "70\u2013180 mg/dL \u00B7 Goal >70%");
    EXPECT_EQ(tir.spokenValue, "82% of the time between 70 and 180 milligrams per deciliter. Goal more than 70%");
    EXPECT_EQ(tir.surface, CorlaColor::inset);
    // 0.004 would round to 0%, so a share above zero reads "<1%" and "0%" is left for a true zero.
    for (const auto& [share, text] : std::vector<std::pair<double, QString>>{{0.004, "<1%"}, {0, "0%"}, {1, "100%"}}) {
        GlucoseStatistics s = stats();
        s.timeInRange.inRange = share;
        EXPECT_EQ(StatTile::timeInRange(s, TargetRange{70, 180}, GlucoseUnit::mgdL, CorlaColor::card, english).value, text);
    }
}

TEST(StatTile, GmiNeedsFourteenDays)
{
    struct Case {
        double days;
        QString caption;
    };
    // The span is rounded to whole days before it meets the limit: 13.5 becomes 14 and passes,
    // 13.49 becomes 13 and fails. The caption names the rounded span, 30 for 30.4.
    for (const Case& c : std::vector<Case>{{13.5, "Estimated from 14 days"},
                                           {14, "Estimated from 14 days"},
                                           {30.4, "Estimated from 30 days"},
                                           {13.49, "Needs 14 days to be meaningful"},
                                           {7, "Needs 14 days to be meaningful"}}) {
        const auto tile = StatTile::gmi(stats(c.days), CorlaColor::card, english);
        EXPECT_EQ(tile.caption, c.caption) << c.days;
        EXPECT_EQ(tile.spokenValue, "Glucose management indicator 6.8%. " + c.caption) << c.days;
    }
    EXPECT_EQ(StatTile::gmi(stats(), CorlaColor::card, german).value, "6,8\u00A0%");
}

TEST(StatTile, VariabilityIsJudgedOnTheRoundedValue)
{
    struct Case {
        double cv;
        QString value;
        QString caption;
    };
    // 36.5 goes up to 37 and misses the goal. Rounding halves to even, as GlucoseText::value does
    // with 112.5, would give 36 and "Stable".
    for (const Case& c : std::vector<Case>{{32, "32%", "Stable \u00B7 Goal \u226436%"},
                                           {36.49, "36%", "Stable \u00B7 Goal \u226436%"},
                                           {36.5, "37%", "Variable \u00B7 Goal \u226436%"}}) {
        GlucoseStatistics s = stats();
        s.coefficientOfVariation = c.cv;
        const auto tile = StatTile::variability(s, CorlaColor::card, english);
        EXPECT_EQ(tile.value, c.value) << c.cv;
        EXPECT_EQ(tile.caption, c.caption) << c.cv;
        EXPECT_EQ(tile.unit, "CV");
    }
    GlucoseStatistics s = stats();
    EXPECT_EQ(StatTile::variability(s, CorlaColor::card, english).spokenValue,
              "Coefficient of variation 32%, stable. Goal 36% or less");
}

TEST(StatTile, SpokenValueFallsBackToTheVisibleTexts)
{
    const StatTile bare{"Readings", "288"};
    EXPECT_EQ(bare.accessibility(RenderContext{}), (AccessibleText{"Readings", "288", AccessibleRole::staticText}));
    // Without a spokenValue, the value, unit and caption are joined with commas, and the caption's
    // first letter is lowered because it now stands inside a sentence.
    const StatTile withUnit{"Average", "142", "mg/dL", "Range 62\u201362"};
    EXPECT_EQ(withUnit.accessibility(RenderContext{}).value, "142, mg/dL, range 62\u201362");
    EXPECT_GT(bare.sizeThatFits(RenderContext{}).width(), 24);
}
