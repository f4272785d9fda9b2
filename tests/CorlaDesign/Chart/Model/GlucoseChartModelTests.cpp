#include "CorlaDesign/Chart/Model/GlucoseChartModel.h"

#include "../ChartTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

using namespace corla;
using namespace corla::ChartTest;
using Kind = GlucoseChartModel::Guide::Kind;

namespace {

constexpr Date modelNow = 1'768'816'800; // 2026-01-19 10:00 UTC
constexpr TimeInterval threeHours = 3 * 3600;
const TargetRange standard{70, 180};

GlucoseChartModel build(const std::vector<GlucoseReading>& readings, ChartStyle style = ChartStyle::full,
                        GlucoseUnit unit = GlucoseUnit::mgdL, TimeInterval window = threeHours, Date now = modelNow,
                        bool current = true)
{
    return GlucoseChartModel::build(readings, standard, unit, window, now, style, utcCalendar(), current);
}

std::vector<Kind> kinds(const GlucoseChartModel& m)
{
    std::vector<Kind> k;
    for (const auto& g : m.guides) {
        k.push_back(g.kind);
    }
    return k;
}

} // namespace

TEST(GlucoseChartModel, DomainsGuidesAndTopReference)
{
    struct Case {
        const char* name;
        std::vector<double> values; // readings inside the period
        ChartStyle style;
        GlucoseUnit unit;
        double lower, upper;
        std::vector<Kind> guides;
        std::optional<double> topReference;
    };
    const std::vector<Kind> all3 { Kind::targetLow, Kind::targetHigh, Kind::veryLow };
    const std::vector<Case> cases {
        { "90-160 full", { 90, 160 }, ChartStyle::full, GlucoseUnit::mgdL, 40, 200, all3, 200 },
        { "90-160 mmol", { 90, 160 }, ChartStyle::full, GlucoseUnit::mmolL, 3, 11, all3, 11 },
        { "90-160 sparkline", { 90, 160 }, ChartStyle::sparkline, GlucoseUnit::mgdL, 50, 200, all3, std::nullopt },
        { "no readings", {}, ChartStyle::full, GlucoseUnit::mgdL, 40, 200, all3, 200 },
        { "no readings mmol", {}, ChartStyle::full, GlucoseUnit::mmolL, 3, 11, all3, 11 },
        { "lowest 60", { 60, 150 }, ChartStyle::full, GlucoseUnit::mgdL, 40, 200, all3, 200 },
        // 20 ÷ 180 is under 12 %: the reference would crowd the high target's label.
        { "lowest 50", { 50, 150 }, ChartStyle::full, GlucoseUnit::mgdL, 20, 200, all3, std::nullopt },
        { "highest 200", { 100, 200 }, ChartStyle::full, GlucoseUnit::mgdL, 40, 280,
            { Kind::targetLow, Kind::targetHigh, Kind::veryLow, Kind::veryHigh }, std::nullopt },
        { "highest 300", { 100, 300 }, ChartStyle::full, GlucoseUnit::mgdL, 40, 320,
            { Kind::targetLow, Kind::targetHigh, Kind::veryLow, Kind::veryHigh }, 300 },
        { "compact never has a reference", { 90, 160 }, ChartStyle::compact, GlucoseUnit::mgdL, 40, 200, all3,
            std::nullopt },
        // A reading of 20 counts clamped at 40: the lower bound is 40 − 14, snapped to 20.
        { "clamped low", { 20, 150 }, ChartStyle::full, GlucoseUnit::mgdL, 20, 200, all3, std::nullopt },
    };
    for (const Case& c : cases) {
        std::vector<GlucoseReading> readings;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            readings.push_back({modelNow - 600.0 * static_cast<double>(i + 1), c.values[i], std::nullopt});
        }
        const auto m = build(readings, c.style, c.unit);
        EXPECT_DOUBLE_EQ(m.yDomain.lower, c.lower) << c.name;
        EXPECT_DOUBLE_EQ(m.yDomain.upper, c.upper) << c.name;
        EXPECT_EQ(kinds(m), c.guides) << c.name;
        EXPECT_EQ(m.topReference, c.topReference) << c.name;
    }
}

// The same readings give the same threshold lines in mg/dL and mmol/L wherever the two axes
// cover the same values: a line is drawn exactly when the axis holds its threshold as the
// line's label reads it (54 mg/dL reads "3.0" mmol/L, an axis from 3 holds it).
TEST(GlucoseChartModel, ThresholdLinesAreJudgedAsTheirLabelsReadInEitherUnit)
{
    struct Case {
        const char* name;
        TargetRange range;
        std::vector<double> values;
        ChartStyle style;
        std::vector<Kind> mgdL;
        std::vector<Kind> mmolL;
    };
    const std::vector<Kind> all3 { Kind::targetLow, Kind::targetHigh, Kind::veryLow };
    const std::vector<Kind> all4 { Kind::targetLow, Kind::targetHigh, Kind::veryLow, Kind::veryHigh };
    const std::vector<Kind> targets { Kind::targetLow, Kind::targetHigh };
    const std::vector<Case> cases {
        // Axis from 40 mg/dL and from 3.0 mmol/L (56 ÷ 18.0182 = 3.108, snapped down).
        { "in range", standard, { 90, 160 }, ChartStyle::full, all3, all3 },
        { "no readings", standard, {}, ChartStyle::full, all3, all3 },
        { "compact", standard, { 90, 160 }, ChartStyle::compact, all3, all3 },
        // 59 mg/dL snaps to 50 and to 3.0 (steps of 0.5).
        { "sparkline", standard, { 90, 160 }, ChartStyle::sparkline, all3, all3 },
        { "high", standard, { 100, 240 }, ChartStyle::full, all4, all4 },
        { "low and high", standard, { 45, 300 }, ChartStyle::full, all4, all4 },
        // The axes differ here: 66 mg/dL snaps to 60 (above 54) but to 3.0 mmol/L.
        { "target from 80", TargetRange { 80, 180 }, { 100, 160 }, ChartStyle::full, targets, all3 },
        // 194 mg/dL is the top: 200 and 11 mmol/L, both under 250 (13.9).
        { "no very high", standard, { 100, 170 }, ChartStyle::full, all3, all3 },
    };
    const auto readingsOf = [](const std::vector<double>& values) {
        std::vector<GlucoseReading> readings;
        for (std::size_t i = 0; i < values.size(); ++i) {
            readings.push_back({ modelNow - 600.0 * static_cast<double>(i + 1), values[i], std::nullopt });
        }
        return readings;
    };
    for (const Case& c : cases) {
        for (GlucoseUnit unit : allGlucoseUnits) {
            const std::string name = std::string(c.name) + " in " + std::string(symbol(unit));
            const auto m = GlucoseChartModel::build(
                readingsOf(c.values), c.range, unit, threeHours, modelNow, c.style, utcCalendar(), true);
            EXPECT_EQ(kinds(m), unit == GlucoseUnit::mgdL ? c.mgdL : c.mmolL) << name;
            // Each consensus line is there exactly when the value its label shows lies on the axis.
            for (const auto& [kind, mgdL] : { std::pair { Kind::veryLow, TargetRange::urgentLowThreshold },
                     std::pair { Kind::veryHigh, TargetRange::veryHighThreshold } }) {
                const double read = std::stod(format(unit, mgdL, NumberSymbols::english()));
                const bool onAxis = read >= m.yDomain.lower && read <= m.yDomain.upper;
                const bool drawn = std::any_of(m.guides.begin(), m.guides.end(),
                    [kind](const GlucoseChartModel::Guide& g) { return g.kind == kind; });
                EXPECT_EQ(drawn, onAxis) << name << ", threshold " << mgdL << " reads " << read << " on "
                                         << m.yDomain.lower << " … " << m.yDomain.upper;
            }
        }
    }
}

TEST(GlucoseChartModel, XDomainHasARightMarginByStyle)
{
    const auto full = build({}, ChartStyle::full);
    EXPECT_DOUBLE_EQ(full.xDomain.lower, modelNow - threeHours);
    EXPECT_DOUBLE_EQ(full.xDomain.upper, modelNow + threeHours * 0.035);
    EXPECT_DOUBLE_EQ(build({}, ChartStyle::compact).xDomain.upper, modelNow + threeHours * 0.05);
    EXPECT_DOUBLE_EQ(build({}, ChartStyle::sparkline).xDomain.upper, modelNow + threeHours * 0.05);
}

TEST(GlucoseChartModel, KeepsTheLeadInAndLeadOutButOnlyThePeriodCounts)
{
    const Date start = modelNow - threeHours;
    const auto m = build({
        {start - 901, 300, std::nullopt}, // dropped
        {start - 900, 300, std::nullopt}, // kept, but widens nothing
        {start + 60, 100, std::nullopt},
        {modelNow + 60, 150, std::nullopt},   // kept, widens the domain
        {modelNow + 61, 390, std::nullopt},   // dropped
    });
    ASSERT_EQ(m.points.size(), 3U);
    EXPECT_DOUBLE_EQ(m.points.front().date, start - 900);
    EXPECT_DOUBLE_EQ(m.yDomain.upper, 200); // 300 would have made it 320
    ASSERT_TRUE(m.latestPoint());
    EXPECT_DOUBLE_EQ(m.latestPoint()->date, modelNow + 60);
    // The lead-in point is never found, stepped to or reported latest.
    EXPECT_FALSE(m.pointNearest(start - 900));
    const auto first = m.pointNearest(start + 60);
    ASSERT_TRUE(first);
    EXPECT_FALSE(m.neighbour(*first, false));

    const auto onlyLeadIn = build({{start - 100, 120, std::nullopt}});
    EXPECT_EQ(onlyLeadIn.points.size(), 1U);
    EXPECT_FALSE(onlyLeadIn.latestPoint());
    EXPECT_FALSE(onlyLeadIn.statistics);
}

TEST(GlucoseChartModel, PointsAreSortedFirstOfEachDateWinsAndValuesAreClamped)
{
    const auto status = [](double v) { return v > 100 ? RangeStatus::high : RangeStatus::low; };
    const auto m = GlucoseChartModel::build(
        std::vector<GlucoseReading>{{modelNow - 60, 450, std::nullopt},
                                    {modelNow - 600, 20, std::nullopt},
                                    {modelNow - 60, 99, std::nullopt},
                                    {std::numeric_limits<double>::quiet_NaN(), 100, std::nullopt},
                                    {modelNow - 300, std::numeric_limits<double>::infinity(), std::nullopt}},
        standard, GlucoseUnit::mmolL, threeHours, modelNow, ChartStyle::full, utcCalendar(), true, status);
    ASSERT_EQ(m.points.size(), 2U);
    EXPECT_DOUBLE_EQ(m.points[0].mgdL, 20);
    EXPECT_NEAR(m.points[0].value, 40 / 18.0182, 1e-12);
    EXPECT_EQ(m.points[0].status, RangeStatus::low); // from the given function, of the unclamped value
    EXPECT_DOUBLE_EQ(m.points[1].mgdL, 450);
    EXPECT_NEAR(m.points[1].value, 400 / 18.0182, 1e-12);
    EXPECT_EQ(m.points[1].status, RangeStatus::high);
    // Without a function, the target range's own classification.
    EXPECT_EQ(build({{modelNow - 60, 20, std::nullopt}}).points[0].status, RangeStatus::urgentLow);
}

TEST(GlucoseChartModel, GapsOfMoreThan900SecondsSplitSegments)
{
    const auto m = build({{modelNow - 4000, 100, std::nullopt},
                          {modelNow - 3100, 100, std::nullopt},      // 900 s: same run
                          {modelNow - 2199.999, 100, std::nullopt},  // 900.001 s: new run
                          {modelNow - 1000, 100, std::nullopt}});    // alone
    ASSERT_EQ(m.segments.size(), 3U);
    EXPECT_EQ(m.segments[0].size(), 2U);
    EXPECT_EQ(m.segments[1].size(), 1U);
    EXPECT_EQ(m.segments[2].size(), 1U);
}

TEST(GlucoseChartModel, HourTicksOnLocalHoursOutsideTheMargins)
{
    const auto ticksOf = [](Date now, TimeInterval window, ChartStyle style, const QTimeZone& zone) {
        const auto m = GlucoseChartModel::build({}, standard, GlucoseUnit::mgdL, window, now, style,
                                                ChartText::calendar(zone), true);
        std::vector<QString> hours;
        for (Date t : m.hourTicks) {
            hours.push_back(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t), zone).toString("MM-dd HH:mm"));
        }
        return hours;
    };
    const QTimeZone paris("Europe/Paris");
    // Full, 6 hours, now 14:20: 09:00 … 14:00; at 14:10 the 14:00 mark falls in the margin.
    EXPECT_EQ(ticksOf(at(2026, 1, 19, 14, 20, paris), 6 * 3600, ChartStyle::full, paris),
              (std::vector<QString>{"01-19 09:00", "01-19 10:00", "01-19 11:00", "01-19 12:00", "01-19 13:00",
                                    "01-19 14:00"}));
    EXPECT_EQ(ticksOf(at(2026, 1, 19, 14, 10, paris), 6 * 3600, ChartStyle::full, paris).back(), "01-19 13:00");
    // Compact, 12 hours: only hours divisible by 3.
    EXPECT_EQ(ticksOf(at(2026, 1, 19, 14, 20, paris), 12 * 3600, ChartStyle::compact, paris),
              (std::vector<QString>{"01-19 03:00", "01-19 06:00", "01-19 09:00", "01-19 12:00"}));
    // A sparkline has none.
    EXPECT_TRUE(ticksOf(at(2026, 1, 19, 14, 20, paris), 6 * 3600, ChartStyle::sparkline, paris).empty());

    // The day clocks go forward in Berlin (29 March 2026, 02:00 → 03:00): hours are counted
    // on the local clock, the missing 02:00 is skipped and no hour is doubled.
    const QTimeZone berlin("Europe/Berlin");
    EXPECT_EQ(ticksOf(at(2026, 3, 29, 5, 30, berlin), 6 * 3600, ChartStyle::full, berlin),
              (std::vector<QString>{"03-28 23:00", "03-29 00:00", "03-29 01:00", "03-29 03:00", "03-29 04:00",
                                    "03-29 05:00"}));
    // The day they go back (25 October 2026, 03:00 → 02:00): 02:00 comes twice, and both
    // are hours of the clock.
    const auto back = ticksOf(at(2026, 10, 25, 5, 30, berlin), 6 * 3600, ChartStyle::full, berlin);
    EXPECT_EQ(back, (std::vector<QString>{"10-25 01:00", "10-25 02:00", "10-25 02:00", "10-25 03:00", "10-25 04:00",
                                          "10-25 05:00"}));
    // A step of 3 over the spring-forward night: every third hour of the clock, 03:00
    // included, though only two hours passed since midnight.
    EXPECT_EQ(ticksOf(at(2026, 3, 29, 12, 30, berlin), 24 * 3600, ChartStyle::full, berlin),
              (std::vector<QString>{"03-28 12:00", "03-28 15:00", "03-28 18:00", "03-28 21:00", "03-29 00:00",
                                    "03-29 03:00", "03-29 06:00", "03-29 09:00"}));
    // A calendar that cannot break dates down gives no ticks and changes nothing else.
    const auto none = GlucoseChartModel::build({}, standard, GlucoseUnit::mgdL, 6 * 3600, modelNow, ChartStyle::full,
                                               [](Date) { return std::optional<CalendarComponents>(); }, true);
    EXPECT_TRUE(none.hourTicks.empty());
    EXPECT_DOUBLE_EQ(none.yDomain.upper, 200);
}

TEST(GlucoseChartModel, NearestNeighbourAndFreshness)
{
    const auto m = build({{modelNow - 1200, 100, std::nullopt}, {modelNow - 600, 110, std::nullopt}, {modelNow - 299, 120, std::nullopt}});
    // Equal distance: the earlier point.
    EXPECT_DOUBLE_EQ(m.pointNearest(modelNow - 900)->date, modelNow - 1200);
    EXPECT_DOUBLE_EQ(m.pointNearest(modelNow - 1650)->date, modelNow - 1200); // exactly 450 s
    EXPECT_FALSE(m.pointNearest(modelNow - 1651));
    EXPECT_FALSE(m.pointNearest(std::numeric_limits<double>::quiet_NaN()));
    const auto middle = *m.pointNearest(modelNow - 600);
    EXPECT_DOUBLE_EQ(m.neighbour(middle, true)->date, modelNow - 299);
    EXPECT_DOUBLE_EQ(m.neighbour(middle, false)->date, modelNow - 1200);
    EXPECT_FALSE(m.neighbour(*m.latestPoint(), true));
    EXPECT_FALSE(m.neighbour({modelNow - 600, 111, 111, RangeStatus::inRange}, true)); // not one of the points

    EXPECT_TRUE(m.latestIsFresh()); // 299 s
    EXPECT_FALSE(build({{modelNow - 300, 120, std::nullopt}}).latestIsFresh());
    EXPECT_FALSE(build({{modelNow - 30, 120, std::nullopt}}, ChartStyle::full, GlucoseUnit::mgdL, threeHours, modelNow, false)
                     .latestIsFresh());
    EXPECT_TRUE(build({{modelNow + 30, 120, std::nullopt}}).latestIsFresh()); // dated after now
}

TEST(GlucoseChartModel, StatisticsCoverThePeriodOnly)
{
    const auto readings = series(modelNow - 4 * 3600, modelNow, 300, [](Date d) { return d < modelNow - threeHours ? 300.0 : 100.0; });
    const auto m = build(readings);
    ASSERT_TRUE(m.statistics);
    EXPECT_DOUBLE_EQ(m.statistics->maximum, 100);
    EXPECT_DOUBLE_EQ(m.statistics->interval.start, modelNow - threeHours);
    EXPECT_EQ(m.axisValues(), (std::vector<double>{70, 180, 54, 200}));
}

TEST(GlucoseChartModel, LaneHeights)
{
    EXPECT_EQ(chartLaneHeight(ChartStyle::full, ChartCalloutPlacement::lane), 52);
    EXPECT_EQ(chartLaneHeight(ChartStyle::compact, ChartCalloutPlacement::lane), 30);
    EXPECT_EQ(chartLaneHeight(ChartStyle::sparkline, ChartCalloutPlacement::lane), 0);
    for (ChartStyle s : allChartStyles) {
        EXPECT_EQ(chartLaneHeight(s, ChartCalloutPlacement::hidden), 0);
    }
}
