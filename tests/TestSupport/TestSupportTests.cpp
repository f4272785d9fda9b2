/*
 * Checks that virtual time moves only on request and that coroutines resume at the right instant.
 * Sleeping coroutines are parked on a VirtualClock, then released by advancing it or by a stop
 * request. The last test bounds such a sleeper in real time through runTask.
 */
#include "TestSupport/RunTask.h"
#include "TestSupport/VirtualClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TestSupport;

TEST(VirtualClock, WakesSleepersInDeadlineOrderAtTheirOwnInstant)
{
    VirtualClock clock(100.0, 10.0);
    std::vector<std::pair<int, double>> woke;
    auto sleeper = [&](int id, double at) -> QCoro::Task<void> {
        bool ok = co_await clock.sleepUntil(at);
        EXPECT_TRUE(ok);
        woke.emplace_back(id, clock.continuous());
    };
    // Tasks start eagerly, so both sleepers are queued before the clock moves.
    auto a = sleeper(1, 40.0);
    auto b = sleeper(2, 25.0);
    EXPECT_EQ(clock.sleeperCount(), 2u);
    // Continuous goes from 10 to 30, pausing at 25 to wake sleeper 2; 40 stays pending.
    clock.advance(20.0);
    ASSERT_EQ(woke.size(), 1u);
    EXPECT_EQ(woke[0], std::make_pair(2, 25.0));
    clock.advance(100.0);
    ASSERT_EQ(woke.size(), 2u);
    EXPECT_EQ(woke[1], std::make_pair(1, 40.0));
    EXPECT_DOUBLE_EQ(clock.now(), 220.0);
}

TEST(VirtualClock, SuspendMovesWallAndContinuousButNotUptime)
{
    VirtualClock clock(0.0, 5.0);
    clock.suspend(60.0);
    EXPECT_DOUBLE_EQ(clock.now(), 60.0);
    EXPECT_DOUBLE_EQ(clock.continuous(), 65.0);
    EXPECT_DOUBLE_EQ(clock.uptime(), 5.0);
}

TEST(VirtualClock, StopWakesTheSleeperEarlyWithFalse)
{
    VirtualClock clock;
    std::stop_source source;
    std::optional<bool> result;
    // A coroutine lambda must outlive its task: its captures live in the closure object.
    auto sleep = [&]() -> QCoro::Task<void> { result = co_await clock.sleepUntil(clock.continuous() + 100.0, source.get_token()); };
    auto task = sleep();
    EXPECT_FALSE(result.has_value());
    // The stop callback resumes the sleeper inside this call, so the result is set without an
    // event loop.
    source.request_stop();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST(RunTask, ReturnsTheResultOrNothingWhenTheLimitPasses)
{
    auto quick = []() -> QCoro::Task<int> { co_return 42; };
    EXPECT_EQ(runTask(quick()), 42);

    VirtualClock clock;
    auto never = [&clock]() -> QCoro::Task<int> {
        co_await clock.sleepUntil(1e12);
        co_return 1;
    };
    // The limit is real time, which never moves the virtual clock.
    EXPECT_FALSE(runTask(never(), std::chrono::milliseconds(20)).has_value());
    // Finishing it afterwards must be safe (and frees its frame).
    clock.advance(1e12);
    EXPECT_EQ(clock.sleeperCount(), 0u);
}
