/*
 * Checks the guard that decides whether a password may be sent to sign in. Refusals feed two
 * rules: a back-off for the refused password, reported as invalid credentials, and a burst limit
 * for all passwords, reported as a rate limit. A lock, set directly or adopted from a saved end,
 * comes before both. Waits run on the continuous clock passed to each call, while a lock's end is
 * given out in wall-clock time, so the lock calls take both.
 */
#include "LibreLinkUp/Client/SignInGuard.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using corla::CorlaError;
using LibreLinkUp::SignInGuard;

namespace {

constexpr double t0 = 5'000.0;       // continuous-clock instant at the start of each test
constexpr double wall0 = 1.8e9;       // the wall clock at that instant

TEST(SignInGuard, ARefusedPasswordWaitsItsBackOffAndTheWaitDoublesUpTo1800Seconds)
{
    SignInGuard guard;
    const double waits[] = {30, 60, 120, 240, 480, 960, 1800, 1800};
    double now = t0;
    for (double wait : waits) {
        guard.noteRefusal("hunter2", now);
        // One second before its end the back-off still holds, and the answer is the refusal
        // itself, not a rate limit.
        EXPECT_EQ(guard.check("hunter2", now + wait - 1), std::unexpected(CorlaError::invalidCredentials()))
            << "wait " << wait;
        // Far enough apart that no burst forms; exactly at the end the password may go.
        now += wait;
        EXPECT_TRUE(guard.check("hunter2", now).has_value()) << "wait " << wait;
    }
}

TEST(SignInGuard, AnotherPasswordReplacesTheRememberedOneAndSuccessForgetsOnlyItsOwn)
{
    SignInGuard guard;
    guard.noteRefusal("A", t0);
    guard.noteRefusal("A", t0 + 100);
    guard.noteRefusal("B", t0 + 200);
    EXPECT_TRUE(guard.check("A", t0 + 201).has_value()) << "A is forgotten";
    // B's only refusal was at t0 + 200, so its 30 s run to t0 + 230; a count carried over from A
    // would make them longer.
    EXPECT_EQ(guard.check("B", t0 + 229), std::unexpected(CorlaError::invalidCredentials()));
    EXPECT_TRUE(guard.check("B", t0 + 230).has_value()) << "B starts again at 30 s";

    // Forgetting a password that is not the remembered one must leave B's back-off running.
    guard.forgetRefusal("A");
    EXPECT_EQ(guard.check("B", t0 + 210), std::unexpected(CorlaError::invalidCredentials()));
    guard.forgetRefusal("B");
    EXPECT_TRUE(guard.check("B", t0 + 210).has_value());
    // Counting starts again after a success.
    guard.noteRefusal("B", t0 + 300);
    // With the count restarted the wait is 30 s; a second refusal in a row would have meant 60 s
    // and an end at t0 + 360.
    EXPECT_TRUE(guard.check("B", t0 + 330).has_value());
}

TEST(SignInGuard, FourRefusalsWithinAMinuteHoldBackEveryPassword)
{
    SignInGuard guard;
    // Two refusals each for two passwords, because the burst counts refusals across passwords.
    for (double offset : {0.0, 10.0, 20.0, 30.0}) {
        guard.noteRefusal(offset < 15 ? "one" : "two", t0 + offset);
    }
    // "three" was never refused, so only the burst can hold it. It ends when the oldest refusal is
    // 60 s old, at t0 + 60, which leaves 29 s.
    EXPECT_EQ(guard.check("three", t0 + 31), std::unexpected(CorlaError::rateLimited(29.0)));
    EXPECT_TRUE(guard.check("three", t0 + 60).has_value());
}

TEST(SignInGuard, ALockComesFirstAndOnlyEverMovesLater)
{
    SignInGuard guard;
    guard.noteRefusal("pw", t0);
    guard.lock(120, wall0, t0);
    // The password's own back-off also runs until t0 + 30, but the lock wins: 120 - 20 = 100 s
    // left, as a rate limit.
    EXPECT_EQ(guard.check("pw", t0 + 20), std::unexpected(CorlaError::rateLimited(100.0)));
    // Both clocks move on by 10 s together. This lock would end at wall0 + 70, before the running
    // one.
    guard.lock(60, wall0 + 10, t0 + 10);
    EXPECT_EQ(guard.lockedUntil(t0 + 10), wall0 + 120) << "a shorter lock changes nothing";
    EXPECT_EQ(guard.lockedUntil(t0 + 120), std::nullopt) << "absent at its exact end";
    // 10 + 300 = 310 is later than 120, so this one replaces the end.
    guard.lock(300, wall0 + 10, t0 + 10);
    EXPECT_EQ(guard.lockedUntil(t0 + 200), wall0 + 310);
}

TEST(SignInGuard, ASavedLockoutIsTakenOverOnlyWithinADayAhead)
{
    struct Case {
        const char* name;
        // Seconds from now to the saved end; absent means nothing was saved.
        std::optional<double> ahead;
        bool adopted;
    };
    const Case cases[] = {
        {"absent", std::nullopt, false},
        {"one second in the past", -1.0, false},
        {"exactly now", 0.0, false},
        {"two hours", 7'200.0, true},
        {"exactly one day", 86'400.0, true},
        {"one day and a second", 86'401.0, false},
    };
    for (const auto& c : cases) {
        SignInGuard guard;
        std::optional<double> until;
        if (c.ahead) {
            until = wall0 + *c.ahead;
        }
        // The saved end is wall-clock time; the guard needs both clocks to turn it into a wait,
        // for example 7200 s for two hours ahead.
        guard.adoptLockout(until, wall0, t0);
        if (c.adopted) {
            EXPECT_EQ(guard.lockedUntil(t0), until) << c.name;
            EXPECT_EQ(guard.check("pw", t0), std::unexpected(CorlaError::rateLimited(*c.ahead))) << c.name;
        } else {
            EXPECT_EQ(guard.lockedUntil(t0), std::nullopt) << c.name;
        }
    }
    SignInGuard guard;
    guard.lock(600, wall0, t0);
    guard.adoptLockout(wall0 + 100, wall0, t0);
    EXPECT_EQ(guard.lockedUntil(t0), wall0 + 600) << "an earlier saved end leaves a running lock";
}

TEST(SignInGuard, IsIdleOnlyWhenNothingCouldHoldBackASignIn)
{
    SignInGuard guard;
    EXPECT_TRUE(guard.isIdle(t0));
    guard.noteRefusal("pw", t0);
    EXPECT_FALSE(guard.isIdle(t0 + 30)) << "the refusal counts towards a burst for 60 s";
    // The back-off is over after 30 s, but the guard is idle only once the refusal has also left
    // the 60 s burst window.
    EXPECT_TRUE(guard.isIdle(t0 + 61));
    guard.lock(10, wall0, t0 + 61);
    // The lock set at t0 + 61 for 10 s ends at t0 + 71 and by itself keeps the guard from being
    // idle.
    EXPECT_FALSE(guard.isIdle(t0 + 70));
    EXPECT_TRUE(guard.isIdle(t0 + 71));
}

TEST(SignInGuard, DigestsAreKeyedPerGuard)
{
    // The same refusal in one guard never holds back the same password in another.
    SignInGuard a;
    SignInGuard b;
    a.noteRefusal("pw", t0);
    EXPECT_FALSE(a.check("pw", t0 + 1).has_value());
    EXPECT_TRUE(b.check("pw", t0 + 1).has_value());
}

TEST(SignInGuard, IsSafeToShareBetweenThreads)
{
    SignInGuard guard;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&guard, i] {
            for (int k = 0; k < 200; ++k) {
                // Two threads share each password, so they compete for the remembered refusal as
                // well as for the burst list and the lock.
                guard.noteRefusal(i % 2 ? "a" : "b", t0 + k);
                (void)guard.check("a", t0 + k);
                guard.lock(1, wall0, t0 + k);
                (void)guard.isIdle(t0 + k);
            }
        });
    }
    // The threads hold a reference to the guard, so all must end before it is read and destroyed.
    for (auto& t : threads) {
        t.join();
    }
    // Holds in whatever order the threads ran, since each noted its last refusal at t0 + 199.
    EXPECT_FALSE(guard.isIdle(t0 + 199));
}

} // namespace
