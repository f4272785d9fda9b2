// The dashboard's manual refresh: what it does with a refusal as too soon (a short
// acknowledgement, or exactly one queued retry at the store's date), and how it words whether
// refreshing is possible.
#include "../DashboardTestSupport.h"
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "FeatureDashboard/Model/DashboardRefresh.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace StoreTest;
using FeatureDashboard::DashboardRefresh;
using FeatureDashboard::PendingRefresh;
using FeatureDashboard::RefreshAvailability;

namespace {

using TestSupport::english;
using TestSupport::utc;

// Drives DashboardRefresh against a scripted source and a clock the test moves by hand.
// RefreshHarness runs one fetch while it is built, so each test starts with one call made and a
// press that comes too soon unless the clock moves first. A test then presses refresh(), lets
// events run, advances the clock and reads pendingRefresh(), availability() and the number of
// calls. The last table skips all of this and calls refreshAvailability() with plain values.
FeedResult success() { return FeedResult(feed(t0 - 30)); }
FeedResult networkFailure() { return FeedResult(std::unexpected(CorlaError::network("offline"))); }

// A store whose last fetch has just happened (succeeded or failed), and a refresh over the
// test's clock.
struct RefreshHarness : Harness {
    std::unique_ptr<DashboardRefresh> refresh;
    explicit RefreshHarness(bool failing)
    {
        // Set before the first fetch, which already uses it. It stays in place, so a queued retry
        // after a failure fails too.
        source->answer = failing ? networkFailure : success;
        TestSupport::runTask(store->refresh());
        // Takes its sleep from the test's clock, so an acknowledgement or a queued retry ends only
        // when advance() moves that clock.
        refresh = std::make_unique<DashboardRefresh>(*store, engineClock(clock).sleep);
    }
    void advance(double seconds)
    {
        clock.advance(seconds);
        // Work that has come due runs in the event loop; without this the expectations would see
        // the state from before the move.
        TestSupport::processEvents();
    }
    int calls() const { return static_cast<int>(source->calls.size()); }
};

} // namespace

TEST(DashboardRefresh, TooSoonWithoutAnErrorIsAcknowledgedForAMoment)
{
    RefreshHarness h(false);
    ASSERT_EQ(h.calls(), 1);
    h.refresh->refresh();
    TestSupport::processEvents();
    EXPECT_EQ(h.refresh->pendingRefresh(), PendingRefresh::acknowledging());
    // Busy although nothing is being fetched: the acknowledgement alone sets it.
    EXPECT_TRUE(h.refresh->availability(h.clock.now(), english, utc).isBusy);
    h.advance(0.5);
    EXPECT_TRUE(h.refresh->pendingRefresh());
    // Together the two steps bound the acknowledgement: still there after 0.5 s, gone after 0.6 s.
    h.advance(0.1);
    EXPECT_EQ(h.refresh->pendingRefresh(), std::nullopt);
    EXPECT_FALSE(h.refresh->availability(h.clock.now(), english, utc).isBusy);
    EXPECT_EQ(h.calls(), 1) << "a refusal makes no request";
}

TEST(DashboardRefresh, TooSoonWithAnErrorQueuesExactlyOneRetryAtTheStoresDate)
{
    RefreshHarness h(true);
    const Date until = *h.store->refreshAvailableAt();
    // A date already reached would let the press through at once, and nothing would be queued.
    ASSERT_GT(until, h.clock.now());
    h.refresh->refresh();
    TestSupport::processEvents();
    EXPECT_EQ(h.refresh->pendingRefresh(), PendingRefresh::queued(until));
    EXPECT_EQ(h.refresh->availability(h.clock.now(), english, utc).queuedUntil, until);

    // A second press while queued replaces the queue: still one retry, at the same date.
    h.refresh->refresh();
    TestSupport::processEvents();
    EXPECT_EQ(h.refresh->pendingRefresh(), PendingRefresh::queued(until));

    // Stops half a second short of the date. The call count must still be 1 here and become 2 with
    // the next half second, which rules out an early retry.
    h.advance(until - h.clock.now() - 0.5);
    EXPECT_EQ(h.calls(), 1);
    h.advance(0.5);
    EXPECT_EQ(h.calls(), 2) << "the queued retry runs at the store's date";
    EXPECT_EQ(h.refresh->pendingRefresh(), std::nullopt);
    // The source still fails, so a retry that queued another would show up as a third call within
    // these ten minutes.
    h.advance(600);
    EXPECT_EQ(h.calls(), 2) << "the retry's own failure queues nothing more";
}

TEST(DashboardRefresh, AnErrorThatClearsDropsTheQueuedRetry)
{
    RefreshHarness h(true);
    h.refresh->refresh();
    TestSupport::processEvents();
    ASSERT_TRUE(h.refresh->pendingRefresh() && h.refresh->pendingRefresh()->isQueued());
    h.store->applyFeed(feed(t0 - 10)); // the store's own poll succeeded
    // No events are processed and the clock has not moved since the feed, so the queue must be
    // dropped as part of applying it.
    EXPECT_EQ(h.refresh->pendingRefresh(), std::nullopt);
    // Goes well beyond the wait to show that the sleeping retry is cancelled and not merely hidden
    // from pendingRefresh().
    h.advance(600);
    EXPECT_EQ(h.calls(), 1);
}

TEST(DashboardRefresh, OtherOutcomesLeaveNothingPending)
{
    RefreshHarness h(false);
    // After a success, 30 s is long enough for the store to accept the press, so this one fetches
    // and is not acknowledged as too soon.
    h.advance(30);
    h.refresh->refresh();
    TestSupport::processEvents();
    EXPECT_EQ(h.calls(), 2);
    EXPECT_EQ(h.refresh->pendingRefresh(), std::nullopt);
}

TEST(DashboardRefresh, AvailabilityRows)
{
    using CorlaEngine::ConnectionPhase;
    const Date now = t0;
    const Date limit = t0 + 600;
    const QString limitTime = corla::GlucoseText::time(limit, english, utc);
    struct Case {
        const char* name;
        bool refreshing;
        std::optional<PendingRefresh> pending;
        ConnectionPhase phase;
        std::optional<Date> rateLimitedUntil;
        RefreshAvailability expected;
    };
    const QString ready = QStringLiteral("Check LibreLinkUp for a new reading now (Ctrl+R)");
    // Each expectation starts with the busy flag, which is set by a running fetch or by anything
    // pending. The third value is the queued date, given only for a queued retry. The last row
    // puts the limit exactly at now, which counts as over, so the ordinary text returns. A limit
    // 600 s ahead clears the second flag and names the time.
    const std::vector<Case> cases{
        {"idle", false, std::nullopt, ConnectionPhase::live(), std::nullopt, {false, true, std::nullopt, ready}},
        {"store fetching", true, std::nullopt, ConnectionPhase::live(), std::nullopt, {true, true, std::nullopt, ready}},
        {"acknowledging", false, PendingRefresh::acknowledging(), ConnectionPhase::live(), std::nullopt,
         {true, true, std::nullopt, ready}},
        {"queued", false, PendingRefresh::queued(t0 + 40), ConnectionPhase::failed(CorlaError::network("x")),
         std::nullopt,
         {true, true, t0 + 40, "Quarnel Brenlowe tries again at " + corla::GlucoseText::time(t0 + 40, english, utc)}},
        {"signed out beats a rate limit", false, std::nullopt, ConnectionPhase::signedOut(), limit,
         {false, false, std::nullopt, QStringLiteral("Sign in to LibreLinkUp to get readings")}},
        {"rate limited", false, std::nullopt, ConnectionPhase::connecting(), limit,
         {false, false, std::nullopt, "LibreLinkUp asked Quarnel Brenlowe to wait. It tries again at " + limitTime + "."}},
        {"a rate limit that has ended", false, std::nullopt, ConnectionPhase::live(), now,
         {false, true, std::nullopt, ready}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FeatureDashboard::refreshAvailability(c.refreshing, c.pending, c.phase, c.rateLimitedUntil, now,
                                                        english, utc),
                  c.expected)
            << c.name;
    }
}
