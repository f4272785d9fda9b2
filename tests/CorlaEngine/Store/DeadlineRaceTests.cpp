/*
 * Checks the race between an operation, its deadline and a caller that may stop waiting, then
 * shared waiting on one Completion, then the frozen and system clocks. Nothing here waits for real
 * time in the race tests: a virtual clock moves only when advanced, and a gate decides when the
 * operation answers. Distinct numbers tell who won: 100 for the deadline, 200 for the caller, and
 * any other value for the operation.
 */
#include "CorlaEngine/Store/DeadlineRace.h"

#include "StoreTestSupport.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/VirtualClock.h"

#include <gtest/gtest.h>

using namespace CorlaEngine;

namespace {

// An operation that answers when the test sets its gate, and notes whether it was told to stop.
struct Work {
    std::shared_ptr<Completion<int>> gate = std::make_shared<Completion<int>>();
    bool stopped = false;
    bool started = false;
    std::function<QCoro::Task<int>(std::stop_token)> operation()
    {
        // The closure holds a bare pointer to this Work, which must therefore outlive the
        // operation.
        return [this](std::stop_token stop) { return run(stop); };
    }
    QCoro::Task<int> run(std::stop_token stop)
    {
        started = true;
        // Runs inside request_stop, or at once if the stop was requested earlier, so the flag can
        // be checked right after.
        std::stop_callback onStop(stop, [this] { stopped = true; });
        // The wait gets an empty token on purpose: being told to stop sets the flag but doesn't
        // end the operation. It stays suspended until the gate is set, which is why tests set the
        // gate even after the race is decided.
        auto waiting = gate->value({}, [] { return -1; });
        int value = co_await waiting;
        co_return value;
    }
};

struct Race {
    TestSupport::VirtualClock clock;
    Work work;
    std::stop_source caller;
    std::optional<int> result;

    void start(double deadline)
    {
        drive(withDeadline<int>(deadline, StoreTest::engineClock(clock).sleep, [] { return 100; },
                                [] { return 200; }, work.operation(), caller.get_token()));
    }
    // Taking the task by value keeps it alive in this coroutine's frame. QCoro tasks start running
    // when called, so start may drop the returned one.
    QCoro::Task<void> drive(QCoro::Task<int> task)
    {
        result = co_await task;
    }
};

} // namespace

TEST(DeadlineRace, TheFirstOfOperationDeadlineAndCallerWins)
{
    {
        Race race;
        race.start(60);
        race.clock.advance(10);
        race.work.gate->set(7);
        EXPECT_EQ(race.result, 7) << "the operation before the deadline";
        EXPECT_EQ(race.clock.sleeperCount(), 0u) << "the deadline's sleep was stopped";
    }
    {
        Race race;
        race.start(60);
        // 59.9 seconds is just short of the deadline, and the next 0.2 brings the clock to 60.1,
        // past it.
        race.clock.advance(59.9);
        EXPECT_EQ(race.result, std::nullopt);
        race.clock.advance(0.2);
        EXPECT_EQ(race.result, 100) << "the deadline first";
        EXPECT_TRUE(race.work.stopped) << "the operation is told to stop";
        race.work.gate->set(7);
        EXPECT_EQ(race.result, 100) << "a late value changes nothing";
    }
    {
        Race race;
        race.start(60);
        race.caller.request_stop();
        EXPECT_EQ(race.result, 200) << "the caller stopped waiting";
        EXPECT_TRUE(race.work.stopped);
        race.work.gate->set(7);
    }
    {
        Race race;
        race.caller.request_stop();
        race.start(60);
        EXPECT_EQ(race.result, 200) << "a caller stopped before the race starts at once";
        EXPECT_FALSE(race.work.started) << "and nothing is started for it";
        race.work.gate->set(7);
    }
    for (double deadline : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        Race race;
        // Set before the start, so the operation finishes without suspending.
        race.work.gate->set(3);
        race.start(deadline);
        EXPECT_EQ(race.result, 3) << "an operation that is done at once wins even against deadline " << deadline;
    }
    for (double deadline : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        // The gate stays closed and the clock never moves, so only the deadline can settle this
        // race. NaN compares false with everything and must still count as already expired.
        Race race;
        race.start(deadline);
        EXPECT_EQ(race.result, 100) << "deadline " << deadline << " waits nothing";
        race.work.gate->set(3);
    }
}

TEST(DeadlineRace, AWaiterThatStopsLeavesTheWorkToTheOthers)
{
    auto work = std::make_shared<Completion<int>>();
    std::stop_source first;
    std::optional<int> a;
    std::optional<int> b;
    // The lambda is kept in a named variable because its coroutine reaches the captures through
    // the closure object, which must outlive it.
    auto waitA = [&]() -> QCoro::Task<void> {
        auto w = valueOf<int>(work, [] { return -1; }, first.get_token());
        a = co_await w;
    };
    auto waitB = [&]() -> QCoro::Task<void> {
        auto w = valueOf<int>(work, [] { return -1; }, {});
        b = co_await w;
    };
    auto ta = waitA();
    auto tb = waitB();
    // Only the first waiter gives up and takes its fallback of -1. The second holds an empty token
    // and still receives the 9 set later.
    first.request_stop();
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, std::nullopt);
    work->set(9);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(work->result(), 9);
}

TEST(EngineClock, FrozenClockStandsStillAndHasNoUptime)
{
    const EngineClock frozen = EngineClock::frozen(1234);
    EXPECT_EQ(frozen.now(), 1234);
    EXPECT_FALSE(frozen.uptime);
    // The sleep reports completion, yet the frozen time doesn't advance.
    const auto done = TestSupport::runTask(frozen.sleep(0.01, {}));
    EXPECT_EQ(done, true);
    EXPECT_EQ(frozen.now(), 1234);
    const EngineClock system = EngineClock::system();
    ASSERT_TRUE(system.uptime);
    // NaN and negative lengths must finish normally and return true, as a completed sleep does.
    EXPECT_EQ(TestSupport::runTask(system.sleep(std::numeric_limits<double>::quiet_NaN(), {})), true);
    EXPECT_EQ(TestSupport::runTask(system.sleep(-3, {})), true);
}
