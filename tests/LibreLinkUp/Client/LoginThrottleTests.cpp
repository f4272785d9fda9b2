/*
 * Checks how long the throttle holds back sign-ins and other requests after refusals, pauses and
 * an unavailable server. Every call gets the time as plain seconds, so the tests step to both
 * sides of a limit without sleeping. noteRefusal starts a back-off that only check applies, while
 * a pause or an unavailability holds back checkRequest too.
 */
#include "LibreLinkUp/Client/LoginThrottle.h"

#include <gtest/gtest.h>

using corla::CorlaError;
using LibreLinkUp::LoginThrottle;

namespace {

constexpr double t = 1'000.0;

TEST(LoginThrottle, BackOffGrowsWithEachRefusalAndAUserSignInWaitsAtMostFiveSeconds)
{
    LoginThrottle throttle;
    const CorlaError refusal = CorlaError::termsAcceptanceRequired();
    throttle.noteRefusal(refusal, t);
    EXPECT_EQ(throttle.check(t + 29, true), std::unexpected(refusal)) << "reports the recorded error";
    EXPECT_TRUE(throttle.check(t + 30, true).has_value());
    // With false, for a user's sign-in, the same refusal holds for 5 s instead of 30.
    EXPECT_EQ(throttle.check(t + 4.9, false), std::unexpected(refusal));
    EXPECT_TRUE(throttle.check(t + 5, false).has_value());

    LoginThrottle seven;
    // The wait doubles from 30 s; the seventh would be 30 * 64 = 1920 and is cut to 1800, where it
    // stays.
    const double waits[] = {30, 60, 120, 240, 480, 960, 1800, 1800};
    double now = t;
    for (double wait : waits) {
        seven.noteRefusal(refusal, now);
        EXPECT_FALSE(seven.check(now + wait - 0.5, true).has_value()) << wait;
        now += wait;
        EXPECT_TRUE(seven.check(now, true).has_value()) << wait;
    }
}

TEST(LoginThrottle, ARateLimitRefusalReportsTheBackOffLeftButARunningPauseComesFirst)
{
    LoginThrottle throttle;
    throttle.noteRefusal(CorlaError::rateLimited(std::nullopt), t);
    // The recorded error had no wait of its own, so the 20 s is what remains of the first 30 s
    // back-off after 10 s.
    EXPECT_EQ(throttle.check(t + 10, true), std::unexpected(CorlaError::rateLimited(20.0)));
    throttle.pause(100, t);
    // The pause ends at t + 100, so 90 s remain, and that is reported instead of the back-off's
    // 20.
    EXPECT_EQ(throttle.check(t + 10, true), std::unexpected(CorlaError::rateLimited(90.0)));
    EXPECT_EQ(throttle.checkRequest(t + 10), std::unexpected(CorlaError::rateLimited(90.0)));
    EXPECT_TRUE(throttle.checkRequest(t + 100).has_value()) << "nothing held back at the exact end";
}

TEST(LoginThrottle, RequestsIgnoreTheSignInBackOffButNotTheUnavailability)
{
    LoginThrottle throttle;
    const CorlaError unavailable = CorlaError::server(503, std::nullopt);
    throttle.noteRefusal(CorlaError::unsupportedAppVersion("4.17.0"), t);
    EXPECT_TRUE(throttle.checkRequest(t + 1).has_value());
    // The end is exclusive: t + 299 is still held back with the stored error, t + 300 is not.
    throttle.unavailable = LoginThrottle::Unavailable{t + 300, unavailable};
    EXPECT_EQ(throttle.checkRequest(t + 299), std::unexpected(unavailable));
    EXPECT_EQ(throttle.check(t + 299, false), std::unexpected(unavailable));
    EXPECT_TRUE(throttle.checkRequest(t + 300).has_value());
}

TEST(LoginThrottle, APauseIsNeverShortened)
{
    LoginThrottle throttle;
    EXPECT_EQ(throttle.pause(200, t), t + 200);
    // This pause would end at t + 60, so the later end already set stands and is returned.
    EXPECT_EQ(throttle.pause(60, t), t + 200);
    EXPECT_EQ(throttle.pause(300, t), t + 300);
}

TEST(LoginThrottle, ASuccessfulSignInClearsTheBackOffButTheCountGoesOn)
{
    LoginThrottle throttle;
    const CorlaError refusal = CorlaError::server(401, std::nullopt);
    throttle.noteRefusal(refusal, t);
    throttle.noteRefusal(refusal, t + 30);
    // What the client does after a successful sign-in.
    throttle.retryAt.reset();
    // Only the wait and its error are dropped; the two refusals stay counted, so the next one
    // waits 30 * 4 = 120 s.
    throttle.lastRefusal.reset();
    EXPECT_TRUE(throttle.check(t + 31, true).has_value());
    throttle.noteRefusal(refusal, t + 40);
    EXPECT_FALSE(throttle.check(t + 40 + 119, true).has_value()) << "third refusal waits 120 s";
    EXPECT_TRUE(throttle.check(t + 40 + 120, true).has_value());
    // A user's sign-in 6 s after the third refusal may start; an automatic one may not.
    EXPECT_TRUE(throttle.check(t + 46, false).has_value());
    EXPECT_EQ(throttle.check(t + 46, true), std::unexpected(refusal));
}

} // namespace
