// The store's poll loop on a virtual clock: when it fetches, how it backs off, and what it
// does when the machine sleeps, the source hangs or the clocks misbehave.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace StoreTest;

namespace {

// Moves the error into the unexpected side of a FeedResult, so a scripted source can answer with a
// failure in place of a feed.
FeedResult loopFailure(CorlaError error)
{
    return FeedResult(std::unexpected(std::move(error)));
}

} // namespace

TEST(GlucoseStoreLoop, StartFetchesAtOnceThenAimsJustAfterEachPublication)
{
    Harness h;
    h.publishEveryMinute(10);
    h.store->start();
    // The scripted source answers at once, so the first fetch has already ended when `start`
    // returns and the phase can be checked without moving the clock.
    EXPECT_EQ(h.source->fetchCount(), 1);
    EXPECT_TRUE(h.store->phase().isLive());
    EXPECT_TRUE(h.store->hasPollLoop());
    ASSERT_TRUE(h.store->nextFetchDate());

    // Two hours of readings published 10 s after their timestamps.
    const int before = h.source->fetchCount();
    std::vector<double> delays;
    // Seeded with the reading `start` brought, so the loop below counts just the readings that
    // arrive after it.
    double lastNewest = h.store->latest()->date;
    // 7200 steps of one second cover 120 publications. The check below asks for 119, which leaves
    // room for one reading at the edge of the window.
    for (int second = 0; second < 7200; ++second) {
        h.clock.advance(1);
        if (h.store->latest()->date != lastNewest) {
            lastNewest = h.store->latest()->date;
            // A reading stamped T can be had from T + 10 on, so this is the time the store took to
            // show it after publication, not its age.
            delays.push_back(*h.store->latestFirstSeen() - (lastNewest + 10));
        }
    }
    const int fetches = h.source->fetchCount() - before;
    EXPECT_GE(delays.size(), 119u) << "every reading is shown";
    // With 119 readings the limit is 154 requests (154.7 cut to a whole number): about one extra
    // probe for every three readings.
    EXPECT_LE(fetches, static_cast<int>(1.3 * static_cast<double>(delays.size()))) << "requests per reading";
    double sum = 0;
    for (double d : delays) {
        // A negative delay would mean a reading was shown before the service had published it.
        EXPECT_GE(d, 0);
        sum += d;
    }
    EXPECT_LT(sum / static_cast<double>(delays.size()), 15) << "readings shown soon after publication";
}

TEST(GlucoseStoreLoop, FetchIsStartedWhenDueWithinOneSecond)
{
    // One value on each side of the one-second tolerance: a pass 1.2 s early must keep waiting, a
    // pass 0.8 s early must fetch.
    for (double early : {1.2, 0.8}) {
        Harness h;
        h.publishEveryMinute(10);
        h.store->start();
        const int fetches = h.source->fetchCount();
        const double due = *h.store->nextFetchDate();
        // The fetch must lie well ahead, otherwise the advance below could not stop `early`
        // seconds short of it.
        ASSERT_GT(due - h.clock.now(), 25);
        h.clock.advance(due - h.clock.now() - early);
        // A wake runs a pass of the loop now.
        h.store->wake();
        EXPECT_EQ(h.source->fetchCount(), early < 1 ? fetches + 1 : fetches) << early << " s before it is due";
        if (early > 1) {
            // A pass that comes too early must plan the same moment again; a shifted plan would
            // let repeated wakes put the fetch off.
            EXPECT_EQ(h.store->plannedWake(), due);
        }
    }
}

TEST(GlucoseStoreLoop, WithoutADataSourceTheLoopPlansNothingAndEnds)
{
    Harness h;
    h.store->setDataSource(nullptr);
    h.store->start();
    EXPECT_FALSE(h.store->hasPollLoop());
    EXPECT_EQ(h.store->nextFetchDate(), std::nullopt);
    EXPECT_EQ(h.clock.sleeperCount(), 0u) << "no sleeper, no spin";
}

TEST(GlucoseStoreLoop, BacksOffAfterFailuresAndStartsOverAfterASleep)
{
    Harness h;
    h.source->answer = [] { return loopFailure(CorlaError::network("down")); };
    h.store->start();
    EXPECT_EQ(h.store->consecutiveFailures(), 1);
    std::vector<double> gaps;
    double last = h.source->calls.back().at;
    for (int i = 0; i < 7; ++i) {
        // Advances exactly to the planned fetch, so each gap is the back-off itself with no
        // rounding from the step size.
        h.clock.advance(*h.store->nextFetchDate() - h.clock.now());
        gaps.push_back(h.source->calls.back().at - last);
        last = h.source->calls.back().at;
    }
    // The wait doubles from 15 s. After 240 s the next step would be 480 s, which the cap holds at
    // 300 s from then on.
    EXPECT_EQ(gaps, (std::vector<double>{15, 30, 60, 120, 240, 300, 300}));
    EXPECT_EQ(h.store->consecutiveFailures(), 8);

    // A ten-minute suspend: the loop wakes, sees the sleep and starts the back-off over.
    h.clock.suspend(600);
    EXPECT_TRUE(h.store->resumedAt());
    // One, not nine: the count was cleared on waking, and the attempt made at once then failed
    // again.
    EXPECT_EQ(h.store->consecutiveFailures(), 1);
    EXPECT_EQ(h.source->calls.back().at, h.clock.now());
    EXPECT_EQ(h.store->nextFetchDate(), h.clock.now() + 15);
}

TEST(GlucoseStoreLoop, ErrorsThatNeedTheUserWaitOrStop)
{
    {
        Harness h;
        h.source->answer = [] { return loopFailure(CorlaError::termsAcceptanceRequired()); };
        h.store->start();
        const double attempt = h.clock.now();
        // A fixed wait of 900 s, in place of the 15 s a first network failure gets: asking again
        // soon can't help until the user has accepted the terms.
        EXPECT_EQ(h.store->nextFetchDate(), attempt + 900);
        h.clock.advance(899);
        EXPECT_EQ(h.source->fetchCount(), 1);
        h.clock.advance(1);
        EXPECT_EQ(h.source->fetchCount(), 2);
    }
    {
        Harness h;
        h.source->answer = [] { return loopFailure(CorlaError::invalidCredentials()); };
        h.store->start();
        EXPECT_EQ(h.store->nextFetchDate(), std::nullopt);
        // A whole day passes with just the request `start` made, since no later attempt is planned
        // for rejected credentials.
        h.clock.advance(86'400);
        EXPECT_EQ(h.source->fetchCount(), 1);
    }
}

TEST(GlucoseStoreLoop, RetryAfterIsCleanedOnceAndHonouredEverywhere)
{
    // `retryAfter` is what the error carries. `pause` is how long requests are barred and
    // `nextFetch` when the loop tries again, both in seconds after the failure.
    struct Case {
        std::optional<double> retryAfter;
        double pause;
        double nextFetch;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A missing value and NaN both fall back to 300 s, and 1e15 is cut to one day. A negative
    // value bars nothing, yet the loop still waits the 15 s of a first failure; it is the one row
    // where the two times differ.
    const std::vector<Case> cases{
        {120, 120, 120}, {7200, 7200, 7200}, {std::nullopt, 300, 300}, {nan, 300, 300}, {1e15, 86'400, 86'400},
        {-40, 0, 15}};
    for (const auto& c : cases) {
        Harness h;
        h.source->then(loopFailure(CorlaError::rateLimited(c.retryAfter)));
        h.source->answer = [&h] { return FeedResult(feed(h.clock.now() - 20)); };
        h.store->start();
        const double failedAt = h.clock.now();
        ASSERT_TRUE(h.store->lastError());
        const auto* limit = h.store->lastError()->as<CorlaError::RateLimited>();
        ASSERT_NE(limit, nullptr);
        // NaN compares unequal even to itself, so one left in the stored error would break
        // comparisons of `lastError` as well as date arithmetic.
        EXPECT_TRUE(!limit->retryAfter || std::isfinite(*limit->retryAfter)) << "the stored error is clean";
        EXPECT_EQ(h.store->rateLimitedUntil(), failedAt + c.pause);
        EXPECT_EQ(h.store->nextFetchDate(), failedAt + c.nextFetch);
        if (c.pause > 0) {
            // Nothing is sent inside the pause, whatever is asked.
            h.store->wake();
            // A refresh asked for by hand is refused too, and its outcome names the same end of
            // the pause that the loop keeps to.
            EXPECT_EQ(TestSupport::runTask(h.store->refresh()), RefreshOutcome::rateLimited(failedAt + c.pause));
            // Half a second before the end lies inside the one-second tolerance that lets an
            // ordinary poll start early. The wake that follows shows that a rate limit gets no
            // such tolerance.
            h.clock.advance(c.pause - 0.5);
            h.store->wake();
            EXPECT_EQ(h.source->calls.size(), 1u) << "a call " << h.source->calls.back().at - failedAt << " s in";
        } else {
            h.clock.advance(c.nextFetch - 0.5);
        }
        // Both branches stand 0.5 s before the planned fetch here, because `pause` equals
        // `nextFetch` whenever it is above zero.
        h.clock.advance(0.5);
        EXPECT_EQ(h.source->calls.size(), 2u);
        EXPECT_TRUE(h.store->phase().isLive());
    }
}

TEST(GlucoseStoreLoop, EmptyBudgetPushesAHealthyPollByWholeReadingIntervals)
{
    PollingPolicy policy = fixedPolicy();
    // With room for a single token, the fetch made by `start` empties the budget.
    policy.burst = 1;
    Harness h(false, policy);
    h.publishEveryMinute(10);
    h.store->start();
    // The probe 30 s ahead finds half a token; the wait of 30 s for the rest is rounded up to
    // a whole reading interval.
    EXPECT_EQ(h.store->budget().tokens, 0.0);
    // 30 s to the probe plus the 30 s wait rounded up to a full 60 s gives 90 s. Without the
    // rounding it would be t0 + 60.
    EXPECT_EQ(h.store->nextFetchDate(), t0 + 90);
}

TEST(GlucoseStoreLoop, AFeedForAnotherPersonDiscardsTheOldPersonFirst)
{
    Harness h;
    h.source->then(FeedResult(feed(t0 - 30, 5, person("a"))));
    h.source->answer = [&h] { return FeedResult(feed(h.clock.now() - 30, 2, person("b", "Bea"))); };
    h.store->start();
    // Set while the first person is followed. Carried over, it would silence the second person's
    // high alerts.
    h.store->snooze(GlucoseAlertKind::high, 3600);
    EXPECT_EQ(h.store->history().size(), 5u);
    h.clock.advance(*h.store->nextFetchDate() - h.clock.now());
    ASSERT_TRUE(h.store->patient());
    EXPECT_EQ(h.store->patient()->id, "b");
    EXPECT_EQ(h.store->history().size(), 2u) << "nothing of the first person is kept";
    EXPECT_TRUE(h.store->alertState().snoozedUntil.empty());
}

TEST(GlucoseStoreLoop, AHungSourceTimesOutAndTheNextAttemptBacksOff)
{
    Harness h;
    h.source->hangNext();
    h.store->start();
    EXPECT_TRUE(h.store->isRefreshing());
    h.clock.advance(59.9);
    EXPECT_TRUE(h.store->isRefreshing());
    // Completes the 60 s limit; a tenth of a second earlier the fetch was still running.
    h.clock.advance(0.1);
    EXPECT_FALSE(h.store->isRefreshing());
    EXPECT_EQ(h.source->stopsSeen, 1) << "the source was told to stop";
    EXPECT_EQ(h.store->lastError(), CorlaError::network(GlucoseStore::timeoutDescription));
    EXPECT_EQ(h.store->consecutiveFailures(), 1);
    // A time-out backs off like any first network failure, and the 15 s run from the moment it
    // ended, not from when the request was sent.
    EXPECT_EQ(h.store->nextFetchDate(), h.clock.now() + 15);
}

TEST(GlucoseStoreLoop, StopDuringAFetchDropsItsResult)
{
    Harness h;
    h.source->hangNext();
    h.store->start();
    const auto generation = h.store->generation();
    h.store->stop();
    EXPECT_FALSE(h.store->isRefreshing());
    EXPECT_GT(h.store->generation(), generation);
    EXPECT_FALSE(h.store->hasPollLoop());
    EXPECT_EQ(h.store->latest(), std::nullopt);
    // Neither the loop nor the abandoned fetch may leave a sleeper behind that could wake a
    // stopped store.
    EXPECT_EQ(h.clock.sleeperCount(), 0u);
    EXPECT_TRUE(h.store->phase().isConnecting());
}

TEST(GlucoseStoreLoop, ALateAnswerOfAReplacedSourceIsDropped)
{
    Harness h;
    h.source->hangNext();
    h.store->start();
    auto replacement = std::make_shared<ScriptedSource>();
    // The new source hangs as well, so any person seen after the old source's answer could have
    // come from that answer alone.
    replacement->hangNext();
    h.store->setDataSource(replacement);
    EXPECT_EQ(h.source->stopsSeen, 1) << "the old source was told to stop";
    // The old source answers after the switch: its feed must not land.
    h.source->release(FeedResult(feed(t0 - 10, 1, person("old"))));
    EXPECT_EQ(h.store->patient(), std::nullopt);
    // The current source's answer is still accepted, which shows that the drop above concerns the
    // old source and not every pending fetch.
    replacement->release(FeedResult(feed(t0 - 10)));
    EXPECT_TRUE(h.store->phase().isLive());
}

TEST(GlucoseStoreLoop, NoBusyLoopWhenTheAlertEngineAsksForThePast)
{
    Harness h;
    // A reading that keeps the signal-loss rule pending, and a failing connection.
    h.source->then(FeedResult(feed(t0 - 1500)));
    h.source->answer = [] { return loopFailure(CorlaError::network("down")); };
    h.store->start();
    // Whatever the engine asks, every planned wake lies in the future.
    for (int i = 0; i < 2000; ++i) {
        const auto wake = h.store->plannedWake();
        if (wake) {
            // Strictly later: a wake planned for this very moment would run the loop again without
            // time passing.
            ASSERT_GT(*wake, h.clock.now());
        }
        // Steps to the next sleeper on the continuous clock. The lower bound keeps time moving
        // even if a wake is due now, the upper one keeps a step finite when the next wake is far
        // off.
        h.clock.advance(std::clamp(h.clock.nextWake() - h.clock.continuous(), 0.5, 3600.0));
    }
    // 2000 passes over 100,000 s average more than 50 s each; a loop spinning at the 0.5 s minimum
    // would get no further than 1000 s.
    EXPECT_GT(h.clock.now() - t0, 100'000) << "the loop slept between its passes";
}

TEST(GlucoseStoreLoop, SleepIsNoticedByUptimeOrByALateWake)
{
    {
        // Without an uptime clock, a sleep can be told just by how late the loop wakes against its
        // plan.
        Harness h(false, fixedPolicy(), /*withUptime=*/false);
        h.source->answer = [] { return loopFailure(CorlaError::network("down")); };
        h.store->start();
        // Planned 15 s ahead; the loop wakes 90 s late: no sleep.
        h.clock.suspend(90 + 15);
        EXPECT_FALSE(h.store->resumedAt());
        // Lateness counts from the planned wake, so the wait still left is added to the 180 s.
        h.clock.suspend(180 + *h.store->nextFetchDate() - h.clock.now());
        EXPECT_TRUE(h.store->resumedAt()) << "180 s late counts as a sleep";
    }
    {
        Harness h;
        h.source->answer = [] { return loopFailure(CorlaError::network("down")); };
        h.store->start();
        h.clock.advance(5);
        // Moves the wall clock ahead while uptime stands still, the same trace a short suspend
        // leaves. A correction this small must not pass for a sleep.
        h.clock.setWall(h.clock.now() + 100);
        h.store->wake();
        EXPECT_FALSE(h.store->resumedAt()) << "100 s ahead of uptime is no sleep";
        h.clock.suspend(200);
        h.store->wake();
        EXPECT_TRUE(h.store->resumedAt());
    }
}

TEST(GlucoseStoreLoop, WallClockSetBackAnHourKeepsPollingEveryMinute)
{
    for (double jump : {-3600.0, 3600.0}) {
        Harness h;
        h.publishEveryMinute(10);
        h.store->start();
        h.clock.advance(600);
        const auto calls = h.source->calls.size();
        h.clock.setWall(h.clock.now() + jump);
        // The service's clock is the real one: after the jump it is an hour off ours.
        const double serviceShift = -jump;
        h.source->answer = [&h, serviceShift] {
            // Undoes the jump: after a step back of 3600 s our clock reads an hour early, and
            // adding 3600 gives the service's time again.
            const double serviceNow = h.clock.now() + serviceShift;
            // The newest minute published at least 10 s ago. At service time t0 + 600 the quotient
            // is 1190 / 60, floored to 19, which gives t0 + 540; the reading of t0 + 600 appears
            // 10 s later.
            const double newest = t0 - 600 + 60 * std::floor((serviceNow - 10 - (t0 - 600)) / 60);
            return FeedResult(feed(newest, 12, person(), serviceShift));
        };
        h.clock.advance(600);
        const auto sent = h.source->calls.size() - calls;
        // Ten minutes at one reading a minute need about 10 requests. A loop that waited out the
        // hour would fall below 8, one that kept finding itself overdue would pass 16.
        EXPECT_GE(sent, 8u) << "jump " << jump;
        EXPECT_LE(sent, 16u) << "jump " << jump;
        EXPECT_TRUE(h.store->phase().isLive());
    }
}

TEST(GlucoseStoreLoop, ClockOffsetJumpsAreLearnedOnlyWhenTheyMatter)
{
    struct Case {
        double offset;
        bool installed;
    };
    // From a known offset of 0, a change of 3 s is too small to matter, 5 s is taken over, and
    // 100,000 s is too large to be believed.
    for (const auto& c : std::vector<Case>{{3, false}, {5, true}, {100'000, false}}) {
        Harness h;
        h.source->then(FeedResult(feed(t0 - 20, 3, person(), 0.0)));
        // Shifts the reading's date and the reported offset together, as a service whose clock
        // really differs would.
        h.source->answer = [&h, c] { return FeedResult(feed(h.clock.now() - 20 + c.offset, 3, person(), c.offset)); };
        h.store->start();
        EXPECT_EQ(h.store->serverClockOffset(), 0.0);
        h.clock.advance(*h.store->nextFetchDate() - h.clock.now());
        EXPECT_EQ(h.store->serverClockOffset(), c.installed ? c.offset : 0.0) << c.offset;
        if (c.installed) {
            // Ages measured under the old offset would be wrong by the jump, so at most the one
            // that came with this feed may remain.
            EXPECT_TRUE(h.store->arrivalAges().size() <= 1u) << "arrival learning starts again";
        }
        EXPECT_TRUE(h.store->phase().isLive());
    }
}

TEST(GlucoseStoreLoop, ASuspendDuringAFetchEndsItAsATimeOutAndStartsTheBackOffOver)
{
    Harness h;
    h.source->answer = [] { return loopFailure(CorlaError::network("down")); };
    h.store->start();
    // The waits of 15 s and 30 s bring the second and third failure, so the back-off has visibly
    // grown before the suspend.
    h.clock.advance(h.store->policy().backoff(1));
    h.clock.advance(h.store->policy().backoff(2));
    ASSERT_EQ(h.store->consecutiveFailures(), 3);
    h.source->hangNext();
    h.clock.advance(*h.store->nextFetchDate() - h.clock.now());
    ASSERT_TRUE(h.store->isRefreshing());
    h.clock.suspend(600);
    EXPECT_FALSE(h.store->isRefreshing());
    EXPECT_EQ(h.store->lastError(), CorlaError::network(GlucoseStore::timeoutDescription));
    EXPECT_TRUE(h.store->resumedAt()) << "the sleep was noticed when the fetch ended";
    // Without the restart this would be the fourth failure in a row, with a wait of 120 s instead
    // of 15 s.
    EXPECT_EQ(h.store->consecutiveFailures(), 1);
    EXPECT_EQ(h.store->nextFetchDate(), h.clock.now() + 15);
}

TEST(GlucoseStoreLoop, ReplayedFailureRunLeavesWhatARealRunWould)
{
    Harness h;
    h.store->replayFailures(CorlaError::network("x"), t0, t0 + 100);
    // Attempts at 0, 15, 45 s; the next would be at 105 s.
    EXPECT_EQ(h.store->consecutiveFailures(), 3);
    EXPECT_EQ(h.store->failingSince(), t0);
    EXPECT_EQ(h.store->nextFetchDate(), t0 + 105);
    // The last replayed attempt was at 45 s, and a refresh by hand is open again 10 s after it.
    EXPECT_EQ(h.store->refreshAvailableAt(), t0 + 55);

    Harness attention;
    attention.store->replayFailures(CorlaError::invalidCredentials(), t0, t0 + 100);
    EXPECT_EQ(attention.store->nextFetchDate(), std::nullopt);

    Harness staged;
    staged.store->stage(person(), std::vector<GlucoseReading>{reading(t0 - 120), reading(t0 - 60)}, t0, 400.0);
    // The newest staged reading is dated t0 - 60 and arrives 400 s after its date, so it counts as
    // first seen at t0 + 340.
    EXPECT_EQ(staged.store->latestFirstSeen(), t0 - 60 + 400);
    // Ten ages although two readings were staged: the learned delay is filled in directly, so the
    // allowance and the reading delay below are 400 s at once.
    EXPECT_EQ(staged.store->arrivalAges().size(), 10u);
    EXPECT_EQ(staged.store->arrivalAllowance(), 400);
    EXPECT_EQ(staged.store->readingDelay(), 400);
}
