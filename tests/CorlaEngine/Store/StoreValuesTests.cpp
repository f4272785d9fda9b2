/*
 * Feeds chosen inputs to the store's small value types and compares the results with tables
 * written out by hand. The delay test carries one object through a whole sequence, so its rows
 * depend on their order. The phase and equality tests build fresh values for every check, and
 * there the payload inside a case counts as much as the case itself.
 */
#include "CorlaEngine/Store/ArrivalDelay.h"
#include "CorlaEngine/Store/ConnectionPhase.h"
#include "CorlaEngine/Store/RefreshOutcome.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>
#include <vector>

using namespace CorlaEngine;
using corla::CorlaError;

// Three late ages in a row give an offset, which is the smallest of them, but only while they lie
// close together. 400, 450 and 500 give 400. 460, 470 and 900 give none, because they are 440
// apart, while 400, 500 and 650, 250 apart, still agree.
TEST(ArrivalDelay, LearnsASteadyLatenessFromThreeAgreeingLateArrivals)
{
    const PollingPolicy p;
    struct Step {
        double age;
        std::vector<double> late;
        std::optional<double> offset;
    };
    // One delay object runs through these rows, so each expectation includes what earlier rows
    // left behind. A fourth late age pushes out the oldest. An age of 120 or 300 is punctual and
    // clears the list together with the offset.
    const std::vector<Step> steps{
        {400, {400}, std::nullopt},
        {450, {400, 450}, std::nullopt},
        {500, {400, 450, 500}, 400},
        {460, {450, 500, 460}, 450},
        {470, {500, 460, 470}, 460},
        {900, {460, 470, 900}, std::nullopt},
        {120, {}, std::nullopt},
        {400, {400}, std::nullopt},
        {500, {400, 500}, std::nullopt},
        {650, {400, 500, 650}, 400},
        {300, {}, std::nullopt},
    };
    ArrivalDelay delay;
    for (const auto& step : steps) {
        delay.observe(step.age, p);
        EXPECT_EQ(delay.lateArrivals, step.late) << "after " << step.age;
        EXPECT_EQ(delay.offset, step.offset) << "after " << step.age;
    }
    // Starts from a learned state, so the check shows that NaN wipes existing data and not merely
    // that it adds none.
    ArrivalDelay kept{{400, 450, 500}, 400};
    kept.observe(std::numeric_limits<double>::quiet_NaN(), p);
    EXPECT_TRUE(kept.isEmpty()) << "an age that is not a number counts as punctual";
}

TEST(ConnectionPhase, NeedsUserActionAndError)
{
    EXPECT_TRUE(ConnectionPhase::signedOut().needsUserAction());
    EXPECT_EQ(ConnectionPhase::signedOut().error(), std::nullopt);
    EXPECT_FALSE(ConnectionPhase::connecting().needsUserAction());
    EXPECT_FALSE(ConnectionPhase::live().needsUserAction());
    // The flag marks errors that the person has to resolve, such as credentials or terms. Network,
    // server and rate limit failures leave it false.
    const std::vector<std::pair<CorlaError, bool>> cases{
        {CorlaError::network("x"), false},           {CorlaError::server(500, std::nullopt), false},
        {CorlaError::decoding("x"), false},          {CorlaError::unsupportedAppVersion("4.12"), false},
        {CorlaError::rateLimited(30), false},        {CorlaError::missingCredentials(), true},
        {CorlaError::invalidCredentials(), true},    {CorlaError::termsAcceptanceRequired(), true},
        {CorlaError::noConnectedPatients(), true},
    };
    for (const auto& [error, needs] : cases) {
        EXPECT_EQ(ConnectionPhase::failed(error).needsUserAction(), needs) << error.errorDescription();
        EXPECT_EQ(ConnectionPhase::failed(error).error(), error);
    }
}

TEST(DisplayValues, EqualityAndHashFollowCaseAndPayload)
{
    using S = GlucoseDisplayState;
    EXPECT_TRUE((S{S::Live{corla::RangeStatus::urgentLow}}.isLive()));
    EXPECT_FALSE((S{S::Delayed{0}}.isLive()));
    EXPECT_NE((S{S::Delayed{300}}), (S{S::Delayed{301}}));
    EXPECT_NE((S{S::Delayed{300}}), (S{S::SignalLost{300}}));

    const CorlaError e = CorlaError::network("x");
    EXPECT_EQ((ConnectionNotice{ConnectionNotice::Offline{e, 10}}.error()), e);
    EXPECT_EQ((ConnectionNotice{ConnectionNotice::RateLimited{10}}.error()), std::nullopt);
    EXPECT_NE((ConnectionNotice{ConnectionNotice::Offline{e, 10}}), (ConnectionNotice{ConnectionNotice::Offline{e, 11}}));

    EXPECT_EQ(RefreshOutcome::tooSoon(5), RefreshOutcome::tooSoon(5));
    EXPECT_NE(RefreshOutcome::tooSoon(5), RefreshOutcome::rateLimited(5));
    EXPECT_NE(RefreshOutcome::failed(e), RefreshOutcome::failed(CorlaError::network("y")));
    // Six values go in and five remain, because the second tooSoon(5) equals the first. tooSoon(5)
    // and rateLimited(5) carry the same number but stay apart by case.
    const std::unordered_set<RefreshOutcome> outcomes{RefreshOutcome::refreshed(), RefreshOutcome::unavailable(),
                                                      RefreshOutcome::tooSoon(5), RefreshOutcome::rateLimited(5),
                                                      RefreshOutcome::failed(e), RefreshOutcome::tooSoon(5)};
    EXPECT_EQ(outcomes.size(), 5u);
}
