// The preview stores: each constructor leaves the store as the loop would have, on a frozen
// clock, and refuses what would picture a reading that never was.
#include "SnapshotKit/Preview/PreviewDataSource.h"
#include "SnapshotKit/Preview/PreviewStaging.h"
#include "SnapshotKit/Preview/PreviewStores.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/LocalCalendar.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using CorlaEngine::PreviewOptions;
using CorlaEngine::PreviewStores;
using corla::CorlaError;
using corla::DemoScenario;
using SnapshotKit::PreviewSensor;
using SnapshotKit::PreviewStaging;

namespace {

// Whole seconds, so sums such as T - 8 or T + 12 are exact and can be compared with EXPECT_EQ.
constexpr corla::Date T = 1'793'279'250; // an afternoon in October 2026

// Hands a default PreviewOptions to the callable and returns it changed, so a test names only the
// fields it varies. The callable has to take its argument by reference (auto&); one taking it by
// value would change a copy and the defaults would come back.
PreviewOptions options(auto change)
{
    PreviewOptions o;
    change(o);
    return o;
}

} // namespace

TEST(PreviewStore, LiveSteadyWithEveryDefault)
{
    const auto store = PreviewStores::preview(DemoScenario::steady, T);
    EXPECT_TRUE(store->phase().isLive());
    ASSERT_TRUE(store->latest());
    const double age = T - store->latest()->date;
    EXPECT_GE(age, 40);
    EXPECT_LT(age, 41);
    // The last fetch is 8 seconds old and the next refresh is allowed at T + 12, which is 20
    // seconds after that fetch.
    EXPECT_EQ(store->lastSuccessfulFetch(), T - 8);
    EXPECT_EQ(store->refreshAvailableAt(), T + 12);
    ASSERT_TRUE(store->readingDelay());
    // The delay is the reading's age when it was fetched: about 40 seconds old now, less the 8
    // since the fetch, gives 32.
    EXPECT_NEAR(*store->readingDelay(), 32, 1);
    EXPECT_EQ(store->unchangedPollCount(), 0);
    ASSERT_TRUE(store->nextFetchDate());
    EXPECT_GE(*store->nextFetchDate(), T);
    EXPECT_FALSE(store->isDemo());
    EXPECT_FALSE(store->lastError());
    // The phase is live, yet nothing runs behind it: with no poll loop the state stays as it was
    // built while the test looks at it.
    EXPECT_FALSE(store->isRunning());
    EXPECT_FALSE(store->hasPollLoop());
    EXPECT_EQ(store->now(), T);
    // Fourteen days of history ending at the latest reading.
    EXPECT_EQ(store->history().back(), *store->latest());
    // A little under fourteen days, as the oldest reading need not fall exactly on the edge; the
    // slack is 0.1 day, or 2.4 hours.
    EXPECT_GT(store->latest()->date - store->history().front().date, 13.9 * 86'400);
}

TEST(PreviewStore, FailureStreaksAndTheirDates)
{
    struct Case {
        const char* name;
        double failingFor;
        double expectedSpan; // seconds the failure has lasted
    };
    // With -30 the streak begins at T itself, so its dates are those of a failure that has only
    // just happened.
    for (const Case& c : {Case{"ten minutes", 600, 600}, Case{"negative counts as none", -30, 0}}) {
        const auto store = PreviewStores::preview(
            DemoScenario::steady, T, {}, options([&](auto& o) {
                o.lastError = CorlaError::network("offline");
                o.failingFor = c.failingFor;
            }));
        EXPECT_EQ(store->lastError(), CorlaError::network("offline")) << c.name;
        EXPECT_EQ(store->failingSince(), T - c.expectedSpan) << c.name;
        // The last success lies 60 seconds before the first failure: T - 660 for the ten-minute
        // streak, T - 60 for the one of no length.
        EXPECT_EQ(store->lastSuccessfulFetch(), T - c.expectedSpan - 60) << c.name;
        ASSERT_TRUE(store->latest()) << c.name;
        // A reading can only have come with a successful fetch, so the newest one must be older
        // than the last of these.
        EXPECT_LT(store->latest()->date, T - c.expectedSpan - 60) << c.name;
        // Even a streak of 0 seconds holds one failed attempt, since lastError is set.
        EXPECT_GE(store->consecutiveFailures(), 1) << c.name;
    }
}

TEST(PreviewStore, HistorySpanKeepsOnlyTheNewestReadings)
{
    const auto threeHours = PreviewStores::preview(DemoScenario::steady, T, {}, options([](auto& o) { o.historySpan = 10'800; }));
    // Stops the test here if the history is empty, because front() on an empty container is
    // undefined.
    ASSERT_FALSE(threeHours->history().empty());
    EXPECT_LE(threeHours->latest()->date - threeHours->history().front().date, 10'800);
    // The lower bound shows that the cut is not too deep: the oldest reading kept lies within 300
    // seconds of the three-hour edge.
    EXPECT_GT(threeHours->latest()->date - threeHours->history().front().date, 10'500);
    // A span of 0 still leaves one reading, as the latest is 0 seconds away from itself; the store
    // is never left without a latest value here.
    const auto none = PreviewStores::preview(DemoScenario::steady, T, {}, options([](auto& o) { o.historySpan = 0; }));
    ASSERT_EQ(none->history().size(), 1U);
    EXPECT_EQ(none->history().front(), *none->latest());
}

TEST(PreviewStore, LatestValueIsReachedAlongASmootherstep)
{
    // Readings at the edges of the curve and half-way along it, oldest first.
    const corla::Date t = T;
    // The change is 250 - 120 = 130, spread over the 9,000 seconds before the latest reading. The
    // readings 9,500 and 9,000 seconds back get none of it. At 8,999 seconds the share is far
    // below 1 mg/dL, and at 60 seconds it falls just short of 130, so the exact 100 and 249
    // expected below also require results rounded to whole numbers.
    const std::vector<corla::GlucoseReading> readings{
        {t - 9'500, 100, std::nullopt}, {t - 9'000, 100, std::nullopt}, {t - 8'999, 100, std::nullopt},
        {t - 4'500, 101, std::nullopt}, {t - 60, 119, std::nullopt},    {t, 120, std::nullopt}};
    const auto moved = PreviewStores::retargeted(readings, 250);
    ASSERT_TRUE(moved);
    const std::vector<double> values{100, 100, 100, 166, 249, 250};
    for (std::size_t i = 0; i < readings.size(); ++i) {
        EXPECT_EQ((*moved)[i].mgdL, values[i]) << i;
        EXPECT_EQ((*moved)[i].date, readings[i].date) << i;
    }
    // Half-way: exactly half the change (101 + 65); a minute before: nearly all of it (119 + 130).
    EXPECT_TRUE(PreviewStores::retargeted({}, 250)->empty());

    // Same scenario and clock for both stores, so index i means the same reading in each; the size
    // check comes first because the loop indexes both histories.
    const auto plain = PreviewStores::preview(DemoScenario::steady, T);
    const auto store = PreviewStores::preview(DemoScenario::steady, T, {}, options([](auto& o) { o.latestMgdL = 250; }));
    ASSERT_EQ(plain->history().size(), store->history().size());
    EXPECT_EQ(store->latest()->mgdL, 250);
    for (std::size_t i = 0; i < plain->history().size(); ++i) {
        // Only readings at least 9,000 seconds older than the latest must be untouched; nearer
        // ones may have moved along the curve.
        if (plain->latest()->date - plain->history()[i].date >= 9'000) {
            EXPECT_EQ(store->history()[i].mgdL, plain->history()[i].mgdL) << i;
        }
    }
}

TEST(PreviewStore, RefusesALatestValueNoSensorCouldShow)
{
    // 9.9 and 1000.5 lie just outside the accepted range, whose ends 10 and 1000 are themselves
    // allowed, as the last two checks show.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 9.9,
                             1000.5, -250.0}) {
        EXPECT_THROW(PreviewStores::preview(DemoScenario::steady, T, {}, options([&](auto& o) { o.latestMgdL = bad; })),
                     std::invalid_argument)
            << bad;
        // The two report a bad value differently: preview throws, retargeted returns an empty
        // optional. The value is judged even when there are no readings to move, whereas an empty
        // list with a good value gives an empty list back.
        EXPECT_FALSE(PreviewStores::retargeted({}, bad)) << bad;
    }
    EXPECT_NO_THROW(PreviewStores::preview(DemoScenario::steady, T, {}, options([](auto& o) { o.latestMgdL = 10; })));
    EXPECT_NO_THROW(PreviewStores::preview(DemoScenario::steady, T, {}, options([](auto& o) { o.latestMgdL = 1000; })));
}

TEST(PreviewStore, ClockFactsAndFlags)
{
    const auto late = PreviewStores::preview(DemoScenario::steady, T, {}, options([](auto& o) { o.readingDelay = 90; }));
    EXPECT_EQ(late->readingDelay(), 90);
    // A negative delay would mean a reading fetched before it was taken, so it becomes 0.
    const auto early = PreviewStores::preview(DemoScenario::steady, T, {}, options([](auto& o) { o.readingDelay = -5; }));
    EXPECT_EQ(early->readingDelay(), 0);

    const auto plain = PreviewStores::preview(DemoScenario::steady, T);
    const auto ahead = PreviewStores::preview(DemoScenario::steady, T, {}, options([](auto& o) { o.serverClockOffset = 600; }));
    // With the server's clock 600 seconds ahead, dates in the store are in server time and come
    // out 600 later; localDate takes the offset off again and lands on the plain store's date.
    EXPECT_EQ(ahead->latest()->date, plain->latest()->date + 600);
    EXPECT_EQ(ahead->localDate(ahead->latest()->date), plain->latest()->date);
    // Both activation dates are optional and are dereferenced next, so the test stops if either is
    // missing.
    ASSERT_TRUE(ahead->patient()->sensor->activatedAt && plain->patient()->sensor->activatedAt);
    EXPECT_EQ(*ahead->patient()->sensor->activatedAt, *plain->patient()->sensor->activatedAt + 600);

    const auto refreshing = PreviewStores::preview(DemoScenario::steady, T, {}, options([](auto& o) { o.isRefreshing = true; }));
    EXPECT_TRUE(refreshing->isRefreshing());
    // While a refresh is under way no next fetch is scheduled.
    EXPECT_FALSE(refreshing->nextFetchDate());

    const auto demo = PreviewStores::preview(DemoScenario::steady, T, {}, options([](auto& o) { o.isDemo = true; }));
    EXPECT_TRUE(demo->isDemo());
    // The flag also decides the kind of data source behind the store; the cast gives null for any
    // other type.
    EXPECT_NE(dynamic_cast<corla::DemoDataSource*>(demo->dataSource()), nullptr);

    // A stale reading has gone unchanged for several polls.
    const auto stale = PreviewStores::preview(DemoScenario::stale, T);
    EXPECT_EQ(stale->unchangedPollCount(), 8);
}

TEST(PreviewStore, TheOtherConstructors)
{
    const auto signedOut = PreviewStores::previewSignedOut(T);
    EXPECT_TRUE(signedOut->phase().isSignedOut());
    EXPECT_FALSE(signedOut->patient());
    EXPECT_TRUE(signedOut->history().empty());

    // Without a scenario there is no earlier reading to show, so the store is connecting with
    // neither patient nor history.
    const auto connecting = PreviewStores::previewConnecting(std::nullopt, 0, T);
    EXPECT_TRUE(connecting->phase().isConnecting());
    EXPECT_TRUE(connecting->isRefreshing());
    EXPECT_FALSE(connecting->patient());
    EXPECT_TRUE(connecting->history().empty());

    // With a scenario the store already holds readings while it connects, the newest about 3600
    // seconds old; the 60 seconds of tolerance allow for where the demo readings fall.
    const auto saved = PreviewStores::previewConnecting(DemoScenario::urgentLow, 3600, T);
    ASSERT_TRUE(saved->latest());
    EXPECT_NEAR(T - saved->latest()->date, 3600, 60);
    EXPECT_EQ(saved->history().back(), *saved->latest());

    const auto empty = PreviewStores::previewWithoutReadings(T, {}, PreviewSensor::warmingUp(600));
    EXPECT_TRUE(empty->phase().isLive());
    // Unlike the signed-out store, this one has a patient and a sensor; only the readings are
    // missing.
    ASSERT_TRUE(empty->patient());
    EXPECT_EQ(empty->patient()->sensor->activatedAt, T - 600);
    EXPECT_TRUE(empty->history().empty());
    EXPECT_FALSE(empty->latest());

    // An error that needs the user stops the streak after one attempt.
    const auto refused = PreviewStores::previewFailed(CorlaError::invalidCredentials(), std::nullopt, T);
    EXPECT_FALSE(refused->patient());
    EXPECT_TRUE(refused->history().empty());
    EXPECT_TRUE(refused->phase().needsUserAction());
    EXPECT_EQ(refused->lastFetchAttempt(), T - 120);
    EXPECT_EQ(refused->lastError(), CorlaError::invalidCredentials());
}

TEST(PreviewStore, GivenSettingsAreShared)
{
    std::shared_ptr<CorlaEngine::AppSettings> settings(CorlaEngine::AppSettings::preview());
    settings->setUnitPreference(corla::GlucoseUnitPreference::mmolL);
    auto a = PreviewStores::previewSignedOut(T, settings);
    auto b = PreviewStores::preview(DemoScenario::steady, T, settings);
    // Comparing addresses shows that both stores use this very object and not a copy with equal
    // values.
    EXPECT_EQ(&a->settings(), settings.get());
    EXPECT_EQ(&b->settings(), settings.get());
    EXPECT_EQ(b->unit(), corla::GlucoseUnit::mmolL);
    // The stores keep the settings alive after the caller lets go.
    settings.reset();
    // With the caller's pointer and this store gone, b has to hold the settings by itself for the
    // read below to be valid.
    a.reset();
    EXPECT_EQ(b->settings().unitPreference(), corla::GlucoseUnitPreference::mmolL);
}

TEST(PreviewStaging, SensorSituations)
{
    // The newest demo reading is this much older than the clock its feed is given, so dataNow -
    // age below is the date of the newest reading in a staging.
    const double age = SnapshotKit::latestReadingAge(DemoScenario::steady, T);
    EXPECT_GE(age, 40);
    EXPECT_LT(age, 41);
    const corla::SensorInfo demoSensor = *corla::DemoDataSource::feed(DemoScenario::steady, T, corla::systemLocalCalendar()).patient.sensor;

    const PreviewStaging ended = PreviewStaging::make(PreviewSensor::ended(3600), DemoScenario::steady, T);
    EXPECT_EQ(*ended.sensorInfo.expiresAt(), T - 3600);
    // The data clock is moved back so that no reading follows the sensor's end: the newest falls
    // at T - 3630.
    EXPECT_DOUBLE_EQ(ended.dataNow - age, T - 3600 - 30); // the newest reading 30 s before the end

    const PreviewStaging warming = PreviewStaging::make(PreviewSensor::warmingUp(1800), DemoScenario::steady, T);
    EXPECT_EQ(warming.sensorInfo.activatedAt, T - 1800);
    EXPECT_TRUE(warming.sensorInfo.isWarmingUp(T));
    // A sensor still warming up is a new one, so its serial number must differ from that of the
    // demo sensor.
    EXPECT_NE(warming.sensorInfo.serialNumber, demoSensor.serialNumber);
    // 2100 is the 1800 seconds of warm-up plus 300: the newest reading was taken five minutes
    // before this sensor was activated.
    EXPECT_DOUBLE_EQ(T - (warming.dataNow - age), 2100); // newest reading 35 minutes old

    const PreviewStaging ending = PreviewStaging::make(PreviewSensor::ending(7200), DemoScenario::steady, T);
    EXPECT_EQ(*ending.sensorInfo.expiresAt(), T + 7200);
    // This sensor is still working, so the data clock stays at T and only the expiry is changed.
    EXPECT_EQ(ending.dataNow, T);

    // Negative payloads count as 0.
    const auto same = [](const PreviewStaging& a, const PreviewStaging& b) {
        return a.dataNow == b.dataNow && a.sensorInfo == b.sensorInfo;
    };
    EXPECT_TRUE(same(PreviewStaging::make(PreviewSensor::ended(-5), DemoScenario::steady, T),
                     PreviewStaging::make(PreviewSensor::ended(0), DemoScenario::steady, T)));
    EXPECT_TRUE(same(PreviewStaging::make(PreviewSensor::warmingUp(-5), DemoScenario::steady, T),
                     PreviewStaging::make(PreviewSensor::warmingUp(0), DemoScenario::steady, T)));
    EXPECT_EQ(PreviewSensor::ended(5), PreviewSensor::ended(5));
    // Equality takes in the situation as well as the seconds, so the same 5 in two situations is
    // not equal.
    EXPECT_NE(PreviewSensor::ended(5), PreviewSensor::ending(5));
}

TEST(PreviewDataSource, AnswersAreFrozen)
{
    SnapshotKit::PreviewDataSource scenario(SnapshotKit::PreviewDataSource::Scenario{DemoScenario::steady, T});
    const auto first = TestSupport::runTask(scenario.fetch());
    const auto again = TestSupport::runTask(scenario.retry());
    // There are two layers: the outer value says that the task gave a result, the inner one that
    // the fetch succeeded. Both must hold before the double dereference below.
    ASSERT_TRUE(first && *first && again && *again);
    EXPECT_EQ(**first, **again);
    EXPECT_LE((*first)->current->date, T);

    SnapshotKit::PreviewDataSource failing(SnapshotKit::PreviewDataSource::Failure{CorlaError::invalidCredentials()});
    // fetch and retry must fail alike, so that retrying does not bring a failing preview to life.
    for (auto result : {TestSupport::runTask(failing.fetch()), TestSupport::runTask(failing.retry())}) {
        ASSERT_TRUE(result);
        ASSERT_FALSE(*result);
        EXPECT_EQ(result->error(), CorlaError::invalidCredentials());
    }
    const auto& errors = SnapshotKit::previewErrors();
    ASSERT_EQ(errors.size(), 9U);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        // The list follows the order of the error kinds, so the nine entries cover kinds 0 to 8
        // once each; a kind added or moved has to be matched in the list and in the count above.
        EXPECT_EQ(static_cast<std::size_t>(errors[i].kind()), i);
    }
}
