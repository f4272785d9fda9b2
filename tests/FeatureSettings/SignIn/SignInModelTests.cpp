/*
 * Drives the sign-in form's model with a scripted account, so that the test decides when and how
 * each attempt ends. An attempt starts with submit(), which adds an entry to account.calls; it
 * stays in the signing-in phase until the test answers that entry by index, and then the phase
 * becomes idle or failed. Time comes from a variable of the fixture, so lockouts pass without
 * waiting. The tests cover the wording of failures, retry times, what the form accepts and sends,
 * and results that arrive after a cancel.
 */
#include "FeatureSettings/SignIn/SignInModel.h"

#include "FeatureSettings/support/ScriptedAccount.h"
#include "TestSupport/RunTask.h"

#include "FeatureSettings/support/TestEvents.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace FeatureSettings;
using namespace FeatureSettingsTests;
using corla::CorlaError;

namespace {

// 2026-03-02 10:00:00 UTC.
constexpr corla::Date tenOClock = 1'772'445'600.0;

struct ModelTest : ::testing::Test {
    corla::Date now = tenOClock;
    // The model asks this function for the time, so a test moves the clock by assigning now. The
    // closure reads the fixture's field and not a copy, which is why later changes reach the
    // model.
    SignInModel model{[this] { return now; }};
    ScriptedAccount account;
    // One entry for each attempt that reached the success handler; it stays empty when a result
    // was dropped or the attempt failed.
    std::vector<People> successes;

    void fill(std::string email = "ada@example.com", std::string password = "secret")
    {
        model.setEmail(std::move(email));
        model.setPassword(std::move(password));
    }
    void submit()
    {
        model.submit(account, [this](const People& people) { successes.push_back(people); });
    }
    // Ends the attempt at the given index with an error. Indexes count accepted submits from 0,
    // and answered calls keep their place, so the second submit is always answered as 1.
    void fail(std::size_t call, CorlaError error) { account.answer(call, std::unexpected(AccountError(error))); }
};

// Locale and time zone are fixed so that the expected text doesn't depend on the machine. A
// failure without a retry message gives an empty string.
QString retryLine(const SignInFailure& failure, corla::Date at)
{
    return failure.retryMessage(at, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()).value_or("");
}

} // namespace

TEST_F(ModelTest, FailuresReadAsTheTableSays)
{
    struct Case {
        CorlaError error;
        const char* symbol;
        const char* title;
        const char* guidance;
        // "Sign In" is expected where the credentials are missing or wrong and have to be typed;
        // the other failures offer the same attempt again.
        const char* submitTitle;
    };
    const std::vector<Case> cases{
        {CorlaError::rateLimited(125), "lock.badge.clock", "LibreLinkUp paused sign-ins",
         "Too many attempts, so LibreLinkUp is refusing sign-ins for a while.", "Try Again"},
        {CorlaError::rateLimited(std::nullopt), "lock.badge.clock", "LibreLinkUp paused sign-ins",
         "Too many attempts. Wait a few minutes before trying again.", "Try Again"},
        {CorlaError::rateLimited(0), "lock.badge.clock", "LibreLinkUp paused sign-ins",
         "Too many attempts. Wait a few minutes before trying again.", "Try Again"},
        {CorlaError::network("timed out"), "wifi.exclamationmark", "Can’t reach LibreLinkUp",
         "Check your internet connection, then try again.", "Try Again"},
        {CorlaError::server(503, "busy"), "exclamationmark.icloud", "LibreLinkUp is having trouble",
         "LibreLinkUp returned an error (503). Try again in a few minutes.", "Try Again"},
        {CorlaError::unsupportedAppVersion("4.12.0"), "arrow.triangle.2.circlepath", "LibreLinkUp update required",
         "LibreLinkUp asked for a newer app version. Try again in a moment; if it keeps happening, check for a "
         "Quarnel Brenlowe update.",
         "Try Again"},
        {CorlaError::decoding("bad"), "exclamationmark.bubble", "Unexpected response from LibreLinkUp",
         "LibreLinkUp sent a reply Quarnel Brenlowe couldn’t read. Try again in a few minutes.", "Try Again"},
        {CorlaError::missingCredentials(), "person.crop.circle.badge.questionmark", "Sign in to LibreLinkUp",
         "Enter the email and password of the LibreLinkUp account that follows the sensor.", "Sign In"},
        {CorlaError::invalidCredentials(), "person.crop.circle.badge.exclamationmark",
         "Email or password not recognized",
         "Use the email and password you sign in with in the LibreLinkUp app (not LibreLink), then try again.",
         "Sign In"},
        {CorlaError::termsAcceptanceRequired(), "iphone.badge.exclamationmark", "LibreLinkUp needs your attention",
         "Open the LibreLinkUp app on your phone and accept the updated terms there, then try again here.",
         "Try Again"},
        {CorlaError::noConnectedPatients(), "person.2.slash", "No one is sharing with this account",
         "The person wearing the sensor must invite this account from their LibreLink app, and the invitation must "
         "be accepted in LibreLinkUp. Then try again.",
         "Try Again"},
    };
    // One fill serves the whole table, because a failure leaves the e-mail and password in the
    // form.
    fill();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        now += 1000; // past any retry time of the case before
        submit();
        // Stops here if the submit was refused, since fail(i) would otherwise answer a call that
        // doesn't exist.
        ASSERT_EQ(account.calls.size(), i + 1);
        fail(i, c.error);
        ASSERT_TRUE(model.phase().isFailed()) << c.title;
        const SignInFailure& failure = *model.phase().failure;
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(failure.symbolName, c.symbol);
        EXPECT_EQ(failure.title, c.title);
        EXPECT_EQ(failure.guidance, c.guidance);
        EXPECT_EQ(model.submitTitle().toStdString(), c.submitTitle) << c.title;
        // Only the first row, with 125 seconds, yields a retry time. A rate limit with no wait, or
        // with a wait of 0, gets the "few minutes" wording and doesn't hold the form.
        EXPECT_EQ(failure.retryAt.has_value(), i == 0) << c.title;
    }
}

// A failure that isn't a CorlaError has no error value, and its own message becomes the guidance
// under a general title. For a CorlaError, a suggestion from the account takes the place of the
// table's guidance.
TEST_F(ModelTest, AnOtherErrorAndTheAccountsOwnAdviceAreShown)
{
    fill();
    submit();
    account.answer(0, std::unexpected(AccountError(AccountFailure{"The keyring is locked."})));
    const SignInFailure& other = *model.phase().failure;
    EXPECT_EQ(other.error, std::nullopt);
    EXPECT_EQ(other.symbolName, "exclamationmark.triangle");
    EXPECT_EQ(other.title, "Couldn’t sign in");
    EXPECT_EQ(other.guidance, "The keyring is locked.");
    EXPECT_EQ(model.submitTitle(), "Try Again");

    account.suggestion = "Accept the new terms of use in the LibreLinkUp app.";
    submit();
    fail(1, CorlaError::termsAcceptanceRequired());
    EXPECT_EQ(model.phase().failure->guidance, "Accept the new terms of use in the LibreLinkUp app.");
}

TEST_F(ModelTest, ALockoutOf125SecondsHoldsTheFormUntilItsEnd)
{
    fill();
    submit();
    fail(0, CorlaError::rateLimited(125));
    // A copy, because it is compared with the model's phase after the password has been edited.
    const SignInFailure failure = *model.phase().failure;
    ASSERT_EQ(failure.retryAt, tenOClock + 125);

    EXPECT_FALSE(model.canSubmit(tenOClock + 124.9));
    EXPECT_TRUE(model.canSubmit(tenOClock + 125)) << "the retry time itself allows the attempt";
    // The retry time is 10:02:05, shown without seconds. At +30 there are 95 seconds left, given
    // as 2 min; at +70 there are 55 left, which is less than a minute; at +125 nothing is left and
    // the clock time is dropped.
    EXPECT_EQ(retryLine(failure, tenOClock + 30), "You can try again at 10:02\u202fAM (in 2 min).");
    EXPECT_EQ(retryLine(failure, tenOClock + 70), "You can try again at 10:02\u202fAM (in less than a minute).");
    EXPECT_EQ(retryLine(failure, tenOClock + 125), "You can try again now.");
    EXPECT_EQ(model.submitTitle(), "Try Again");

    model.setPassword("another");
    EXPECT_EQ(model.phase().failure, failure) << "a failure with a retry time stays through edits";
    // The clock still stands at 10:00:00, so this submit must not reach the account even though
    // both fields are filled.
    submit();
    EXPECT_EQ(account.calls.size(), 1u) << "refused until the retry time";
    now = tenOClock + 125;
    submit();
    EXPECT_EQ(account.calls.size(), 2u);
}

// Not-a-number and negative waits give no retry time. Infinite or huge waits are cut to 86,400
// seconds, one day, so the date arithmetic and the text stay meaningful.
TEST_F(ModelTest, RetryWaitsThatAreNotUsableNumbersAreClampedOrDropped)
{
    struct Case {
        double retryAfter;
        std::optional<double> wait;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{std::nan(""), std::nullopt}, Case{-30, std::nullopt}, Case{inf, 86'400.0},
                          Case{1e300, 86'400.0}, Case{90, 90.0}}) {
        const SignInFailure failure = SignInFailure::make(CorlaError::rateLimited(c.retryAfter), account, tenOClock);
        EXPECT_EQ(failure.retryAt.has_value(), c.wait.has_value()) << c.retryAfter;
        if (c.wait) {
            EXPECT_EQ(*failure.retryAt, tenOClock + *c.wait);
            // 90 seconds end at 10:01:30, shown as 10:01, and the remaining minute and a half
            // reads as 2 min. A clamped wait ends at 10:00 the next day, so only the "1 d" tells
            // it from the present time.
            EXPECT_EQ(retryLine(failure, tenOClock), c.wait == 90.0 ? "You can try again at 10:01\u202fAM (in 2 min)."
                                                                     : "You can try again at 10:00\u202fAM (in 1 d).");
        }
    }
}

TEST_F(ModelTest, TheFormNeedsAnEmailAndAPasswordAndSendsThemTrimmedAndAsTyped)
{
    // An e-mail of nothing but whitespace counts as empty, while a single space is a valid
    // password, since passwords are never trimmed. The last row stays in the model and is what the
    // submit below sends.
    for (const auto& [email, password, can] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"", "pw", false}, {"  \t\n", "pw", false}, {"ada@example.com", "", false},
             {"ada@example.com", " ", true}, {" ada@example.com\n", "pw", true}}) {
        model.setEmail(email);
        model.setPassword(password);
        EXPECT_EQ(model.canSubmit(now), can) << "'" << email << "' '" << password.size() << "'";
    }
    account.setServers({{"global", "Worldwide"}, {"russia", "Russia"}});
    submit();
    ASSERT_EQ(account.calls.size(), 1u);
    EXPECT_EQ(account.calls[0]->email, "ada@example.com");
    EXPECT_EQ(account.calls[0]->password, "pw");
    EXPECT_EQ(account.calls[0]->server, "global") << "no choice: the account's first server";
    EXPECT_EQ(model.email(), " ada@example.com\n") << "the field keeps what was typed";
    EXPECT_TRUE(model.phase().isSigningIn());
    EXPECT_FALSE(model.canSubmit(now));
    account.answer(0, People{person("p1", "Ada", "L")});

    // The success just before emptied the password, so it has to be typed again or the submit
    // would be refused.
    model.setPassword("pw");
    model.setServerID("russia");
    submit();
    EXPECT_EQ(account.calls[1]->server, "russia");
    account.answer(1, People{});

    account.setServers({});
    // Clears the earlier choice of "russia", so that the empty server list alone decides what is
    // sent.
    model.setServerID(std::nullopt);
    model.setPassword("pw");
    submit();
    EXPECT_EQ(account.calls[2]->server, std::nullopt) << "no servers: no server";
}

TEST_F(ModelTest, ASuccessEmptiesThePasswordKeepsTheEmailAndThenCallsTheHandler)
{
    fill();
    // Created after fill(), so it counts only the change made by the success and not the typing.
    FeatureSettingsTests::SignalCounter passwordSpy(&model, &SignInModel::passwordChanged);
    std::vector<std::string> seenAtSuccess;
    // The handler looks at the model from inside the call: the password must already be empty and
    // the phase idle by then, so a handler can act on a finished form.
    model.submit(account, [&](const People& people) {
        seenAtSuccess.push_back(model.password());
        successes.push_back(people);
        EXPECT_EQ(model.phase(), SignInModel::Phase::idle());
    });
    account.answer(0, People{person("p1", "Ada", "Lovelace")});
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0][0].id, "p1");
    EXPECT_EQ(seenAtSuccess, std::vector<std::string>{""});
    EXPECT_EQ(model.email(), "ada@example.com");
    EXPECT_EQ(passwordSpy.count(), 1);
}

// Cancelling returns the form to idle at once and requests a stop, but the account may still
// deliver a result. That late success must neither call the handler nor empty the password.
TEST_F(ModelTest, ACancelledAttemptChangesNothingWhenItsResultArrives)
{
    fill();
    submit();
    model.cancel();
    EXPECT_EQ(model.phase(), SignInModel::Phase::idle());
    EXPECT_TRUE(account.calls[0]->stop.stop_requested());
    account.answer(0, People{person("p1", "Ada", "L")});
    EXPECT_TRUE(successes.empty());
    EXPECT_EQ(model.password(), "secret");

    // A failure stays through a cancel with no attempt.
    submit();
    // The second submit has index 1, although the first was cancelled. It was accepted without a
    // new fill() because the password survived the cancel.
    fail(1, CorlaError::invalidCredentials());
    model.cancel();
    EXPECT_TRUE(model.phase().isFailed());
    // An unchanged e-mail clears nothing; a changed one does (no retry time).
    model.setEmail("ada@example.com");
    EXPECT_TRUE(model.phase().isFailed());
    model.setEmail("ada@example.org");
    EXPECT_EQ(model.phase(), SignInModel::Phase::idle());
}

// The late cancellation of a superseded attempt once set the phase back to idle while the
// newer attempt ran, which let a third sign-in start beside it.
TEST_F(ModelTest, ASupersededAttemptsLateCancellationNeverFreesTheFormWhileANewerOneRuns)
{
    fill();
    submit();                 // A hangs
    model.cancel();           // the user gives up on it; its cancellation is still on its way
    submit();                 // B
    ASSERT_EQ(account.calls.size(), 2u);
    EXPECT_TRUE(model.phase().isSigningIn());

    account.answer(0, std::unexpected(AccountError(Platform::Cancelled{}))); // A's late cancellation
    EXPECT_TRUE(model.phase().isSigningIn()) << "only the current attempt may change the phase";
    EXPECT_FALSE(model.canSubmit(now));
    submit();
    EXPECT_EQ(account.calls.size(), 2u) << "no third attempt beside B";
    // A has been answered by now, so the one call still running is B.
    EXPECT_EQ(account.running(), 1u);

    // The late cancellation must not have detached B either: its result still ends the phase and
    // reaches the handler.
    account.answer(1, People{person("p2", "Bo", "B")});
    EXPECT_EQ(model.phase(), SignInModel::Phase::idle());
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0][0].id, "p2");
}

// A cancellation reported for the attempt in progress is not a failure: no message is shown, and
// the fields are kept, so the form can be submitted again right away.
TEST_F(ModelTest, ACancellationOfTheCurrentAttemptByTheAccountReturnsToIdle)
{
    fill();
    submit();
    account.answer(0, std::unexpected(AccountError(Platform::Cancelled{})));
    EXPECT_EQ(model.phase(), SignInModel::Phase::idle());
    EXPECT_TRUE(model.canSubmit(now));
}
