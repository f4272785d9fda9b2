// The statistics section's numbers: the effective period, the hour of coverage the cards
// need, lowest and highest, the GMI placeholder, and intervals that end on the service's
// clock.
#include "../DashboardTestSupport.h"
#include "FeatureDashboard/Statistics/DashboardStatistics.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace FeatureDashboard;
using corla::GlucoseReading;
using corla::GlucoseUnit;
using W = StatisticsWindow;

namespace {

// Feeds generated histories to DashboardStatistics::compute() and checks the period, the extremes
// and the tiles made from the result. compute() rounds the given time down to a minute, moves that
// end to the service's clock when an offset is known, and settles which periods the history is
// long enough for. StatisticsText then turns the result into titles, values, captions and spoken
// words. Readings here carry the service's dates, so the order of these steps decides which of
// them fall inside a period.
constexpr Date statsT0 = 1'800'000'000.0; // a whole minute
using TestSupport::english;
using TestSupport::utc;

// Readings every five minutes from `newest` back over `span` seconds, oldest first.
std::vector<GlucoseReading> every5Minutes(Date newest, double span, double mgdL = 120)
{
    std::vector<GlucoseReading> readings;
    // Counts up from the oldest date, so `newest` itself is reached only when the span is a
    // multiple of 300. A span of 3300 gives 12 readings; 574,440 ends 240 s before `newest`.
    for (Date d = newest - span; d <= newest; d += 300) {
        readings.push_back(GlucoseReading{d, mgdL, corla::TrendArrow::stable});
    }
    return readings;
}

} // namespace

TEST(DashboardStatistics, EffectivePeriodFollowsTheHistorysSpan)
{
    struct Case {
        double span;
        W chosen;
        W effective;
        std::vector<W> offered;
    };
    // A period is offered before the history fills it completely: 574,500 s is too short for the
    // week, 574,860 s is enough, and both are less than the 604,800 s of seven days. A choice that
    // is not offered falls back to the longest one that is, so a fortnight over ten days of
    // history becomes the week. A shorter choice is kept.
    for (const Case& c : std::vector<Case>{{574'440, W::fortnight, W::day, {W::day}}, // the history spans 574,500 s
                                           {574'800, W::fortnight, W::week, {W::day, W::week}},
                                           {10 * 86'400.0, W::fortnight, W::week, {W::day, W::week}},
                                           {10 * 86'400.0, W::day, W::day, {W::day, W::week}},
                                           {1'149'300, W::fortnight, W::fortnight, {W::day, W::week, W::fortnight}}}) {
        const auto history = every5Minutes(statsT0 - 60, c.span);
        const DashboardStatistics s = DashboardStatistics::compute(history, std::nullopt, statsT0 + 30, c.chosen);
        // The time passed in is 30 s into the minute; the end drops back to the minute's start.
        EXPECT_EQ(s.end, statsT0);
        // The choice is kept as made even when another period is in effect, so the two can be told
        // apart.
        EXPECT_EQ(s.chosen, c.chosen);
        EXPECT_EQ(s.effective, c.effective) << c.span;
        EXPECT_EQ(s.offered, c.offered) << c.span;
        EXPECT_TRUE(s.showsCards());
    }
}

TEST(DashboardStatistics, CardsNeedAnHourOfCoverage)
{
    // Twelve readings five minutes apart: eleven gaps of 300 s and the last one standing for
    // the time to the end (at most 300 s).
    const auto covering = [](double lastWeight) {
        return every5Minutes(statsT0 - lastWeight, 11 * 300.0);
    };
    // 3300 s of gaps plus 299 s is 3599 s, one second short of the hour. Statistics exist but the
    // cards are withheld, which gets a different headline from a period with no readings.
    const DashboardStatistics short_ = DashboardStatistics::compute(covering(299), std::nullopt, statsT0, W::day);
    ASSERT_TRUE(short_.statistics);
    EXPECT_FALSE(short_.showsCards());
    EXPECT_EQ(StatisticsText::emptyHeadline(short_), QStringLiteral("Not Enough Readings Yet"));
    // 3300 s plus 300 s is exactly 3600 s, and that is enough.
    const DashboardStatistics enough = DashboardStatistics::compute(covering(300), std::nullopt, statsT0, W::day);
    EXPECT_TRUE(enough.showsCards());

    // Older readings do not fill an empty period.
    const DashboardStatistics empty =
        DashboardStatistics::compute(every5Minutes(statsT0 - 3 * 86'400.0, 86'400), std::nullopt, statsT0, W::day);
    // The readings lie between three and four days back, outside the last 24 hours, so there is
    // nothing to compute from.
    EXPECT_FALSE(empty.statistics);
    EXPECT_FALSE(empty.showsCards());
    EXPECT_EQ(StatisticsText::emptyHeadline(empty), QStringLiteral("No Readings in This Period"));
    EXPECT_EQ(StatisticsText::emptyMessage(empty),
              QStringLiteral("Time in range and the other statistics need at least an hour of readings in the last 24 "
                             "hours."));
}

// The service's clock runs 90 s ahead: its newest readings are stamped after this
// computer's minute, and still belong to the period.
TEST(DashboardStatistics, IntervalsEndOnTheServiceClock)
{
    const double offset = 90;
    // The newest is stamped 70 s later than the local time passed to compute().
    auto history = every5Minutes(statsT0 + 80, 14 * 86'400.0);
    history.back().mgdL = 250; // the newest is the highest
    history[history.size() - 2].mgdL = 60;
    const DashboardStatistics s = DashboardStatistics::compute(history, offset, statsT0 + 10, W::day);
    // The local end, statsT0, plus the 90 s offset. The reading at statsT0 + 80 lies before it and
    // is counted.
    EXPECT_EQ(s.serviceEnd, statsT0 + 90);
    ASSERT_TRUE(s.highest);
    EXPECT_EQ(s.highest->reading.date, statsT0 + 80);
    // Local dates are the service's dates less 90 s: 80 - 90 gives -10, and the reading five
    // minutes earlier gives -310.
    EXPECT_EQ(s.highest->localDate, statsT0 - 10);
    ASSERT_TRUE(s.lowest);
    EXPECT_EQ(s.lowest->localDate, statsT0 - 310);
    // One reading per 300 s over 86,400 s.
    EXPECT_EQ(s.statistics->count, 288);
    EXPECT_EQ(s.statistics->maximum, 250);
    // Measured from the oldest reading to the end on the service's clock, which lies 10 s after
    // the newest reading.
    EXPECT_EQ(s.historySpan, 14 * 86'400.0 + 10);

    // The same readings with the offset left out lose the newest.
    const DashboardStatistics local = DashboardStatistics::compute(history, std::nullopt, statsT0 + 10, W::day);
    // The period now ends at statsT0, so the 250 stamped 80 s later falls outside and the ordinary
    // 120 is the maximum.
    EXPECT_EQ(local.statistics->maximum, 120);
}

TEST(DashboardStatistics, LowestAndHighestTiles)
{
    std::vector<GlucoseReading> history = every5Minutes(statsT0 - 60, 6 * 3600.0);
    history[3].mgdL = 39;
    history[10].mgdL = 39; // an equal later value does not replace the first
    history[20].mgdL = 401;
    const DashboardStatistics s = DashboardStatistics::compute(history, std::nullopt, statsT0, W::day);
    ASSERT_TRUE(s.lowest && s.highest);
    EXPECT_EQ(s.lowest->reading.date, history[3].date);
    EXPECT_EQ(s.highest->reading.date, history[20].date);

    const auto tiles = StatisticsText::tiles(s, GlucoseUnit::mgdL, english, utc);
    // Tiles are read by position here and below, so adding or moving one shifts the indexes these
    // tests use.
    ASSERT_EQ(tiles.size(), 6u);
    const corla::StatTile& lowest = tiles[3];
    EXPECT_EQ(lowest.title, QStringLiteral("Lowest"));
    // A value below 40 is shown as LO, and the unit gives the limit in place of the plain unit.
    EXPECT_EQ(lowest.value, QStringLiteral("LO"));
    // The no-break space and the word joiner keep the number and its unit on one line.
    EXPECT_EQ(lowest.unit, QStringLiteral("< 40\u00a0mg/\u2060dL"));
    const QString time = corla::GlucoseText::time(history[3].date, english, utc);
    EXPECT_EQ(lowest.caption, "Today at " + time);
    // The spoken value is made from the 39 itself, not from "LO", and the caption follows in lower
    // case because it continues the sentence.
    EXPECT_EQ(lowest.spokenValue,
              corla::GlucoseText::spokenValue(39, GlucoseUnit::mgdL, english) + ", " + lowest.caption->toLower());
    EXPECT_EQ(tiles[4].value, QStringLiteral("HI"));
    EXPECT_EQ(tiles[4].unit, QStringLiteral("> 400\u00a0mg/\u2060dL"));

    struct Case {
        double mgdL;
        const char* value;
        const char* unit;
    };
    // The limits themselves are ordinary values: 40 and 400 keep their number and the plain unit,
    // 39 and 401 do not.
    for (const Case& c : std::vector<Case>{{40, "40", "mg/dL"}, {400, "400", "mg/dL"}}) {
        const DashboardStatistics::Extreme e{GlucoseReading{statsT0 - 60, c.mgdL, std::nullopt}, statsT0 - 60};
        const corla::StatTile tile =
            StatisticsText::extremeTile("Lowest", "arrow.down.to.line", e, statsT0, GlucoseUnit::mgdL, english, utc);
        EXPECT_EQ(tile.value, QString::fromUtf8(c.value));
        EXPECT_EQ(tile.unit, QString::fromUtf8(c.unit));
    }
    // Without an extreme the tile remains, with a dash to see and words to hear.
    const corla::StatTile none =
        StatisticsText::extremeTile("Highest", "arrow.up.to.line", std::nullopt, statsT0, GlucoseUnit::mgdL, english, utc);
    EXPECT_EQ(none.value, QStringLiteral("—"));
    EXPECT_EQ(none.spokenValue, QStringLiteral("No readings"));
}

TEST(DashboardStatistics, GMIPlaceholderAndCoverageTile)
{
    EXPECT_EQ(StatisticsText::gmiPlaceholderCaption(3.5 * 86'400, english), QStringLiteral("Needs 14 days of readings, 3 so far"));
    // Days are rounded down, so 3.5 counts as 3. Here 0.9 would be 0, and the "so far" part is
    // dropped.
    EXPECT_EQ(StatisticsText::gmiPlaceholderCaption(0.9 * 86'400, english), QStringLiteral("Needs 14 days of readings"));
    // Close to the full 14 days the day count would say little about what is missing, so the
    // caption turns to the share of coverage needed.
    EXPECT_EQ(StatisticsText::gmiPlaceholderCaption(13.5 * 86'400, english),
              "Needs readings for " + corla::GlucoseText::percent(0.7, english) + " of 14 days");

    // Nine days of readings chosen as a fortnight: the week, and a placeholder GMI (14-day
    // coverage below 70 %).
    const DashboardStatistics s =
        DashboardStatistics::compute(every5Minutes(statsT0 - 60, 9 * 86'400.0), std::nullopt, statsT0, W::fortnight);
    EXPECT_EQ(s.effective, W::week);
    const auto tiles = StatisticsText::tiles(s, GlucoseUnit::mgdL, english, utc);
    EXPECT_EQ(tiles[1].title, QStringLiteral("GMI"));
    EXPECT_EQ(tiles[1].spokenValue,
              QStringLiteral("Glucose management indicator not shown yet. Needs 14 days of readings, 9 so far."));
    // Seven days at 288 readings a day make 2,016; the count follows the week in effect and not
    // the chosen fortnight.
    EXPECT_TRUE(tiles[5].spokenValue->contains(QStringLiteral(" of the last 7 days, 2,016 readings")));

    // Fourteen full days: a real GMI.
    const DashboardStatistics full =
        DashboardStatistics::compute(every5Minutes(statsT0 - 60, 14 * 86'400.0), std::nullopt, statsT0, W::day);
    // Holds although the chosen period is a day: GMI is judged on 14-day coverage whatever period
    // is shown.
    EXPECT_TRUE(full.isGMIMeaningful());
    EXPECT_NE(StatisticsText::tiles(full, GlucoseUnit::mgdL, english, utc)[1].value, QStringLiteral("—"));
}

TEST(DashboardStatistics, ConsensusNoteOnlyForAnotherRange)
{
    // 70 to 180 is the consensus range itself, so a note would repeat it. For another target the
    // note states the consensus range, not that target.
    EXPECT_EQ(StatisticsText::consensusNote(corla::TargetRange{70, 180}, GlucoseUnit::mgdL, english), std::nullopt);
    EXPECT_EQ(StatisticsText::consensusNote(corla::TargetRange{80, 160}, GlucoseUnit::mgdL, english),
              QStringLiteral("Consensus range 70–180\u00a0mg/\u2060dL"));
}
