/*
 * Checks the suspend-aware clock and the awaitable sleep built on it. The sleep yields true when
 * its instant has come and false when its stop token ended it first. Most tests hand a coroutine
 * to `runTask` with a time limit, so a sleep that never wakes shows as an empty result rather than
 * a hang. The stop tests cover a request from the event loop, from the sleeper's own thread with
 * no event loop turn, and from a second thread.
 */
#include "Platform/ContinuousClock.h"

#include "TestSupport/RunTask.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(ContinuousClock, ClocksAreMonotonicAndBoottimeIncludesUptime)
{
    // The reads alternate, so each clock is compared with its own earlier value, and `c2` is known
    // to be taken after `u1`. The millisecond of slack below covers small differences between two
    // separately read clocks.
    const double c1 = Platform::continuousNow();
    const double u1 = Platform::uptimeNow();
    const double c2 = Platform::continuousNow();
    const double u2 = Platform::uptimeNow();
    EXPECT_LE(c1, c2);
    EXPECT_LE(u1, u2);
    // The continuous clock counts everything the uptime clock counts, and suspends too.
    EXPECT_GE(c2 + 1e-3, u1);
}

TEST(ContinuousClock, ReturnsAtOnceForPastOrMeaninglessInstantsAndEarlyStops)
{
    struct Case {
        const char* name;
        double instant;
        bool stopFirst;
        bool expected;
    };
    const double now = Platform::continuousNow();
    // NaN compares false with every number, so a plain "is it still ahead" test decides whether it
    // returns or waits forever; here it must return as if the instant had come. In the last two
    // cases the stop came before the sleep began, and it wins over an instant still ahead.
    const Case cases[] = {
        {"past", now - 10, false, true},
        {"now", now, false, true},
        {"nan", std::nan(""), false, true},
        {"already stopped, far future", now + 3600, true, false},
        {"already stopped, infinite", std::numeric_limits<double>::infinity(), true, false},
    };
    for (const auto& c : cases) {
        std::stop_source source;
        if (c.stopFirst) {
            source.request_stop();
        }
        // The 2 s limit is far below the 3600 s of the stopped case, so a sleep that missed the
        // earlier stop leaves `result` empty and fails by name.
        auto result = TestSupport::runTask(Platform::sleepUntilContinuous(c.instant, source.get_token()), 2s);
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(*result, c.expected) << c.name;
    }
}

TEST(ContinuousClock, WakesAtTheInstantAndNotBefore)
{
    const double deadline = Platform::continuousNow() + 0.03;
    auto result = TestSupport::runTask(Platform::sleepUntilContinuous(deadline), 5s);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);
    EXPECT_GE(Platform::continuousNow(), deadline);
}

TEST(ContinuousClock, StopFromTheSameThreadWakesAnEndlessSleep)
{
    std::stop_source source;
    // The timer can only fire once `runTask` turns the event loop, by which time the sleep is
    // already waiting; the stop therefore reaches a suspended sleeper.
    QTimer::singleShot(5, [&source] { source.request_stop(); });
    auto result = TestSupport::runTask(
        Platform::sleepUntilContinuous(std::numeric_limits<double>::infinity(), source.get_token()), 5s);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
}

// An owner that stops its sleeper in its destructor, at quit, has no event loop turn left:
// the sleep ends inside `request_stop`.
TEST(ContinuousClock, StopOnTheSleepersOwnThreadEndsTheSleepWithoutTheEventLoop)
{
    std::stop_source source;
    std::optional<bool> result;
    // Token and output pointer are parameters, not captures: a coroutine copies its parameters
    // into its frame, while captures stay in the lambda object.
    auto sleeper = [](std::stop_token stop, std::optional<bool>* out) -> QCoro::Task<void> {
        auto sleeping = Platform::sleepUntilContinuous(Platform::continuousNow() + 3600, std::move(stop));
        *out = co_await sleeping;
    };
    // The task starts at the call and runs to its first suspension. The returned task is dropped,
    // yet the suspended coroutine must live on to write `result` when the stop arrives.
    sleeper(source.get_token(), &result);
    EXPECT_FALSE(result.has_value());
    source.request_stop();
    EXPECT_EQ(result, false);
}

TEST(ContinuousClock, StopFromAnotherThreadWakesTheSleeperOnItsOwnThread)
{
    std::stop_source source;
    const auto mainThread = std::this_thread::get_id();
    auto sleeper = [](std::stop_token stop, std::thread::id expected) -> QCoro::Task<bool> {
        const bool done = co_await Platform::sleepUntilContinuous(Platform::continuousNow() + 3600, stop);
        EXPECT_EQ(std::this_thread::get_id(), expected);
        co_return done;
    };
    std::thread stopper([&source] {
        std::this_thread::sleep_for(10ms);
        source.request_stop();
    });
    auto result = TestSupport::runTask(sleeper(source.get_token(), mainThread), 5s);
    // Joining comes before the assertion, because a failed `ASSERT_TRUE` returns from the test and
    // destroying a thread that is still joinable ends the program.
    stopper.join();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
}

TEST(ContinuousClock, SeveralSleepersEachWakeNoEarlierThanTheirOwnInstant)
{
    // Under load several deadlines may pass within one turn of the event loop, so only each
    // sleeper's own deadline is promised, not an order among them.
    std::vector<double> lateness;
    auto sleeper = [](double instant, std::vector<double>* out) -> QCoro::Task<void> {
        const bool came = co_await Platform::sleepUntilContinuous(instant);
        EXPECT_TRUE(came);
        out->push_back(Platform::continuousNow() - instant);
    };
    const double now = Platform::continuousNow();
    // Each call starts its sleep at once, so all three are pending together, and the latest
    // deadline is registered first. A single shared timer that kept only the first deadline would
    // wake the others late, one that kept only the last would wake `a` early.
    auto a = sleeper(now + 0.03, &lateness);
    auto b = sleeper(now + 0.01, &lateness);
    auto c = sleeper(now + 0.02, &lateness);
    // Taking the tasks by value keeps them in this coroutine's frame until all three are done.
    // Awaiting them in turn costs no extra time, since they already run side by side.
    auto all = [](QCoro::Task<void> x, QCoro::Task<void> y, QCoro::Task<void> z) -> QCoro::Task<void> {
        co_await x;
        co_await y;
        co_await z;
    };
    ASSERT_TRUE(TestSupport::runTask(all(std::move(a), std::move(b), std::move(c)), 5s));
    ASSERT_EQ(lateness.size(), 3u);
    for (double late : lateness) {
        EXPECT_GE(late, 0.0);
    }
}

} // namespace
