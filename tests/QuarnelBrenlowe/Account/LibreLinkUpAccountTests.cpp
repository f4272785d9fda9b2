/*
 * Drives a LibreLinkUpAccount through its saved sign-in look-up, sign-out, patient selection and
 * server list, with credentials held in memory and the keyring's answer held back by a promise. A
 * test first sees the account while the look-up is pending, then releases the answer through the
 * fixture and waits for the look-up to end. Change events gather in one vector, so the tests can
 * check which were reported, how many and in what order. The promise takes one value, so a test
 * can release the answer once; later look-ups get that same answer.
 */
#include "QuarnelBrenlowe/Account/LibreLinkUpAccount.h"

#include "LibreLinkUp/Client/LibreLinkUpSession.h"
#include "LibreLinkUp/Credentials/InMemoryCredentialStore.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <future>

using namespace QuarnelBrenlowe;
using Change = LibreLinkUpAccount::Change;
using SavedSignIn = LibreLinkUpAccount::SavedSignIn;

namespace {

/// An account over a data source whose saved sign-in is in memory; the keyring look-up
/// answers when the test releases it.
struct AccountFixture : ::testing::Test {
    std::shared_ptr<LibreLinkUp::InMemoryCredentialStore> store = std::make_shared<LibreLinkUp::InMemoryCredentialStore>(
        LibreLinkUp::LibreLinkUpCredentials("carer@example.org", "secret"));
    std::shared_ptr<LibreLinkUp::LibreLinkUpDataSource> source = std::make_shared<LibreLinkUp::LibreLinkUpDataSource>(
        store, std::nullopt, LibreLinkUp::LibreLinkUpSession::makeURLSession());
    std::promise<SavedSignIn> keyring;
    // Shared, because the look-up may run more than once in a test: a plain future gives up its
    // value at the first get().
    std::shared_future<SavedSignIn> answer = keyring.get_future().share();
    std::vector<Change> changes;
    std::unique_ptr<LibreLinkUpAccount> account;

    void SetUp() override
    {
        // get() blocks until the promise is set, which keeps the account in its looking-up state
        // for as long as a test needs.
        account = std::make_unique<LibreLinkUpAccount>(source, [f = answer] { return f.get(); });
        account->onChange = [this](Change c) { changes.push_back(c); };
    }
    void TearDown() override
    {
        // A test that never released the answer would leave the look-up blocked in get(), so it is
        // released here before the account goes. Where the test has already answered, set_value
        // throws and the exception is dropped.
        try {
            keyring.set_value(SavedSignIn::unknown());
        } catch (const std::future_error&) {
        }
        account.reset();
    }
    void answerLookUp(SavedSignIn value)
    {
        // A second call in the same test would throw std::future_error, as the promise is then
        // already satisfied.
        keyring.set_value(std::move(value));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !account->isLookingUp(); }));
    }
};

} // namespace

TEST_F(AccountFixture, TheSavedSignInIsReadOffTheMainThreadAndReported)
{
    EXPECT_TRUE(account->isLookingUp());
    EXPECT_TRUE(account->mayHaveSavedSignIn()) << "until the keyring answers";
    EXPECT_FALSE(account->email());
    answerLookUp(SavedSignIn::account("carer@example.org"));
    EXPECT_EQ(account->savedEmail(), std::optional<std::string>("carer@example.org"));
    EXPECT_TRUE(account->mayHaveSavedSignIn());
    EXPECT_EQ(changes, (std::vector<Change>{Change::savedSignInRead}));
}

TEST_F(AccountFixture, AnUnsettledKeyringChangesNothingAndIsAskedAgainWhenTheStoreGoesLive)
{
    answerLookUp(SavedSignIn::unknown());
    EXPECT_FALSE(account->savedEmail());
    EXPECT_TRUE(account->mayHaveSavedSignIn());
    EXPECT_EQ(changes, (std::vector<Change>{Change::savedSignInRead}));

    account->storeDidChange(/*isLive=*/false, /*isDemo=*/false);
    EXPECT_FALSE(account->isLookingUp()) << "only once the store is live";
    account->storeDidChange(/*isLive=*/true, /*isDemo=*/true);
    EXPECT_FALSE(account->isLookingUp()) << "not in demo mode";
    // The promise was satisfied above, so this look-up gets "unknown" again without blocking; its
    // end is still awaited below, and brings the count of changes from 1 to 2.
    account->storeDidChange(/*isLive=*/true, /*isDemo=*/false);
    EXPECT_TRUE(account->isLookingUp());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !account->isLookingUp(); }));
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(AccountFixture, ALookUpOvertakenBySignOutIsDropped)
{
    const auto signedOut = TestSupport::runTask(account->signOut());
    // The outer value tells that the task finished, the inner one that the sign-out succeeded.
    ASSERT_TRUE(signedOut && signedOut->has_value());
    EXPECT_EQ(changes, (std::vector<Change>{Change::signedOut}));
    EXPECT_FALSE(account->mayHaveSavedSignIn());
    EXPECT_EQ(store->loadCredentials().value(), std::nullopt) << "the saved sign-in is deleted";

    // The keyring still held the account when it was read: that answer no longer counts.
    answerLookUp(SavedSignIn::account("carer@example.org"));
    EXPECT_FALSE(account->savedEmail());
    EXPECT_FALSE(account->mayHaveSavedSignIn());
    EXPECT_EQ(changes, (std::vector<Change>{Change::signedOut})) << "no savedSignInRead after the sign-out";
}

TEST_F(AccountFixture, SelectionsReachTheDataSourceInOrderEachWithItsOwnEvent)
{
    answerLookUp(SavedSignIn::account("carer@example.org"));
    // Drops the savedSignInRead event, so that the two changes awaited below come from the
    // selections alone.
    changes.clear();
    account->selectPatient(std::string("a"));
    account->selectPatient(std::string("b"));
    EXPECT_TRUE(changes.empty()) << "returns at once";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes, (std::vector<Change>{Change::followAccount, Change::followAccount}));
    // "b" was selected last, so finding it here shows that the earlier "a" did not land after it.
    EXPECT_EQ(source->selectedPatientID(), std::optional<std::string>("b"));
}

TEST_F(AccountFixture, NoPeopleAreAskedForWithoutASignInAndTheServersAreListed)
{
    answerLookUp(SavedSignIn::none());
    EXPECT_FALSE(account->mayHaveSavedSignIn());
    ASSERT_TRUE(TestSupport::runTask(account->loadPatients(), std::chrono::milliseconds(2000)))
        << "returns at once, no request";
    EXPECT_TRUE(account->patients().empty());

    const auto servers = account->servers();
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers[0].id, std::string("global"));
    EXPECT_EQ(servers[0].title, std::string("Worldwide"));
    EXPECT_EQ(servers[1].id, std::string("russia"));
    EXPECT_EQ(servers[2].id, std::string("china"));
    EXPECT_FALSE(account->recoverySuggestion(corla::CorlaError::termsAcceptanceRequired()))
        << "no step known: the views use their own words";
}
