// The statistics are computed at most once per minute, period and history, and the
// asynchronous form hands the work to the pool while the previous result stays on show.
#include "../DashboardTestSupport.h"
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "FeatureDashboard/Statistics/StatisticsCache.h"

#include <gtest/gtest.h>

using namespace StoreTest;
using FeatureDashboard::StatisticsCache;
using W = FeatureDashboard::StatisticsWindow;

namespace {

std::vector<GlucoseReading> fortnightOfReadings(Date newest)
{
    std::vector<GlucoseReading> readings;
    for (Date d = newest - 14 * 86'400.0; d <= newest; d += 300) {
        readings.push_back(reading(d));
    }
    return readings;
}

} // namespace

TEST(StatisticsCache, OnceAMinutePerPeriodAndHistory)
{
    Harness h;
    h.store->stage(person(), fortnightOfReadings(t0 - 60), t0);
    StatisticsCache cache(*h.store);

    const auto first = cache.result(W::week, t0 + 5);
    EXPECT_EQ(cache.computationCount(), 1);
    EXPECT_EQ(cache.result(W::week, t0 + 50), first);
    EXPECT_EQ(cache.computationCount(), 1) << "the same minute is not computed again";

    cache.result(W::week, t0 + 60);
    EXPECT_EQ(cache.computationCount(), 2) << "the next minute is";
    cache.result(W::day, t0 + 60);
    EXPECT_EQ(cache.computationCount(), 3) << "so is another period";

    h.store->applyFeed(feed(t0 + 30));
    cache.result(W::day, t0 + 61);
    EXPECT_EQ(cache.computationCount(), 4) << "and a changed history";
}

// The section words its tiles in the unit and notes the person's range: a change of either
// within the minute is a new key, so the section asks again and shows it at once.
TEST(StatisticsCache, AChangeOfUnitOrRangeIsANewKeyWithinTheMinute)
{
    Harness h;
    h.store->stage(person(), fortnightOfReadings(t0 - 60), t0);
    StatisticsCache cache(*h.store);
    const auto before = cache.keyFor(W::week, t0 + 5);
    EXPECT_EQ(before.unit, corla::GlucoseUnit::mgdL);

    h.settings->setUnitPreference(corla::GlucoseUnitPreference::mmolL);
    const auto inMmol = cache.keyFor(W::week, t0 + 6);
    EXPECT_NE(inMmol, before) << "unit";
    EXPECT_EQ(inMmol.unit, corla::GlucoseUnit::mmolL);

    corla::Patient narrower = person();
    narrower.targetRange = corla::TargetRange{80, 160};
    h.store->stage(narrower, {}, t0);
    const auto ranged = cache.keyFor(W::week, t0 + 7);
    EXPECT_NE(ranged, inMmol) << "target range";
    EXPECT_EQ(ranged.targetRange, narrower.targetRange);
}

TEST(StatisticsCache, AsynchronousRequestsComputeOnceAndShowThePreviousResultMeanwhile)
{
    Harness h;
    h.store->stage(person(), fortnightOfReadings(t0 - 60), t0);
    StatisticsCache cache(*h.store);
    int ready = 0;
    QObject::connect(&cache, &StatisticsCache::resultReady, [&ready] { ++ready; });

    EXPECT_EQ(cache.request(W::fortnight, t0), std::nullopt) << "nothing known yet";
    EXPECT_EQ(cache.request(W::fortnight, t0 + 10), std::nullopt);
    waitUntil([&ready] { return ready == 1; });
    EXPECT_EQ(cache.computationCount(), 1) << "two requests in one minute, one computation";
    const auto result = cache.request(W::fortnight, t0 + 20);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->effective, W::fortnight);
    EXPECT_EQ(result->statistics->count, 4032); // the store keeps 14 days
    EXPECT_EQ(cache.computationCount(), 1);

    // The next minute: the previous result stays on show until the new one arrives.
    EXPECT_EQ(cache.request(W::fortnight, t0 + 60), result);
    waitUntil([&ready] { return ready == 2; });
    EXPECT_EQ(cache.computationCount(), 2);
    EXPECT_EQ(cache.request(W::fortnight, t0 + 60)->end, t0 + 60);
}

TEST(StatisticsCache, AResultArrivingAfterTheCacheIsGoneIsDropped)
{
    Harness h;
    h.store->stage(person(), fortnightOfReadings(t0 - 60), t0);
    {
        StatisticsCache cache(*h.store);
        cache.request(W::day, t0);
    }
    QThreadPool::globalInstance()->waitForDone();
    TestSupport::processEvents();
    SUCCEED();
}
