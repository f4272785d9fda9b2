/*
 * Checks that a sign-in works from the typed fields through to the stored credentials, and that
 * refusals by the service or the keyring come back as the right failure. Each test first calls
 * make() with a credential store, which builds the source and the account and fills in the form;
 * it may then queue a reply at the peer or change the password. signIn() runs the attempt to its
 * end, after which the test reads the model, the peer's request count and the keyring.
 */
#include "FeatureSettings/SignIn/SignInModel.h"

#include "FeatureSettings/support/LoopbackAccount.h"
#include "LibreLinkUp/Credentials/KeychainCredentialStore.h"
#include "LibreLinkUp/DataSourceFixture.h"
#include "LibreLinkUp/support/PrivateSecretService.h"

#include <gtest/gtest.h>

using namespace FeatureSettings;
using namespace FeatureSettingsTests;
using LibreLinkUp::KeychainCredentialStore;
using LibreLinkUp::Testing::PeerResponse;
using LibreLinkUpTests::PrivateSecretService;
using corla::CorlaError;

namespace {

// The tests' items are kept under this service name and removed before and after each test, so a
// count of 0 or 1 reflects that test alone.
constexpr const char* testService = "app.quarnel.brenlowe.librelinkup.onboarding-test";

/// The sign-in form's model, through an account over the real data source, against the
/// loopback service and a real keyring on a private bus.
class SignInEndToEnd : public LibreLinkUp::Testing::DataSourceTest {
protected:
    void SetUp() override
    {
        QB_REQUIRE_SECRET_SERVICE();
        PrivateSecretService::shared().removeItems(testService);
    }
    void TearDown() override
    {
        // The account was built over the base fixture's source, so it goes before the base tears
        // down.
        account.reset();
        DataSourceTest::TearDown();
        // GoogleTest runs TearDown even when SetUp skipped or failed, so the keyring is touched
        // only if its service came up.
        if (PrivateSecretService::shared().failure().isEmpty()) {
            PrivateSecretService::shared().removeItems(testService);
        }
    }

    void make(std::shared_ptr<const LibreLinkUp::CredentialStoring> store)
    {
        makeSource(std::move(store));
        account = std::make_unique<LoopbackAccount>(*source);
        // The added spaces let the success test show that the address is trimmed on its way to the
        // account.
        model.setEmail(" " + peer.account.email + " ");
        model.setPassword(peer.account.password);
    }

    /// Submits and waits for the attempt to end.
    void signIn()
    {
        model.submit(*account, [this](const std::vector<corla::Patient>& people) { signedIn = people; });
        ASSERT_TRUE(waitUntil([this] { return !model.phase().isSigningIn(); })) << "the sign-in did not end";
    }

    std::unique_ptr<LoopbackAccount> account;
    SignInModel model{[this] { return clock.now(); }};
    // Stays empty unless the success handler ran, which tells a refused sign-in from one that
    // returned no people.
    std::optional<std::vector<corla::Patient>> signedIn;
};

} // namespace

TEST_F(SignInEndToEnd, ASuccessfulSignInIsSavedInTheKeyringAndEmptiesThePassword)
{
    make(std::make_shared<KeychainCredentialStore>(testService));
    signIn();
    ASSERT_TRUE(signedIn);
    ASSERT_EQ(signedIn->size(), 1u);
    EXPECT_EQ((*signedIn)[0].displayName(), "Ada Lovelace");
    EXPECT_EQ(model.phase(), SignInModel::Phase::idle());
    EXPECT_EQ(model.password(), "");
    EXPECT_EQ(account->email(), peer.account.email) << "sent trimmed";
    EXPECT_EQ(peer.signInCount(), 1);
    EXPECT_EQ(PrivateSecretService::shared().countItems(testService), 1);
    // Reads through a second store object, so the credentials must come from the keyring and not
    // from the first store's memory. The assertion below checks both that the read succeeded and
    // that it found something.
    const auto saved = KeychainCredentialStore(testService).loadCredentials();
    ASSERT_TRUE(saved && *saved);
    EXPECT_EQ(saved->value().email(), peer.account.email);
}

TEST_F(SignInEndToEnd, AWrongPasswordIsRefusedAndNothingIsSaved)
{
    make(std::make_shared<KeychainCredentialStore>(testService));
    // Replaces the correct password that make() typed, so the peer itself turns the attempt down.
    model.setPassword("wrong horse");
    signIn();
    EXPECT_FALSE(signedIn);
    ASSERT_TRUE(model.phase().isFailed());
    EXPECT_EQ(model.phase().failure->error, CorlaError::invalidCredentials());
    EXPECT_EQ(model.phase().failure->title, "Email or password not recognized");
    EXPECT_EQ(model.submitTitle(), "Sign In");
    EXPECT_EQ(PrivateSecretService::shared().countItems(testService), 0);
    model.setPassword(peer.account.password);
    EXPECT_EQ(model.phase(), SignInModel::Phase::idle()) << "retyping clears a failure without a retry time";
}

TEST_F(SignInEndToEnd, ALockoutHoldsTheFormUntilTheServiceAcceptsSignInsAgain)
{
    make(std::make_shared<KeychainCredentialStore>(testService));
    // Queued before signIn(), so the login request receives this lockout of 300 seconds in place
    // of the peer's normal answer.
    peer.enqueue("/llu/auth/login", PeerResponse::json(R"({"status":429,"data":{"data":{"lockout":300}}})", 429));
    signIn();
    ASSERT_TRUE(model.phase().isFailed());
    const SignInFailure failure = *model.phase().failure;
    ASSERT_TRUE(failure.error && failure.error->kind() == CorlaError::Kind::rateLimited);
    ASSERT_TRUE(failure.retryAt);
    EXPECT_GT(*failure.retryAt, clock.now());
    EXPECT_FALSE(model.canSubmit(clock.now()));
    // The handler may be empty because the model refuses this submit during the lockout; the count
    // of 1 is the earlier request.
    model.submit(*account, {});
    EXPECT_EQ(peer.signInCount(), 1) << "no request while the lockout lasts";
    EXPECT_EQ(model.submitTitle(), "Try Again");
}

TEST_F(SignInEndToEnd, ATermsStepAsksTheUserToActInTheApp)
{
    make(std::make_shared<KeychainCredentialStore>(testService));
    // The pending step in this reply, and not an HTTP error, is what must come out as
    // termsAcceptanceRequired.
    peer.enqueue("/llu/auth/login",
                 PeerResponse::json(R"({"status":4,"data":{"step":{"type":"tou","componentName":"AcceptDocument"},)"
                                    R"("user":{"id":"u1"},"authTicket":{"token":"t","expires":1,"duration":1}}})"));
    signIn();
    ASSERT_TRUE(model.phase().isFailed());
    EXPECT_EQ(model.phase().failure->error, CorlaError::termsAcceptanceRequired());
    EXPECT_EQ(model.phase().failure->symbolName, "iphone.badge.exclamationmark");
    EXPECT_EQ(model.submitTitle(), "Try Again");
}

TEST_F(SignInEndToEnd, WithoutAKeyringTheSignInFailsInTheKeyringsWords)
{
    // All four keyring operations answer notAvailable, so the store can neither read nor save. The
    // password is right and no reply is queued, which leaves the keyring as the cause of the
    // failure.
    LibreLinkUp::KeychainFunctions absent;
    absent.copyMatching = [](const LibreLinkUp::KeychainQuery&) {
        return LibreLinkUp::KeychainMatch{LibreLinkUp::KeychainStatus::notAvailable, {}};
    };
    absent.add = [](const LibreLinkUp::KeychainNewItem&) { return LibreLinkUp::KeychainStatus::notAvailable; };
    absent.update = [](const LibreLinkUp::KeychainQuery&, const LibreLinkUp::KeychainChanges&) {
        return LibreLinkUp::KeychainStatus::notAvailable;
    };
    absent.remove = [](const LibreLinkUp::KeychainQuery&) { return LibreLinkUp::KeychainStatus::notAvailable; };
    make(std::make_shared<KeychainCredentialStore>(testService, absent));
    signIn();
    EXPECT_FALSE(signedIn);
    ASSERT_TRUE(model.phase().isFailed());
    const SignInFailure& failure = *model.phase().failure;
    // The failure comes from the store and not from the service, so there is no CorlaError, and
    // the keyring's own message serves as guidance.
    EXPECT_EQ(failure.error, std::nullopt);
    EXPECT_EQ(failure.title, "Couldn’t sign in");
    EXPECT_TRUE(failure.guidance.starts_with("No keyring is available on this computer.")) << failure.guidance;
    // The account must not report an e-mail as signed in when the attempt failed.
    EXPECT_EQ(account->email(), std::nullopt);
}
