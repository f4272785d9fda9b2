// The store's commands: start, refresh, change of source, wake and forgetting everything.
#include "StoreTestSupport.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using namespace StoreTest;

namespace {

FeedResult failure(CorlaError error)
{
    return FeedResult(std::unexpected(std::move(error)));
}

} // namespace

TEST(GlucoseStoreCommands, ConstructionStartsNothing)
{
    Harness h;
    EXPECT_TRUE(h.store->phase().isConnecting());
    EXPECT_FALSE(h.store->isDemo());
    EXPECT_FALSE(h.store->isRunning());
    EXPECT_TRUE(h.store->needsRestore());
    // The constructor sets the first phase from the source but sends no request; that is left to
    // start() or refresh().
    EXPECT_TRUE(h.source->calls.empty());

    // With no source the first phase is signed out, not connecting. The store also works without
    // persistence, passed here as null.
    GlucoseStore signedOut(nullptr, *h.settings, nullptr, engineClock(h.clock), fixedPolicy());
    EXPECT_TRUE(signedOut.phase().isSignedOut());
    EXPECT_EQ(signedOut.latest(), std::nullopt);
    EXPECT_EQ(signedOut.serverClockOffset(), std::nullopt);

    auto demo = std::make_shared<corla::DemoDataSource>(corla::DemoScenario::steady, [] { return t0; },
                                                        corla::fixedOffsetCalendar(0));
    GlucoseStore demoStore(demo, *h.settings, nullptr, engineClock(h.clock), fixedPolicy());
    EXPECT_TRUE(demoStore.isDemo());
    EXPECT_TRUE(demoStore.phase().isConnecting());
}

TEST(GlucoseStoreCommands, StartTwiceAndStartSoonAfterASuccess)
{
    Harness h;
    h.publishEveryMinute(10);
    h.store->start();
    // A start while already running must not send a second request.
    h.store->start();
    EXPECT_EQ(h.source->calls.size(), 1u);

    h.store->stop();
    // A restart fetches at once only when the last success is at least 20 s old. Here it is 10 s
    // old; the next advance brings it to exactly 20 s.
    h.clock.advance(10);
    h.store->start();
    EXPECT_EQ(h.source->calls.size(), 1u) << "10 s after a success nothing is forced";
    EXPECT_EQ(h.store->unconfirmedSince(), std::nullopt);
    h.store->stop();
    h.clock.advance(10);
    h.store->start();
    EXPECT_EQ(h.source->calls.size(), 2u) << "20 s after it a fetch is due at once";
}

TEST(GlucoseStoreCommands, RefreshOutcomes)
{
    Harness h;
    h.publishEveryMinute(10);
    ASSERT_EQ(TestSupport::runTask(h.store->refresh()), RefreshOutcome::refreshed());
    const double success = h.clock.now();
    h.clock.advance(5);
    // The refusal names the instant from which a refresh is allowed, 20 s after the success, and
    // sends nothing.
    EXPECT_EQ(TestSupport::runTask(h.store->refresh()), RefreshOutcome::tooSoon(success + 20));
    EXPECT_EQ(h.source->calls.size(), 1u);

    // While a fetch runs, a refresh joins it instead of being too soon.
    h.source->hangNext();
    // This is 25 s after the success, so start() fetches at once and that request hangs.
    h.clock.advance(20);
    h.store->start();
    h.clock.advance(5);
    std::optional<RefreshOutcome> joined;
    // The lambda has a name because its coroutine reaches the captured references through the
    // lambda object, which must therefore outlive the suspended task. A temporary would leave them
    // dangling.
    auto join = [&]() -> QCoro::Task<void> {
        auto r = h.store->refresh();
        joined = co_await r;
    };
    // QCoro tasks begin running when called, so the refresh has already joined the hanging fetch
    // here. The call count stays at two for that reason.
    auto joining = join();
    EXPECT_EQ(h.source->calls.size(), 2u);
    // Answering the one request completes the refresh that joined it.
    h.source->release(FeedResult(feed(h.clock.now() - 12)));
    EXPECT_EQ(joined, RefreshOutcome::refreshed());

    // A refresh whose fetch times out reports the time-out.
    h.clock.advance(30);
    h.source->hangNext();
    std::optional<RefreshOutcome> timedOut;
    auto wait = [&]() -> QCoro::Task<void> {
        auto r = h.store->refresh();
        timedOut = co_await r;
    };
    auto waiting = wait();
    // The hung request is never answered. Only the store's own time-out can end this wait, and it
    // has passed after 60 s.
    h.clock.advance(60);
    EXPECT_EQ(timedOut, RefreshOutcome::failed(CorlaError::network(GlucoseStore::timeoutDescription)));
}

TEST(GlucoseStoreCommands, ARefreshWhoseCallerStopsWaitingLeavesTheFetchRunning)
{
    Harness h;
    h.source->hangNext();
    std::stop_source caller;
    std::optional<RefreshOutcome> outcome;
    auto wait = [&]() -> QCoro::Task<void> {
        auto r = h.store->refresh(caller.get_token());
        outcome = co_await r;
    };
    auto waiting = wait();
    // The token ends only this caller's wait. The fetch belongs to the store, so it goes on and
    // its result still counts.
    caller.request_stop();
    EXPECT_EQ(outcome, RefreshOutcome::unavailable());
    EXPECT_TRUE(h.store->isRefreshing());
    h.source->release(FeedResult(feed(t0 - 10)));
    EXPECT_TRUE(h.store->phase().isLive()) << "the feed is still applied";

    // A stop during a refresh's fetch drops the result: unavailable.
    h.clock.advance(30);
    h.source->hangNext();
    std::optional<RefreshOutcome> stopped;
    auto wait2 = [&]() -> QCoro::Task<void> {
        auto r = h.store->refresh();
        stopped = co_await r;
    };
    auto waiting2 = wait2();
    // Unlike the caller's token above, stop() gives up the fetch itself, and the waiting refresh
    // learns that at once.
    h.store->stop();
    EXPECT_EQ(stopped, RefreshOutcome::unavailable());
}

TEST(GlucoseStoreCommands, RefreshUsesRetryOnlyWhenTheUserMustAct)
{
    Harness h;
    h.source->then(failure(CorlaError::invalidCredentials()));
    ASSERT_EQ(TestSupport::runTask(h.store->refresh()), RefreshOutcome::failed(CorlaError::invalidCredentials()));
    // The waits differ by error: 60 s after invalid credentials and 10 s after the network error
    // below. With a shorter advance the refresh would be refused and the queued answer never used.
    h.clock.advance(60);
    h.source->then(failure(CorlaError::network("x")));
    TestSupport::runTask(h.store->refresh());
    h.clock.advance(10);
    h.source->then(FeedResult(feed(h.clock.now() - 10)));
    TestSupport::runTask(h.store->refresh());
    ASSERT_EQ(h.source->calls.size(), 3u);
    // Each flag reflects the outcome before its own request: none for the first, invalid
    // credentials for the second, a network error for the third.
    EXPECT_FALSE(h.source->calls[0].retry);
    EXPECT_TRUE(h.source->calls[1].retry) << "after invalid credentials";
    EXPECT_FALSE(h.source->calls[2].retry) << "after a network error";

    GlucoseStore none(nullptr, *h.settings, nullptr, engineClock(h.clock), fixedPolicy());
    EXPECT_EQ(TestSupport::runTask(none.refresh()), RefreshOutcome::unavailable());
}

TEST(GlucoseStoreCommands, SwitchingSourcesAndDemoMode)
{
    Harness h(true);
    h.settings->setSelectedPatientID("person-a");
    // The answer is built anew for each request, so the newest reading is 30 s old whenever the
    // store polls.
    h.source->answer = [&h] { return FeedResult(feed(h.clock.now() - 30, 5)); };
    h.store->start();
    h.settle();
    h.store->snooze(GlucoseAlertKind::high, 600);
    ASSERT_TRUE(h.store->patient());

    h.store->setDataSource(nullptr);
    EXPECT_TRUE(h.store->phase().isSignedOut());
    EXPECT_EQ(h.store->unconfirmedSince(), std::nullopt);
    EXPECT_TRUE(h.store->patient()) << "signing out keeps the person's data";
    // The attempt belonged to the removed source, so a new source does not inherit its waiting
    // time.
    EXPECT_EQ(h.store->lastFetchAttempt(), std::nullopt);

    h.store->setDataSource(h.source);
    auto demo = std::make_shared<corla::DemoDataSource>(
        corla::DemoScenario::urgentLow, [&h] { return h.clock.now(); }, corla::fixedOffsetCalendar(0));
    // An open real episode, so that the switch has something to resolve.
    h.clock.advance(30);
    // Readings of 45 are urgently low, and the 400 s after the wake give the store time to open an
    // episode for them.
    h.source->answer = [&h] { return FeedResult(feed(h.clock.now() - 30, 5, person(), std::nullopt, 45)); };
    h.store->wake();
    h.clock.advance(400);
    ASSERT_FALSE(h.store->alertState().episodes.empty());
    // Cleared so that what the list holds afterwards comes from the switch to the demo alone.
    h.resolved.clear();
    h.store->setDataSource(demo);
    EXPECT_TRUE(h.store->isDemo());
    EXPECT_TRUE(h.store->needsRestore());
    EXPECT_FALSE(h.resolved.empty()) << "open real alerts are withdrawn";
    h.clock.advance(120);
    EXPECT_TRUE(h.store->patient());

    const auto alertsBefore = h.alerts.size();
    // Cleared again: leaving the demo must withdraw nothing, although its scenario may have opened
    // episodes.
    h.resolved.clear();
    h.store->setDataSource(h.source);
    EXPECT_FALSE(h.store->isDemo());
    EXPECT_TRUE(h.resolved.empty()) << "demo alerts were never delivered";
    EXPECT_EQ(h.alerts.size(), alertsBefore) << "demo mode raised nothing";
}

// A demo in signal loss, polled for a quarter of an hour: the store's latest reading keeps its
// instant and only ages (never a minute younger after a poll), and the sensor keeps its start.
TEST(GlucoseStoreCommands, ADemoSessionInSignalLossAgesBetweenPolls)
{
    Harness h;
    int clockReads = 0;
    auto demo = std::make_shared<corla::DemoDataSource>(
        corla::DemoScenario::signalLoss,
        [&h, &clockReads] {
            // Counting the clock reads proves that the demo was asked again. Otherwise an
            // unchanged date could simply mean that no poll took place.
            ++clockReads;
            return h.clock.now();
        },
        corla::fixedOffsetCalendar(0));
    h.store->setDataSource(demo);
    h.store->start();
    ASSERT_TRUE(h.store->latest() && h.store->patient() && h.store->patient()->sensor);
    // This is a copy, since later polls may replace the store's latest reading.
    const GlucoseReading first = *h.store->latest();
    const auto activated = h.store->patient()->sensor->activatedAt;
    const int readsAtStart = clockReads;
    // The checks run after every minute, so a date that slips at one poll and comes back at the
    // next is still noticed.
    for (int minute = 1; minute <= 15; ++minute) {
        h.clock.advance(60);
        ASSERT_TRUE(h.store->latest());
        EXPECT_EQ(h.store->latest()->date, first.date) << "after " << minute << " min";
        EXPECT_EQ(h.store->patient()->sensor->activatedAt, activated);
    }
    EXPECT_GT(clockReads, readsAtStart) << "the store polled the demo meanwhile";
}

TEST(GlucoseStoreCommands, WakeRetriesAtMostOncePerMaximumBackoffWhileFailing)
{
    Harness h;
    h.source->answer = [] { return failure(CorlaError::network("down")); };
    h.store->start();
    h.clock.advance(40);
    // The count is read again before each wake because ordinary retries also send requests while
    // the clock advances.
    const auto before = h.source->calls.size();
    h.store->wake();
    EXPECT_EQ(h.source->calls.size(), before + 1) << "a wake during a failure run forces a fetch";
    h.clock.advance(200);
    const auto second = h.source->calls.size();
    h.store->wake();
    EXPECT_EQ(h.source->calls.size(), second) << "a second wake 200 s later only re-plans";
    // This makes 301 s since the first wake, just past the longest back-off of 300 s, so a wake
    // may force a fetch again.
    h.clock.advance(101);
    const auto third = h.source->calls.size();
    h.store->wake();
    EXPECT_EQ(h.source->calls.size(), third + 1);
}

TEST(GlucoseStoreCommands, WakeRespectsARecentSuccessAndAnEmptyBudget)
{
    PollingPolicy policy = fixedPolicy();
    // With a burst of one, the first fetch uses up the whole budget and later ones have to wait
    // for it to refill.
    policy.burst = 1;
    Harness h(false, policy);
    h.publishEveryMinute(10);
    h.store->start();
    h.clock.advance(15);
    h.store->wake();
    EXPECT_EQ(h.source->calls.size(), 1u) << "within 20 s of a success only the resume test runs";
    h.store->stop();
    h.store->start();
    h.clock.advance(5);
    // Budget: 0 tokens at the start, 0.4 at 24 s… the wake only re-plans.
    const auto before = h.source->calls.size();
    h.store->wake();
    // Less than one token is left, which shows that the budget is short at the moment when the
    // wake sends nothing.
    EXPECT_LT(h.store->budget().available(h.clock.now(), h.store->policy()), 1);
    EXPECT_EQ(h.source->calls.size(), before);
}

TEST(GlucoseStoreCommands, RemoveAllDataKeepsTheRateLimit)
{
    Harness h(true);
    h.settings->setSelectedPatientID("person-a");
    h.source->then(FeedResult(feed(t0 - 30, 5)));
    h.source->then(failure(CorlaError::rateLimited(600)));
    ASSERT_EQ(TestSupport::runTask(h.store->refresh()), RefreshOutcome::refreshed());
    // The second refresh would be too soon before 20 s have passed, and the queued rate limit
    // would never be met.
    h.clock.advance(20);
    // The record is written and read back first, so that its absence at the end can only be the
    // work of removeAllData().
    ASSERT_TRUE(h.store->persistNow());
    ASSERT_TRUE(h.persistence->load(std::string("person-a")));
    TestSupport::runTask(h.store->refresh());
    // The limit was met at t0 + 20 and lasts 600 s, so it ends at t0 + 620.
    const auto until = h.store->rateLimitedUntil();
    ASSERT_TRUE(until);
    h.store->removeAllData();
    // The limit is the service's and not the person's. Clearing it with the data would let
    // requests go out during the pause.
    EXPECT_EQ(h.store->rateLimitedUntil(), until);
    EXPECT_EQ(h.store->refreshAvailableAt(), until);
    EXPECT_EQ(h.store->patient(), std::nullopt);
    EXPECT_TRUE(h.store->history().empty());
    // After a removal there is nothing left to restore, unlike in a newly built store.
    EXPECT_FALSE(h.store->needsRestore());
    EXPECT_EQ(h.persistence->load(std::string("person-a")), std::nullopt);
    EXPECT_TRUE(h.store->phase().isConnecting());
}
