/*
 * Runs the preview account through its scripted outcomes (succeed, fail, hang) and checks what
 * each leaves in the returned result, the email and the patients. Most tasks are run to their end
 * by a helper, while the hanging sign-in is started by hand and moved along with a virtual clock
 * and explicit event processing. The first test keeps one account throughout, so each phase starts
 * from the state the one before it left, and their order matters.
 */
#include "FeatureSettings/Account/PreviewAccountService.h"

#include "CorlaCore/DemoDataSource.h"
#include "FeatureSettings/SignIn/SignInModel.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/VirtualClock.h"

#include "FeatureSettings/support/TestEvents.h"
#include <gtest/gtest.h>

using namespace FeatureSettings;
using corla::CorlaError;

namespace {

// Used both as a starting patient and as a scripted result. A list of this one person can never
// equal the two-person preview list, so a sign-in that failed to replace it would show.
corla::Patient someone()
{
    corla::Patient p;
    p.id = "someone";
    p.firstName = "Some";
    p.lastName = "One";
    return p;
}

} // namespace

TEST(PreviewAccountService, ScriptedSignInsSucceedFailOrHangUntilCancelled)
{
    auto account = PreviewAccountService::signedIn("ada@example.com", {someone()});
    EXPECT_EQ(account->servers(), PreviewAccountService::libreLinkUpServers());
    ASSERT_EQ(account->servers().size(), 3u);
    EXPECT_EQ(account->servers()[0], (AccountServer{"global", "Worldwide"}));

    // Succeed: the scripted people replace the account's, whatever it was made with.
    auto people = TestSupport::runTask(account->signIn("bo@example.com", "pw", std::nullopt));
    // Two layers: the outer value says the task delivered a result, the inner one that the result
    // is people and not an error. Both must hold before the double dereference below.
    ASSERT_TRUE(people && *people);
    EXPECT_EQ(**people, PreviewAccountService::twoPeople());
    EXPECT_EQ(account->patients(), PreviewAccountService::twoPeople());
    EXPECT_EQ(account->email(), "bo@example.com");
    const auto two = PreviewAccountService::twoPeople();
    EXPECT_EQ(two[0], corla::DemoDataSource::patient());
    EXPECT_TRUE(two[1].id.starts_with("preview-"));
    EXPECT_EQ(two[1].targetRange, corla::TargetRange(80, 160));
    EXPECT_EQ(two[1].accountUnit, corla::GlucoseUnit::mgdL);
    EXPECT_FALSE(two[1].sensor.has_value());

    // Fail: nothing changes.
    FeatureSettingsTests::SignalCounter outcomeSpy(account.get(), &PreviewAccountService::outcomeChanged);
    // The same outcome is set twice on purpose: a setter that skipped equal values would give a
    // count of 1, not 2.
    account->setOutcome(PreviewAccountService::Fail{CorlaError::invalidCredentials()});
    account->setOutcome(PreviewAccountService::Fail{CorlaError::invalidCredentials()});
    EXPECT_EQ(outcomeSpy.count(), 2) << "storing the outcome always notifies";
    auto failed = TestSupport::runTask(account->signIn("cy@example.com", "pw", "russia"));
    ASSERT_TRUE(failed);
    ASSERT_FALSE(*failed);
    EXPECT_EQ(std::get<CorlaError>(failed->error()), CorlaError::invalidCredentials());
    EXPECT_EQ(account->email(), "bo@example.com");
    EXPECT_EQ(account->patients(), two);

    // Hang: in progress until cancelled, then a cancellation, not a CorlaError.
    TestSupport::VirtualClock clock;
    // Turns the relative wait into a deadline on the virtual clock, and hands on the stop token so
    // that a stop request can reach the sleep.
    account->setSleeper([&clock](double seconds, std::stop_token stop) {
        return clock.sleepUntil(clock.continuous() + seconds, std::move(stop));
    });
    account->setOutcome(PreviewAccountService::Hang{});
    std::stop_source stop;
    std::optional<AccountResult<std::vector<corla::Patient>>> hung;
    // Named, so that the coroutine's captures outlive it.
    auto wait = [&]() -> QCoro::Task<void> {
        auto signingIn = account->signIn("dee@example.com", "pw", std::nullopt, stop.get_token());
        hung = co_await signingIn;
    };
    auto waiting = wait();
    // Moves 2,592,000 virtual seconds at once. Events are processed before the check, so an empty
    // result means still waiting, not merely a resumption still queued.
    clock.advance(30 * 86'400);
    TestSupport::processEvents();
    EXPECT_FALSE(hung.has_value()) << "still in progress after 30 days";
    stop.request_stop();
    TestSupport::processEvents();
    ASSERT_TRUE(hung.has_value());
    ASSERT_FALSE(*hung);
    EXPECT_TRUE(std::holds_alternative<Platform::Cancelled>(hung->error()));
}

TEST(PreviewAccountService, SignOutAlwaysSucceedsAndLeavesNobody)
{
    // The hanging outcome shows that it does not hold up signing out.
    PreviewAccountService account(std::nullopt, {}, {}, PreviewAccountService::Hang{});
    FeatureSettingsTests::SignalCounter emailSpy(&account, &AccountService::emailChanged);
    auto out = TestSupport::runTask(account.signOut());
    ASSERT_TRUE(out && *out);
    EXPECT_EQ(account.email(), std::nullopt);
    EXPECT_TRUE(account.patients().empty());
    EXPECT_EQ(emailSpy.count(), 0) << "nothing changed, nobody told";
    EXPECT_EQ(account.recoverySuggestion(CorlaError::termsAcceptanceRequired()), std::nullopt);
}

TEST(PreviewAccountService, WithoutServersTheModelSignsInWithNone)
{
    PreviewAccountService account(std::nullopt, {}, {}, PreviewAccountService::Succeed{{someone()}});
    SignInModel model([] { return 1'800'000'000.0; });
    model.setEmail("ada@example.com");
    model.setPassword("pw");
    std::vector<corla::Patient> got;
    model.submit(account, [&](const std::vector<corla::Patient>& people) { got = people; });
    // The people arrive through the callback, so events must run before they are compared; had it
    // never been called, the list would still be empty and the check would fail.
    TestSupport::processEvents();
    EXPECT_EQ(got, std::vector<corla::Patient>{someone()});
    EXPECT_EQ(account.email(), "ada@example.com");
}
