/*
 * Checks how a built chart model is used without a pointer or without sight: stepping through
 * readings by key, the spoken summary, and the descriptor with its axes and series. The tests
 * build their models through one helper with a fixed now, a UTC calendar and a 70 to 180 target,
 * then compare whole results. Expected texts and times therefore depend on the English symbols and
 * UTC passed in, not on the machine.
 */
#include "CorlaDesign/Chart/Model/ChartKeyboard.h"
#include "CorlaDesign/Chart/Model/GlucoseChartAccessibility.h"

#include "../ChartTestSupport.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace corla;
using namespace corla::ChartTest;
using Key = ChartKeyboard::Key;

namespace {
constexpr Date now0 = 1'768'816'800; // 10:00 UTC
using TestSupport::english;

// The defaults suit most tests: three hours, mg/dL and a current latest reading. Dates in
// `readings` must be set relative to now0, as the window ends there.
GlucoseChartModel model(std::vector<GlucoseReading> readings, TimeInterval window = 3 * 3600,
                        GlucoseUnit unit = GlucoseUnit::mgdL, bool current = true)
{
    return GlucoseChartModel::build(readings, TargetRange{70, 180}, unit, window, now0, ChartStyle::full,
                                    utcCalendar(), current);
}
} // namespace

TEST(ChartKeyboard, ArrowsStepFromTheNewestReadingAndEscapeClears)
{
    const Date start = now0 - 3 * 3600;
    const auto m = model({{start - 300, 100, std::nullopt}, // lead-in: never reached
                          {start + 60, 110, std::nullopt},
                          {now0 - 3000, 120, std::nullopt}, // after a gap: crossed in one step
                          {now0 - 60, 130, std::nullopt}});
    using O = ChartKeyboard::Outcome;
    // An outcome pairs whether the key was used with the selection that follows. With nothing
    // selected, either arrow lands on the newest reading.
    EXPECT_EQ(ChartKeyboard::handle(m, std::nullopt, Key::left), (O{true, now0 - 60}));
    EXPECT_EQ(ChartKeyboard::handle(m, std::nullopt, Key::right), (O{true, now0 - 60}));
    EXPECT_EQ(ChartKeyboard::handle(m, now0 - 60, Key::left), (O{true, now0 - 3000}));
    EXPECT_EQ(ChartKeyboard::handle(m, now0 - 3000, Key::left), (O{true, start + 60}));
    // At either end: unchanged but used.
    EXPECT_EQ(ChartKeyboard::handle(m, start + 60, Key::left), (O{true, start + 60}));
    EXPECT_EQ(ChartKeyboard::handle(m, now0 - 60, Key::right), (O{true, now0 - 60}));
    // A selection far from every reading counts as none.
    EXPECT_EQ(ChartKeyboard::handle(m, now0 - 7000, Key::right), (O{true, now0 - 60}));
    EXPECT_EQ(ChartKeyboard::handle(m, now0 - 60, Key::escape), (O{true, std::nullopt}));
    // With nothing to clear, Escape is reported as unused, unlike the call before.
    EXPECT_EQ(ChartKeyboard::handle(m, std::nullopt, Key::escape), (O{false, std::nullopt}));

    // A lone lead-in reading lies before the window, so there is nothing to step to and the arrow
    // is unused.
    const auto empty = model({{start - 300, 100, std::nullopt}});
    EXPECT_EQ(ChartKeyboard::handle(empty, std::nullopt, Key::left), (O{false, std::nullopt}));
}

TEST(ChartAccessibility, SpokenSummary)
{
    struct Case {
        const char* name;
        std::vector<GlucoseReading> readings;
        TimeInterval window;
        bool current;
        QString expected;
    };
    // The 2,100 seconds between the second and third readings exceed the 900 that split a run,
    // hence one gap. The 63% is a share of time, as two of four readings would give 50%. It comes
    // out when a reading counts until the next for at most 900 seconds, and the last until now:
    // 900 + 240 of 1,800 seconds.
    const std::vector<GlucoseReading> oneGap{{now0 - 3000, 60, std::nullopt}, {now0 - 2700, 100, std::nullopt},
                                             {now0 - 600, 190, std::nullopt}, {now0 - 240, 112, std::nullopt}};
    // In the stale case, 90% comes out when the three readings of 100 count 900 seconds each and
    // the last one 300: 2,700 of 3,000. The time since the last reading is not counted as a gap,
    // so there are three.
    const std::vector<Case> cases{
        {"empty", {}, 3600, true, "Last hour. No readings."},
        {"90 minutes round to 2 hours", {}, 5400, true, "Last 2 hours. No readings."},
        {"one gap", oneGap, 3 * 3600, true,
         "Last 3 hours. Lowest 60 milligrams per deciliter, highest 190 milligrams per deciliter, 63% in range. "
         "Latest 112 milligrams per deciliter, in range, at 9:56\u202FAM. One gap in readings."},
        {"stale latest, three gaps",
         {{now0 - 9000, 100, std::nullopt}, {now0 - 6000, 100, std::nullopt}, {now0 - 4000, 100, std::nullopt},
          {now0 - 2000, 300, std::nullopt}},
         24 * 3600, true,
         "Last 24 hours. Lowest 100 milligrams per deciliter, highest 300 milligrams per deciliter, 90% in range. "
         "Latest 300 milligrams per deciliter, very high, at 9:26\u202FAM, out of date. 3 gaps in readings."},
        {"a latest reading slightly in the future is fresh",
         {{now0 - 600, 39, std::nullopt}, {now0 + 30, 39, std::nullopt}}, 3 * 3600, true,
         "Last 3 hours. Lowest below 40 milligrams per deciliter, highest below 40 milligrams per deciliter, 0% in "
         "range. Latest below 40 milligrams per deciliter, urgent low, at 10:00\u202FAM."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlucoseChartAccessibility::summary(model(c.readings, c.window, GlucoseUnit::mgdL, c.current), english, utc),
                  c.expected)
            << c.name;
    }
}

TEST(ChartAccessibility, ChartDescriptor)
{
    const Date start = now0 - 3 * 3600;
    const auto m = model({{start - 100, 100, std::nullopt}, {now0 - 600, 126, std::nullopt}, {now0 - 300, 50, std::nullopt}},
                         3 * 3600, GlucoseUnit::mmolL);
    // The accessibility object is a temporary that ends with this statement, while the describe
    // functions are called further down, so they must not refer back to it.
    const auto d = GlucoseChartAccessibility{m, english, utc}.makeChartDescriptor();
    EXPECT_EQ(d.title, "Glucose chart");
    EXPECT_EQ(d.summary, GlucoseChartAccessibility::summary(m, english, utc));
    EXPECT_EQ(d.xAxis.title, "Time");
    EXPECT_DOUBLE_EQ(d.xAxis.lower, start - referenceDateOffset);
    // The axis ends at now itself, without the right margin that the model adds to its own x
    // domain.
    EXPECT_DOUBLE_EQ(d.xAxis.upper, now0 - referenceDateOffset);
    EXPECT_EQ(d.xAxis.describe(now0 - 300 - referenceDateOffset), "9:55\u202FAM");
    EXPECT_EQ(d.yAxis.title, "Glucose, millimoles per liter");
    // Only the two target bounds become gridlines, about 3.89 and 9.99. The comparison is exact,
    // so the conversion has to be this same division.
    EXPECT_EQ(d.yAxis.gridlines, (std::vector<double>{70 / 18.0182, 180 / 18.0182}));
    EXPECT_EQ(d.yAxis.describe(7.04), "7.0 millimoles per liter");
    ASSERT_EQ(d.series.size(), 1U);
    EXPECT_EQ(d.series[0].name, "Glucose");
    EXPECT_TRUE(d.series[0].isContinuous);
    // The lead-in reading is not part of the series.
    ASSERT_EQ(d.series[0].points.size(), 2U);
    // Index 1 is the newer reading, as points run in date order. Its 50 mg/dL is under the
    // threshold of 54, hence the label.
    EXPECT_EQ(d.series[0].points[1],
              (GlucoseChartAccessibility::DataPoint{now0 - 300 - referenceDateOffset, 50 / 18.0182, "Urgent low"}));

    // A zero window still spans one second.
    const auto zero = GlucoseChartAccessibility{model({}, 0), english, utc}.makeChartDescriptor();
    EXPECT_DOUBLE_EQ(zero.xAxis.upper - zero.xAxis.lower, 1);
}
