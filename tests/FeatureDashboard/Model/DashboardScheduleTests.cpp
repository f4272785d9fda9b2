// When the dashboard redraws without new data: a quarter second after whole minutes counted
// from its anchors and after the store's next display changes.
#include "../DashboardTestSupport.h"
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "FeatureDashboard/Model/DashboardRedrawTimer.h"
#include "FeatureDashboard/Model/DashboardSchedule.h"

#include <gtest/gtest.h>

using namespace StoreTest;
using FeatureDashboard::DashboardSchedule;

namespace {

// 10:00:00 of some day, as seconds; the tests count from it.
constexpr Date ten = t0;
constexpr Date at(int minute, double second) { return ten + minute * 60 + second; }

std::vector<Date> firstEntries(const DashboardSchedule& schedule, Date from, int count)
{
    auto entries = schedule.entries(from);
    std::vector<Date> dates;
    for (int i = 0; i < count; ++i) {
        dates.push_back(entries.next());
    }
    return dates;
}

} // namespace

TEST(DashboardSchedule, Examples)
{
    struct Case {
        const char* name;
        DashboardSchedule schedule;
        Date from;
        std::vector<Date> expected;
    };
    const std::vector<Case> cases{
        {"nothing to wait for: every minute from the start", {}, at(0, 7), {at(0, 7), at(1, 7), at(2, 7)}},
        {"a reading at 10:00:30", {{at(0, 30)}, {}}, at(0, 40), {at(0, 40), at(1, 30.25), at(2, 30.25)}},
        {"a display change between two ticks", {{at(0, 30)}, {at(4, 0)}}, at(3, 30.25),
         {at(3, 30.25), at(4, 0.25), at(4, 30.25)}},
        {"a tick and a deadline at one instant give one entry", {{at(0, 30)}, {at(2, 30)}}, at(2, 0),
         {at(2, 0), at(2, 30.25), at(3, 30.25)}},
        {"a pause ending at 10:42:00 ticks on its minutes before it", {{at(42, 0)}, {}}, at(30, 10),
         {at(30, 10), at(31, 0.25), at(32, 0.25)}},
        {"and after it", {{at(42, 0)}, {}}, at(42, 0.25), {at(42, 0.25), at(43, 0.25)}},
        {"deadlines in any order, the passed ones skipped", {{}, {at(9, 0), at(1, 0), at(5, 0)}}, at(2, 0),
         {at(2, 0), at(5, 0.25), at(9, 0.25), at(10, 0.25)}},
        {"the earliest of several anchors", {{at(0, 30), at(0, 10)}, {}}, at(0, 40),
         {at(0, 40), at(1, 10.25), at(1, 30.25), at(2, 10.25)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstEntries(c.schedule, c.from, static_cast<int>(c.expected.size())), c.expected) << c.name;
    }
    EXPECT_EQ((DashboardSchedule{{at(0, 30)}, {}}.nextRedraw(at(1, 30.25))), at(2, 30.25));
}

TEST(DashboardSchedule, BuiltFromTheStore)
{
    Harness h;
    h.store->learnClockOffset(90);
    h.store->applyFeed(feed(t0 + 70, 1, person(), 90)); // measured 20 s ago on the local clock
    h.store->recordFailure(CorlaError::rateLimited(600));
    const DashboardSchedule schedule = DashboardSchedule::make(*h.store);
    EXPECT_EQ(schedule.minuteAnchors, (std::vector<Date>{t0 - 20, t0, *h.store->rateLimitedUntil()}));

    std::vector<Date> changes;
    Date cursor = t0;
    while (changes.size() < DashboardSchedule::maximumDeadlines) {
        const auto next = h.store->nextDisplayChange(cursor);
        if (!next) {
            break;
        }
        changes.push_back(cursor = *next);
    }
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(schedule.deadlines, changes);
}

TEST(DashboardRedrawTimer, PlansTheNextRedrawAndReplansOnNewData)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 20));
    FeatureDashboard::DashboardRedrawTimer timer(*h.store);
    // Anchored at the fetch (t0) and the reading (t0 - 20): the fetch's own minute 0 first.
    EXPECT_EQ(timer.armedAt(), t0 + 0.25);
    h.clock.advance(5);
    timer.replan(); // as after the redraw
    EXPECT_EQ(timer.armedAt(), t0 + 40.25);
    h.clock.advance(40);
    h.store->applyFeed(feed(t0 + 40)); // a new reading at t0 + 45 re-plans by itself
    TestSupport::processEvents();
    EXPECT_EQ(timer.armedAt(), t0 + 45.25);
}
