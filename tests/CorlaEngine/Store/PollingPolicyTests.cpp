/*
 * Pins the numbers of the polling policy and the token bucket that limits requests. A failure
 * count becomes a jittered backoff, a rate-limit wait is cleaned and then weighed against that
 * backoff, and RequestBudget computes its refill from the dates passed in. Randomness is injected
 * through the policy's random function, so the expected delays are exact.
 */
#include "CorlaEngine/Store/PollingPolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using CorlaEngine::PollingPolicy;
using CorlaEngine::RequestBudget;
using corla::CorlaError;

namespace {

// The lambda holds its own copy of the value, so the returned policy can outlive this call. A
// value of 0.5 sits in the middle of the jitter range and leaves a delay unchanged.
PollingPolicy withRandom(double value)
{
    PollingPolicy policy;
    policy.random = [value] { return value; };
    return policy;
}

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

} // namespace

TEST(PollingPolicy, StandardValues)
{
    // The expected numbers in the other tests are worked out from these defaults, so changing one
    // here means recalculating those as well.
    const PollingPolicy& p = PollingPolicy::standard();
    EXPECT_EQ(p.readingInterval, 60);
    EXPECT_EQ(p.interval, 60);
    EXPECT_EQ(p.margin, 3);
    EXPECT_EQ(p.recheckDelay, 20);
    EXPECT_EQ(p.minimumDelay, 10);
    EXPECT_EQ(p.maximumDelay, 90);
    EXPECT_EQ(p.alignmentPrecision, 5);
    EXPECT_EQ(p.boundDecay, 0.02);
    EXPECT_EQ(p.maximumLatency, 300);
    EXPECT_EQ(p.burst, 4);
    EXPECT_EQ(p.fetchTimeout, 60);
    EXPECT_EQ(p.initialBackoff, 15);
    EXPECT_EQ(p.maximumBackoff, 300);
    EXPECT_EQ(p.jitter, 0.2);
    EXPECT_EQ(p.rateLimitFallback, 300);
    EXPECT_EQ(p.attentionRetryInterval, 900);
    // The draw must stay in the half-open range from 0 to 1; a hundred samples are a spot check of
    // that, not a proof.
    for (int i = 0; i < 100; ++i) {
        const double r = p.random();
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 1);
    }
}

TEST(PollingPolicy, BackoffDoublesFromFifteenSecondsToTheCap)
{
    struct Case {
        double random;
        int failures;
        double expected;
    };
    // The base is 15 * 2^(failures - 1), and counts below 1 act as 1. Jitter scales it by 0.8 to
    // 1.2, with the cap applied both before and after: six failures give 480, cut to 300, then 240
    // at random 0, while random 1 gives 360, cut to 300 again. Random values outside 0 to 1 are
    // clamped, and not-a-number acts as 1.
    const std::vector<Case> cases{
        {0.5, 0, 15},   {0.5, 1, 15},   {0.5, 2, 30},   {0.5, 3, 60},   {0.5, 4, 120},  {0.5, 5, 240},
        {0.5, 6, 300},  {0.5, 7, 300},  {0.5, 1000, 300}, {0.5, -4, 15},
        {0, 1, 12},     {1, 1, 18},     {1, 6, 300},    {0, 6, 240},
        {7, 1, 18},     {-3, 1, 12},    {notANumber, 1, 18},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(withRandom(c.random).backoff(c.failures), c.expected)
            << "random " << c.random << ", failures " << c.failures;
    }
    PollingPolicy tiny = withRandom(0.5);
    tiny.initialBackoff = 0.1;
    EXPECT_EQ(tiny.backoff(1), 1) << "never below one second";
}

TEST(PollingPolicy, DelayAfterFailureHonoursACleanRetryAfterOnly)
{
    const PollingPolicy p = withRandom(0.5);
    struct Case {
        CorlaError error;
        double expected;
    };
    // With one failure and the jitter in the middle the backoff is 15, and the longer of backoff
    // and requested wait wins: 120 stays 120, while 5 and -50 both end at 15.
    const std::vector<Case> cases{
        {CorlaError::rateLimited(120), 120},
        {CorlaError::rateLimited(std::nullopt), 300},
        {CorlaError::rateLimited(5), 15},
        {CorlaError::network("x"), 15},
        // Not a number: as if absent, so the fallback.
        {CorlaError::rateLimited(notANumber), 300},
        {CorlaError::rateLimited(infinite), 300},
        // A two-hour pause is kept whole (the client reports up to a day); a huge wait is cut
        // to that day.
        {CorlaError::rateLimited(7200), 7200},
        {CorlaError::rateLimited(1e12), 86'400},
        {CorlaError::rateLimited(-50), 15},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(p.delayAfterFailure(c.error, 1), c.expected) << c.error.recoverySuggestion();
    }
}

TEST(PollingPolicy, CleanedRetryAfterIsWhatTheTextShows)
{
    const PollingPolicy p;
    // Not-a-number never equals itself, so this comparison can hold only because the wait has been
    // dropped.
    EXPECT_EQ(p.cleaned(CorlaError::rateLimited(notANumber)), CorlaError::rateLimited(std::nullopt));
    EXPECT_EQ(p.cleaned(CorlaError::rateLimited(1e12)), CorlaError::rateLimited(86'400));
    EXPECT_EQ(p.cleaned(CorlaError::rateLimited(-1)), CorlaError::rateLimited(0));
    EXPECT_EQ(p.cleaned(CorlaError::server(503, "x")), CorlaError::server(503, "x"));
    EXPECT_EQ(p.cleaned(CorlaError::rateLimited(1e12)).recoverySuggestion(),
              "Too many sign-in attempts. Quarnel Brenlowe will try again automatically in 1440 min.");
    EXPECT_EQ(p.cleaned(CorlaError::rateLimited(7200)).recoverySuggestion(),
              "Too many sign-in attempts. Quarnel Brenlowe will try again automatically in 120 min.");
}

TEST(RequestBudget, RefillsOneTokenPerIntervalUpToTheBurst)
{
    const PollingPolicy p;
    RequestBudget budget;
    EXPECT_EQ(budget.available(0, p), 4) << "a bucket never spent is full";
    std::vector<double> left;
    for (int i = 0; i < 5; ++i) {
        // The fifth spend finds the bucket empty and leaves it at 0; tokens do not go into debt.
        budget.spend(1000, p);
        left.push_back(*budget.tokens);
    }
    EXPECT_EQ(left, (std::vector<double>{3, 2, 1, 0, 0}));
    EXPECT_DOUBLE_EQ(budget.available(1030, p), 0.5);
    // Half a token is missing at 1030, and at one token per 60 s that takes another 30 s.
    EXPECT_DOUBLE_EQ(budget.earliestWithToken(1030, p), 1060);
    EXPECT_DOUBLE_EQ(budget.available(1090, p), 1.5);
    EXPECT_EQ(budget.earliestWithToken(1090, p), 1090);
    EXPECT_EQ(budget.available(1600, p), 4) << "capped at the burst";
    EXPECT_EQ(budget.available(900, p), 0) << "a date before the last spend refills nothing";
    EXPECT_EQ(budget.available(notANumber, p), 0);

    RequestBudget three{3, 1000};
    EXPECT_EQ(three.available(500, p), 3);
    // Spending at an earlier date moves the stored date back too, so refilling resumes from 500
    // instead of stalling until the clock passes 1000 again.
    three.spend(500, p);
    EXPECT_EQ(three, (RequestBudget{2, 500}));
    EXPECT_EQ(std::hash<RequestBudget>{}(three), std::hash<RequestBudget>{}(RequestBudget{2, 500}));
}
