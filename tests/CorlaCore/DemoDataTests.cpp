/*
 * Checks the demo data against fixed numbers: the feed and history a scenario yields for a given
 * instant and calendar, and the source that serves such feeds. One table of scenarios drives
 * several tests, so a changed value, age or trend has to be followed there and in the history
 * values worked out by hand. The free functions take the instant and calendar as arguments, which
 * is what lets the tests demand exact results. Later tests add state: a source that remembers its
 * session's start, a clock moved by hand, and a small source that exercises the interface's
 * default retry.
 */
#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/Freshness.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/VirtualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using namespace corla;

namespace {

// 800,000,000.7 s after 2001-01-01T00:00:00Z: a fraction of a second past a whole second.
const Date sampleNow = dateFromReferenceSeconds(800'000'000.7);
// The hand-worked values below hold for an offset of zero. A fixed offset also keeps them
// independent of the zone of the machine that runs the tests.
const LocalCalendar utc = fixedOffsetCalendar(0);

// One scenario and what its feed must show. The age is in seconds before the feed's instant once
// that is cut to a whole second, and the freshness is the verdict at exactly that age, so the two
// change together: 540 goes with stale(540).
struct ScenarioRow {
    DemoScenario scenario;
    const char* raw;
    TimeInterval age;
    double value;
    TrendArrow trend;
    Freshness freshness;
    RangeStatus band;
};

// The rows stand in the order of allDemoScenarios, because the first test compares the two lists
// index by index.
const ScenarioRow scenarioRows[] = {
    {DemoScenario::steady, "steady", 40, 112, TrendArrow::stable, Freshness::fresh(), RangeStatus::inRange},
    {DemoScenario::risingHigh, "risingHigh", 50, 198, TrendArrow::rising, Freshness::fresh(), RangeStatus::high},
    {DemoScenario::fallingLow, "fallingLow", 30, 66, TrendArrow::falling, Freshness::fresh(), RangeStatus::low},
    {DemoScenario::urgentLow, "urgentLow", 20, 49, TrendArrow::fallingQuickly, Freshness::fresh(),
     RangeStatus::urgentLow},
    {DemoScenario::veryHigh, "veryHigh", 45, 286, TrendArrow::risingQuickly, Freshness::fresh(),
     RangeStatus::veryHigh},
    {DemoScenario::stale, "stale", 540, 118, TrendArrow::stable, Freshness::stale(540), RangeStatus::inRange},
    {DemoScenario::signalLoss, "signalLoss", 2820, 131, TrendArrow::rising, Freshness::signalLoss(2820),
     RangeStatus::inRange},
};

} // namespace

TEST(DemoScenario, CasesNamesAndOrder)
{
    // An assertion that ends the test, since the loop uses one index for both lists and would read
    // past the end of a shorter table.
    ASSERT_EQ(allDemoScenarios.size(), std::size(scenarioRows));
    for (std::size_t i = 0; i < allDemoScenarios.size(); ++i) {
        EXPECT_EQ(allDemoScenarios[i], scenarioRows[i].scenario);
        EXPECT_EQ(rawValue(scenarioRows[i].scenario), scenarioRows[i].raw);
        EXPECT_EQ(id(scenarioRows[i].scenario), scenarioRows[i].raw);
        EXPECT_EQ(demoScenarioFromRawValue(scenarioRows[i].raw), scenarioRows[i].scenario);
    }
    // The lookup is exact: another letter case or an empty text gives no scenario instead of a
    // default one.
    EXPECT_EQ(demoScenarioFromRawValue("Steady"), std::nullopt);
    EXPECT_EQ(demoScenarioFromRawValue(""), std::nullopt);
}

// The patient is one shared object, so a feed has to put the activation date on its own copy. If
// it wrote to the shared one, the date of one call would leak into the next.
TEST(DemoData, TheDemoPersonNeverCarriesAnActivation)
{
    const Patient& person = DemoDataSource::patient();
    // Compares addresses, not contents: both functions must return the very same object.
    EXPECT_EQ(&person, &demo::patient());
    EXPECT_EQ(person, (Patient{.id = "demo-patient",
                               .firstName = "Aurane",
                               .lastName = "Pellevoix",
                               .targetRange = TargetRange::standard,
                               .accountUnit = GlucoseUnit::mgdL,
                               .sensor = SensorInfo{.serialNumber = "5QX0917KB3",
                                                    .activatedAt = std::nullopt,
                                                    .lifetime = 1'209'600,
                                                    .warmup = 3'600}}));
    (void)demo::feed(DemoDataSource::patient().sensor ? DemoScenario::steady : DemoScenario::stale, sampleNow, utc);
    // Repeated after a feed was built, because that is the step which could have changed the
    // shared patient.
    EXPECT_EQ(DemoDataSource::patient().sensor->activatedAt, std::nullopt);
}

TEST(DemoData, SteadyFeedHasTheCurrentReadingHistoryAndSensorOfTheScenario)
{
    // A whole second, unlike sampleNow, so the current reading lies exactly 40 s back without any
    // cutting.
    const Date now = dateFromReferenceSeconds(800'000'000);
    const GlucoseFeed feed = DemoDataSource::feed(DemoScenario::steady, now, utc);

    ASSERT_TRUE(feed.current.has_value());
    EXPECT_EQ(*feed.current, (GlucoseReading{.date = now - 40, .mgdL = 112, .trend = TrendArrow::stable}));
    EXPECT_EQ(feed.fetchedAt, now);
    EXPECT_EQ(feed.serverClockOffset, std::nullopt);
    EXPECT_EQ(feed.patient.displayName(), "Aurane Pellevoix");

    ASSERT_EQ(feed.history.size(), 144u);
    for (std::size_t i = 0; i < feed.history.size(); ++i) {
        const GlucoseReading& reading = feed.history[i];
        // History lies on five-minute marks counted from the reference date, not from now. The
        // remainder is exactly zero because whole seconds of this size are exact in a double.
        EXPECT_EQ(std::fmod(referenceSeconds(reading.date), 300), 0) << i;
        EXPECT_EQ(reading.mgdL, std::round(reading.mgdL)) << i;
        EXPECT_GE(reading.mgdL, 40);
        EXPECT_LE(reading.mgdL, 400);
        EXPECT_EQ(reading.trend, std::nullopt);
        if (i > 0) {
            EXPECT_EQ(reading.date - feed.history[i - 1].date, 300);
        }
    }
    // The last mark is the newest one at or before the current reading. Both are whole seconds, so
    // the gap runs from 0 to 299 s; here it is 799,999,960 − 799,999,800 = 160 s.
    EXPECT_LE(feed.history.back().date, feed.current->date);
    EXPECT_LE(feed.current->date - feed.history.back().date, 299);

    ASSERT_TRUE(feed.patient.sensor.has_value());
    // The three figures belong together: 800,400 s used and 409,200 s left make the lifetime of
    // 1,209,600 s, and 800,400 / 1,209,600 is 0.6617. The warm-up is not taken off.
    EXPECT_EQ(feed.patient.sensor->activatedAt, now - 800'400);
    EXPECT_EQ(feed.patient.sensor->remaining(now), 409'200);
    EXPECT_NEAR(*feed.patient.sensor->progress(now), 0.6617, 0.0001);
}

TEST(DemoData, EveryScenarioShowsItsValueAgeFreshnessAndBand)
{
    for (const ScenarioRow& row : scenarioRows) {
        SCOPED_TRACE(row.raw);
        const GlucoseFeed feed = demo::feed(row.scenario, sampleNow, utc);
        ASSERT_TRUE(feed.current.has_value());
        // The current instant is cut to a whole reference second: now is 0.7 s past one.
        EXPECT_EQ(feed.current->date, dateFromReferenceSeconds(800'000'000 - row.age));
        EXPECT_EQ(feed.current->mgdL, row.value);
        EXPECT_EQ(feed.current->trend, row.trend);
        // Judged from the same whole second the reading was dated from. Against sampleNow the
        // stale age would come out near 540.7 and miss the table's 540.
        EXPECT_EQ(Freshness(feed.current->date, dateFromReferenceSeconds(800'000'000)), row.freshness);
        EXPECT_EQ(TargetRange::standard.status(feed.current->mgdL), row.band);
        EXPECT_EQ(feed.history.size(), 144u);
    }
}

TEST(DemoData, HistoryFollowsTheDailyCurveAndBlendsIntoTheCurrentValue)
{
    // Values worked out by hand from the curve's formula for 2001-01-01 + 800,000,000 s in
    // UTC and in a zone five hours west of it.
    const GlucoseFeed steady = demo::feed(DemoScenario::steady, sampleNow, utc);
    // The current reading is at 799,999,960, so the last mark is 799,999,800 (06:10 UTC). Going
    // back 143 steps of 300 s gives 799,956,900, which is 18:15 the day before.
    EXPECT_EQ(steady.history.front(), (GlucoseReading{.date = dateFromReferenceSeconds(799'956'900), .mgdL = 106}));
    EXPECT_EQ(steady.history[1].mgdL, 104);
    EXPECT_EQ(steady.history[70].mgdL, 95);
    EXPECT_EQ(steady.history[141].mgdL, 109);
    EXPECT_EQ(steady.history[142].mgdL, 110);
    EXPECT_EQ(steady.history[143], (GlucoseReading{.date = dateFromReferenceSeconds(799'999'800), .mgdL = 111}));

    const GlucoseFeed urgent = demo::feed(DemoScenario::urgentLow, sampleNow, utc);
    // The last readings leave the daily curve and close in on the current 49: 80, 68, 56. Without
    // the blend the history would end with a jump to the current value.
    EXPECT_EQ(urgent.history[141].mgdL, 80);
    EXPECT_EQ(urgent.history[142].mgdL, 68);
    EXPECT_EQ(urgent.history[143].mgdL, 56);

    const GlucoseFeed west = demo::feed(DemoScenario::steady, sampleNow, fixedOffsetCalendar(-5 * 3600));
    // The instants are the same but the curve follows local time: the first mark is 18:15 in UTC
    // and 13:15 here, hence 166 and not 106. At the end both zones give 111, as the blend towards
    // 112 outweighs the curve there.
    EXPECT_EQ(west.history.front().mgdL, 166);
    EXPECT_EQ(west.history[70].mgdL, 107);
    EXPECT_EQ(west.history.back().mgdL, 111);
    EXPECT_NE(west.history, steady.history);
}

TEST(DemoData, BaselineMatchesTheCurveWorkedOutByHand)
{
    // The three instants are midnight and noon on the first of a month and 20:30 on the fifteenth,
    // so both the time of day and the day of the month enter the result.
    EXPECT_NEAR(demo::baseline(dateFromReferenceSeconds(0), utc), 96.51256742928277, 1e-9);
    EXPECT_NEAR(demo::baseline(dateFromReferenceSeconds(43'200), utc), 122.48879825202594, 1e-9);
    EXPECT_NEAR(demo::baseline(dateFromReferenceSeconds(14 * 86'400 + 20.5 * 3'600), utc), 198.90400651831823,
                1e-9);
    // An instant the calendar cannot break down counts as midnight on the first of a month.
    const LocalCalendar none = [](Date) { return std::optional<CalendarComponents>(); };
    EXPECT_NEAR(demo::baseline(dateFromReferenceSeconds(0), none), 96.51256742928277, 1e-9);
}

TEST(DemoData, ACurrentReadingOnAGridMarkIsAlsoTheLastHistoryReading)
{
    // now − 40 s lands exactly on a five-minute mark.
    const Date now = dateFromReferenceSeconds(800'000'100 + 40);
    // The clock is 800,000,145 and this scenario's reading is 45 s old, which gives 800,000,100, a
    // multiple of 300.
    const GlucoseFeed feed = demo::feed(DemoScenario::veryHigh, now + 5, utc);
    ASSERT_TRUE(feed.current.has_value());
    EXPECT_EQ(feed.current->date, dateFromReferenceSeconds(800'000'100));
    // The mark at the current instant is kept, not dropped as a duplicate, and with no time
    // between them the blend yields the current value itself.
    EXPECT_EQ(feed.history.back().date, feed.current->date);
    EXPECT_EQ(feed.history.back().mgdL, 286);
}

TEST(DemoData, FourteenDaysOfEveryScenarioStayWholeAndInsideTheSensorRange)
{
    for (const ScenarioRow& row : scenarioRows) {
        SCOPED_TRACE(row.raw);
        // Offsets on both sides of UTC, one with a half hour, move the readings to other local
        // hours, so the limits are tried against differently shifted stretches of the curve.
        for (const LocalCalendar& calendar : {utc, fixedOffsetCalendar(5.5 * 3600), fixedOffsetCalendar(-10 * 3600)}) {
            const auto readings = demo::history(row.scenario, 14, sampleNow, calendar);
            ASSERT_EQ(readings.size(), 4'032u);
            for (const GlucoseReading& reading : readings) {
                // Ends the test at the first bad reading; seven scenarios, three calendars and
                // 4,032 readings could otherwise print tens of thousands of failures.
                ASSERT_GE(reading.mgdL, 40);
                ASSERT_LE(reading.mgdL, 400);
                ASSERT_EQ(reading.mgdL, std::round(reading.mgdL));
            }
        }
    }
}

TEST(DemoData, HistoryLengthFollowsTheDaysAndBadDayCountsGiveNoReadings)
{
    struct Row {
        double days;
        std::size_t count;
    };
    // The count is the days times 288, cut to a whole number: 0.05 days is 4,320 s, or 14.4 steps,
    // and gives 14. A product such as that of 1e300 fits no integer type, so the limit has to
    // apply before any conversion to one.
    const Row rows[] = {
        {14, 4'032},
        {1, 288},
        {1.0 / 24, 12},
        {0.05, 14},
        {0, 0},
        {-1, 0},
        {std::nan(""), 0},
        {-std::numeric_limits<double>::infinity(), 0},
        // Requests beyond any real use keep the newest year and a day instead of exhausting memory.
        {1e6, static_cast<std::size_t>(demo::maximumReadingCount)},
        {std::numeric_limits<double>::infinity(), static_cast<std::size_t>(demo::maximumReadingCount)},
        {1e300, static_cast<std::size_t>(demo::maximumReadingCount)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.days);
        const auto readings = DemoDataSource::history(DemoScenario::risingHigh, row.days, sampleNow, utc);
        EXPECT_EQ(readings.size(), row.count);
        if (!readings.empty()) {
            // More days reach further back and leave the newest end alone, so the last reading is
            // the one the feed shows, whatever the length.
            EXPECT_EQ(readings.back(), demo::feed(DemoScenario::risingHigh, sampleNow, utc).history.back());
        }
    }
    // An hour is asked for each time; a fourth argument that is zero, negative or not a number
    // gives an empty list.
    EXPECT_TRUE(demo::readings(DemoScenario::steady, sampleNow, 3'600, 0, utc).empty());
    EXPECT_TRUE(demo::readings(DemoScenario::steady, sampleNow, 3'600, -300, utc).empty());
    EXPECT_TRUE(demo::readings(DemoScenario::steady, sampleNow, 3'600, std::nan(""), utc).empty());
}

TEST(DemoData, SameArgumentsGiveIdenticalFeedsAndTheTimeZoneMatters)
{
    EXPECT_EQ(demo::feed(DemoScenario::stale, sampleNow, utc), demo::feed(DemoScenario::stale, sampleNow, utc));
    EXPECT_EQ(demo::history(DemoScenario::stale, 14, sampleNow, utc),
              demo::history(DemoScenario::stale, 14, sampleNow, utc));
    // The instants are equal in both lists; nine hours of offset change the local time of each,
    // and with it the values.
    EXPECT_NE(demo::history(DemoScenario::stale, 1, sampleNow, utc),
              demo::history(DemoScenario::stale, 1, sampleNow, fixedOffsetCalendar(9 * 3600)));
}

TEST(LocalCalendar, SystemCalendarFollowsChangesOfTheTimeZone)
{
    const char* saved = std::getenv("TZ");
    // Copied before the first setenv, which may invalidate the text that getenv returned.
    const std::string savedZone = saved ? saved : "";
    // Made once, before the zone changes, so the checks below hold only if the calendar looks up
    // the zone at every call.
    const LocalCalendar system = systemLocalCalendar();
    const Date instant = dateFromReferenceSeconds(800'000'000); // 2026-05-09T06:13:20Z

    // From here to the restore the checks are EXPECT and not ASSERT, so a failed one does not
    // leave the test with a foreign zone set for the tests after it.
    setenv("TZ", "UTC0", 1);
    EXPECT_EQ(system(instant), (CalendarComponents{2026, 5, 9, 6, 13, 20}));
    EXPECT_EQ(system(instant), fixedOffsetCalendar(0)(instant));
    // The POSIX form counts hours west of UTC, so EST5 matches a fixed offset of minus five hours.
    setenv("TZ", "EST5", 1);
    EXPECT_EQ(system(instant), (CalendarComponents{2026, 5, 9, 1, 13, 20}));
    EXPECT_EQ(demo::history(DemoScenario::steady, 1, instant, system),
              demo::history(DemoScenario::steady, 1, instant, fixedOffsetCalendar(-5 * 3600)));

    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        EXPECT_EQ(system(bad), std::nullopt);
        EXPECT_EQ(fixedOffsetCalendar(3600)(bad), std::nullopt);
    }
    // Half a second before the start of 1970 belongs to the last second of 1969. The time is
    // rounded down; cutting towards zero would give midnight of 1970.
    EXPECT_EQ(fixedOffsetCalendar(-0.5)(0), (CalendarComponents{1969, 12, 31, 23, 59, 59}));

    // The pointer serves only to tell unset from empty: a variable that was not set is removed
    // again, as an empty TZ means something else than none.
    if (saved) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
}

TEST(DemoDataSource, FetchAndRetryReadTheClockOnceAndNeverFail)
{
    std::atomic<int> reads = 0;
    Date clock = sampleNow;
    // The lambda holds the clock by reference, so moving the variable below moves the source's
    // time, and each read is counted.
    DemoDataSource source(DemoScenario::fallingLow, [&] {
        ++reads;
        return clock;
    }, utc);
    EXPECT_EQ(source.scenario(), DemoScenario::fallingLow);
    EXPECT_EQ(source.sessionStart(), sampleNow);
    EXPECT_EQ(reads, 1) << "the session's start";

    const auto fetched = TestSupport::runTask(source.fetch());
    // Two levels are unwrapped: the optional that runTask returns, then the FeedResult inside it,
    // which may hold an error.
    ASSERT_TRUE(fetched.has_value());
    ASSERT_TRUE(fetched->has_value());
    EXPECT_EQ(**fetched, demo::feed(DemoScenario::fallingLow, sampleNow, utc));
    EXPECT_EQ(reads, 2);

    clock += 300;
    const auto retried = TestSupport::runTask(source.retry());
    ASSERT_TRUE(retried.has_value() && retried->has_value());
    EXPECT_EQ((*retried)->fetchedAt, sampleNow + 300);
    // One read for the start and one for each of the two calls. A call that read the clock twice
    // could date its reading and its fetch differently.
    EXPECT_EQ(reads, 3);

    // Through the interface, where retry may be the default one.
    GlucoseDataSource& any = source;
    const auto viaInterface = TestSupport::runTask(any.fetch());
    ASSERT_TRUE(viaInterface.has_value() && viaInterface->has_value());
    EXPECT_EQ((*viaInterface)->current->mgdL, 66);
}

// A demo session polled as the store polls it, on a clock that only the test moves: its
// one sensor ages (no end that moves while the person watches), and in signal loss the last
// reading stays where it was and ages, while the other scenarios bring a reading each time.
TEST(DemoDataSource, ASessionAgesWithTheClock)
{
    for (const ScenarioRow& row : scenarioRows) {
        TestSupport::VirtualClock clock(sampleNow);
        DemoDataSource source(
            row.scenario, [&clock] { return clock.now(); }, utc);
        // ASSERT macros need a function that returns void, so a failed fetch comes back as an
        // empty feed and is caught by the assertion on its current reading.
        const auto fetch = [&source] {
            const auto result = TestSupport::runTask(source.fetch());
            return result && result->has_value() ? **result : GlucoseFeed {};
        };
        const GlucoseFeed first = fetch();
        ASSERT_TRUE(first.current && first.patient.sensor && first.patient.sensor->activatedAt) << row.raw;
        const Date activated = *first.patient.sensor->activatedAt;
        EXPECT_EQ(activated, sampleNow - demo::sensorAge) << row.raw;
        // The fallback cannot hide a missing value: if both feeds had none, −1 would be compared
        // with −1 less the time passed.
        const TimeInterval remaining = first.patient.sensor->remaining(sampleNow).value_or(-1);

        // A minute's polls, 24 minutes on, and a day on.
        for (const TimeInterval step : { 60.0, 23.0 * 60, 86'400.0 }) {
            // The steps add up, so the polls happen 60, 1,440 and 87,840 s after the start, and
            // the time left has to shrink by just these amounts.
            clock.advance(step);
            const Date now = clock.now();
            const GlucoseFeed later = fetch();
            ASSERT_TRUE(later.current && later.patient.sensor) << row.raw;
            EXPECT_EQ(later.patient.sensor->activatedAt, activated) << row.raw << " after " << now - sampleNow << " s";
            EXPECT_DOUBLE_EQ(later.patient.sensor->remaining(now).value_or(-1), remaining - (now - sampleNow))
                << row.raw;
            EXPECT_EQ(later.fetchedAt, now);
            if (row.scenario == DemoScenario::signalLoss) {
                EXPECT_EQ(later.current, first.current) << "no new reading after " << now - sampleNow << " s";
                EXPECT_EQ(later.history, first.history) << "the history before it stays too";
                EXPECT_EQ(Freshness(later.current->date, now), Freshness::signalLoss(now - first.current->date));
            } else {
                // The tolerance is for the cut to a whole second: the clock stands 0.7 s past one,
                // so a reading meant to be 40 s old is 40.7 s old.
                EXPECT_NEAR(now - later.current->date, row.age, 1) << row.raw << ": a new reading each time";
            }
        }
    }
}

namespace {

/// A source that supplies only `fetch`, so `retry` is the interface's own.
class CountingSource final : public GlucoseDataSource {
public:
    QCoro::Task<FeedResult> fetch(std::stop_token = {}) override
    {
        // Counted before the test for the first call, so that call is number 1 and fails, and each
        // later one succeeds with its own number as the date.
        ++fetches;
        if (fetches == 1) {
            co_return std::unexpected(CorlaError::network("offline"));
        }
        co_return GlucoseFeed{.patient = Patient{.id = "p"}, .fetchedAt = static_cast<Date>(fetches)};
    }
    int fetches = 0;
};

} // namespace

TEST(GlucoseDataSource, DefaultRetryReturnsTheOutcomeOfFetchUnchanged)
{
    CountingSource source;
    const auto failed = TestSupport::runTask(source.retry());
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(*failed, FeedResult(std::unexpected(CorlaError::network("offline"))));
    const auto succeeded = TestSupport::runTask(source.retry());
    ASSERT_TRUE(succeeded.has_value() && succeeded->has_value());
    // The date 2 shows that the feed came from the second fetch. Together with the count it proves
    // that each retry fetched exactly once and passed the error or the feed on.
    EXPECT_EQ((*succeeded)->fetchedAt, 2);
    EXPECT_EQ(source.fetches, 2);
}
