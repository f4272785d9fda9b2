/*
 * Checks the store that keeps one LibreLinkUp sign-in as a keyring item, with the address as
 * account, the password as secret and the hints beside it. The fixture tests use a real secret
 * service: the store does the work, while raw keyring calls inspect the items or write ones the
 * store would not. The last tests replace the keyring functions with scripted answers and compare
 * the recorded calls, which shows the order of listing, adding, updating and removing. Locked,
 * damaged and half-saved states must each give a definite answer and not pass for an empty
 * keyring.
 */
#include "LibreLinkUp/Credentials/KeychainCredentialStore.h"

#include "LibreLinkUp/support/PrivateSecretService.h"

#include <gtest/gtest.h>

#include <map>

using namespace LibreLinkUp;
using LibreLinkUpTests::PrivateSecretService;

namespace {

// The fixture deletes every item under this name before and after a test, so it must be one that
// no real sign-in uses.
constexpr const char* testService = "app.quarnel.brenlowe.librelinkup.test";

// The keyring store against a real gnome-keyring on a private session bus.
class KeychainStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QB_REQUIRE_SECRET_SERVICE();
        // The tests count items, so anything left under the service from before would change their
        // results.
        PrivateSecretService::shared().removeItems(testService);
    }
    void TearDown() override
    {
        // Without a working service there is nothing to tidy up.
        if (PrivateSecretService::shared().failure().isEmpty()) {
            // A test may have locked the keyring and stopped at a failed assertion before
            // unlocking it; the next test needs it open.
            PrivateSecretService::shared().unlockDefaultCollection();
            PrivateSecretService::shared().removeItems(testService);
        }
    }

    // Every item of the service, secrets included, as the keyring holds them.
    std::vector<KeychainItem> items() const
    {
        // No account is given, so items of all accounts are returned; the tests rely on this to
        // find leftovers.
        return raw.copyMatching({testService, std::nullopt, KeychainQuery::Limit::all, true}).items;
    }

    // Goes around the store, to see what it really wrote and to plant items it would not write
    // itself.
    KeychainFunctions raw = KeychainFunctions::secretService();
    KeychainCredentialStore store{testService};
};

using SavedSignIn = KeychainCredentialStore::SavedSignIn;
using Loaded = std::expected<std::optional<LibreLinkUpCredentials>, CredentialStoreError>;

} // namespace

TEST_F(KeychainStoreTest, SavesLoadsReplacesAndDeletesOneSignIn)
{
    // Nothing saved yet.
    EXPECT_EQ(store.loadCredentials(), Loaded(std::nullopt));
    EXPECT_EQ(store.savedSignIn(), SavedSignIn::none());
    // Deleting when nothing is saved counts as success.
    EXPECT_TRUE(store.deleteCredentials());

    // The non-ASCII letter and the trailing space show that a password is kept exactly; trimming
    // it would break the sign-in.
    const LibreLinkUpCredentials ada("ada@example.com", "pässword ");
    ASSERT_TRUE(store.saveCredentials(ada));
    EXPECT_EQ(store.loadCredentials(), Loaded(ada));
    EXPECT_EQ(store.savedSignIn(), SavedSignIn::account("ada@example.com"));
    // Has to stop the test on failure, since the lines below index the first item.
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].label, "Quarnel Brenlowe — LibreLinkUp");
    EXPECT_EQ(items()[0].data, "pässword ");
    EXPECT_FALSE(items()[0].hints) << "a new item has no hints until they are saved";
    EXPECT_EQ(store.loadHints("ada@example.com"), LibreLinkUpHints{});

    // The half second shows that the time is not rounded when it is written and read back.
    const LibreLinkUpHints hints{"eu", "4.16.0", 1'800'000'123.5};
    ASSERT_TRUE(store.saveHints(hints, "ada@example.com"));
    EXPECT_EQ(store.loadHints("ada@example.com"), hints);
    EXPECT_EQ(store.loadHints("bob@example.com"), LibreLinkUpHints{});

    // The same account again: only the password changes; label and hints stay.
    ASSERT_TRUE(store.saveCredentials(LibreLinkUpCredentials("ada@example.com", "new")));
    // Still a single item, so the save changed the existing one and did not add another.
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].data, "new");
    EXPECT_EQ(items()[0].label, "Quarnel Brenlowe — LibreLinkUp");
    EXPECT_EQ(store.loadHints("ada@example.com"), hints);

    // Another account replaces it, without its hints.
    const LibreLinkUpCredentials bob("bob@example.com", "pw");
    ASSERT_TRUE(store.saveCredentials(bob));
    // Bob's item was added and Ada's removed; two items here would mean the old sign-in stayed in
    // the keyring.
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(store.loadCredentials(), Loaded(bob));
    EXPECT_EQ(store.loadHints("bob@example.com"), LibreLinkUpHints{});
    EXPECT_EQ(store.loadHints("ada@example.com"), LibreLinkUpHints{});

    // Letter case makes another account: only the new address remains.
    const LibreLinkUpCredentials bobUpper("Bob@example.com", "pw");
    ASSERT_TRUE(store.saveCredentials(bobUpper));
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].account, "Bob@example.com");

    ASSERT_TRUE(store.deleteCredentials());
    EXPECT_EQ(PrivateSecretService::shared().countItems(testService), 0);
    EXPECT_EQ(store.loadCredentials(), Loaded(std::nullopt));
    EXPECT_EQ(store.savedSignIn(), SavedSignIn::none());
}

TEST_F(KeychainStoreTest, HintsRoundTripAndDamagedHintsReadAsEmpty)
{
    // Hints for an address without an item: success, nothing written.
    EXPECT_TRUE(store.saveHints(LibreLinkUpHints{"us", std::nullopt, std::nullopt}, "ada@example.com"));
    EXPECT_EQ(PrivateSecretService::shared().countItems(testService), 0);

    ASSERT_TRUE(store.saveCredentials(LibreLinkUpCredentials("ada@example.com", "pw")));
    // The absent time must come back as absent, not as zero.
    const LibreLinkUpHints withoutLock{"us", "4.12.0", std::nullopt};
    ASSERT_TRUE(store.saveHints(withoutLock, "ada@example.com"));
    EXPECT_EQ(store.loadHints("ada@example.com"), withoutLock);
    EXPECT_EQ(items()[0].data, "pw") << "a hints write leaves the password alone";

    // Writes the hints directly and leaves the password out of the change. This text lacks its
    // closing brace, so it does not parse as JSON.
    ASSERT_EQ(raw.update({testService, "ada@example.com", KeychainQuery::Limit::all, false},
                         {std::nullopt, std::string("{\"region\": 5")}),
              KeychainStatus::success);
    EXPECT_EQ(store.loadHints("ada@example.com"), LibreLinkUpHints{});
    // This one parses, but the region is a number where a text is needed. Both kinds of damage
    // give empty hints and no error.
    ASSERT_EQ(raw.update({testService, "ada@example.com", KeychainQuery::Limit::all, false},
                         {std::nullopt, std::string("{\"region\": 5}")}),
              KeychainStatus::success);
    EXPECT_EQ(store.loadHints("ada@example.com"), LibreLinkUpHints{});
}

TEST_F(KeychainStoreTest, ItemsWrittenByOthersAreReadAsTheStoreDefines)
{
    // An account with white space around it loads trimmed; the saved sign-in reports it as stored.
    ASSERT_EQ(raw.add({testService, " ada@example.com\n", "x", "pw"}), KeychainStatus::success);
    EXPECT_EQ(store.loadCredentials(), Loaded(LibreLinkUpCredentials("ada@example.com", "pw")));
    // The two calls differ on purpose: a load trims the address, while the saved sign-in gives the
    // text under which the item is stored.
    EXPECT_EQ(store.savedSignIn(), SavedSignIn::account(" ada@example.com\n"));
    // The keyring itself rejects a second item with the same service and account, which is the
    // answer a save has to turn into an update.
    EXPECT_EQ(raw.add({testService, " ada@example.com\n", "x", "pw"}), KeychainStatus::duplicateItem);
    // Each part plants its own item, so the one before must go or the store would see two
    // accounts.
    PrivateSecretService::shared().removeItems(testService);

    // A password that is not UTF-8 makes the item unreadable.
    ASSERT_EQ(raw.add({testService, "ada@example.com", "x", std::string("\xff\xfe", 2)}), KeychainStatus::success);
    // The bytes ff and fe occur in no valid UTF-8 text. The load reports damage and does not claim
    // that nothing is saved.
    EXPECT_EQ(store.loadCredentials(), Loaded(std::unexpected(CredentialStoreError::unreadableItem())));
    PrivateSecretService::shared().removeItems(testService);

    // An empty password loads as such (the data source treats it as incomplete).
    ASSERT_EQ(raw.add({testService, "ada@example.com", "x", ""}), KeychainStatus::success);
    EXPECT_EQ(store.loadCredentials(), Loaded(LibreLinkUpCredentials("ada@example.com", "")));
}

TEST_F(KeychainStoreTest, AfterAHalfFinishedSaveTheNewestAccountWinsAndTheNextSaveCleansUp)
{
    // A save that added Bob's item but failed to remove Ada's leaves both.
    ASSERT_TRUE(store.saveCredentials(LibreLinkUpCredentials("ada@example.com", "a")));
    // Added directly, because a save through the store would also remove Ada's item.
    ASSERT_EQ(raw.add({testService, "bob@example.com", KeychainCredentialStore::itemLabel, "b"}),
              KeychainStatus::success);
    // Makes Ada's item the one changed last. A choice by time of change would now return her, but
    // the load must return Bob, whose item was added later.
    ASSERT_TRUE(store.saveHints(LibreLinkUpHints{"de", std::nullopt, std::nullopt}, "ada@example.com"));

    // Never a silent switch back to the older account, even after its item changed last.
    EXPECT_EQ(store.loadCredentials(), Loaded(LibreLinkUpCredentials("bob@example.com", "b")));
    EXPECT_EQ(store.savedSignIn(), SavedSignIn::account("bob@example.com"));

    // Bob's item exists already, so it gets the new password, and the same save removes Ada's.
    ASSERT_TRUE(store.saveCredentials(LibreLinkUpCredentials("bob@example.com", "b2")));
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].account, "bob@example.com");
    EXPECT_EQ(items()[0].data, "b2");
}

TEST_F(KeychainStoreTest, ALockedKeyringIsReportedAndNeverPrompted)
{
    ASSERT_TRUE(store.saveCredentials(LibreLinkUpCredentials("ada@example.com", "pw")));
    ASSERT_TRUE(store.saveHints(LibreLinkUpHints{"eu", std::nullopt, std::nullopt}, "ada@example.com"));
    // From here on the keyring must answer with a status at once, as no one is there to enter a
    // password.
    ASSERT_TRUE(PrivateSecretService::shared().lockDefaultCollection());

    const auto locked = std::unexpected(CredentialStoreError::keychain(KeychainStatus::interactionNotAllowed));
    EXPECT_EQ(store.loadCredentials(), Loaded(locked));
    // Unknown and not none: a locked keyring says nothing about whether a sign-in is saved, so
    // callers must not take it for signed out.
    EXPECT_EQ(store.savedSignIn(), SavedSignIn::unknown());
    // loadHints has no way to return an error, so a locked keyring looks the same as no hints.
    EXPECT_EQ(store.loadHints("ada@example.com"), LibreLinkUpHints{});
    EXPECT_EQ(store.saveCredentials(LibreLinkUpCredentials("bob@example.com", "pw")),
              std::unexpected(CredentialStoreError::keychain(KeychainStatus::interactionNotAllowed)));
    EXPECT_EQ(store.saveHints(LibreLinkUpHints{}, "ada@example.com"),
              std::unexpected(CredentialStoreError::keychain(KeychainStatus::interactionNotAllowed)));

    ASSERT_TRUE(PrivateSecretService::shared().unlockDefaultCollection());
    // Ada's sign-in and hints are still there, so the refused saves of Bob's credentials and of
    // empty hints changed nothing.
    EXPECT_EQ(store.loadCredentials(), Loaded(LibreLinkUpCredentials("ada@example.com", "pw")));
    EXPECT_EQ(store.loadHints("ada@example.com"), (LibreLinkUpHints{"eu", std::nullopt, std::nullopt}));
}

TEST_F(KeychainStoreTest, TextsTheKeyringCannotHoldAreRefusedNotSent)
{
    // The byte ff makes the address invalid UTF-8. The escape ends at the @, which is not a hex
    // digit.
    const std::string broken("ada\xff@example.com");
    const auto refused = std::unexpected(CredentialStoreError::keychain(KeychainStatus::invalidParameter));
    EXPECT_EQ(store.saveCredentials(LibreLinkUpCredentials(broken, "pw")), refused);
    // Reading hints cannot report the bad address and gives empty ones, while both saves return
    // the invalid parameter status.
    EXPECT_EQ(store.loadHints(broken), LibreLinkUpHints{});
    EXPECT_EQ(store.saveHints(LibreLinkUpHints{"eu", std::nullopt, std::nullopt}, broken), refused);
    EXPECT_EQ(PrivateSecretService::shared().countItems(testService), 0);
    EXPECT_EQ(CredentialStoreError::keychain(KeychainStatus::invalidParameter).failureReason(),
              QStringLiteral("The keyring can’t hold this text."));
}

namespace {

// A keyring substitute whose answers a test sets, for outcomes a healthy keyring never gives.
struct ScriptedKeychain {
    // Returned for every listing, whatever the query asks for.
    KeychainMatch listing;
    std::int32_t addStatus = KeychainStatus::success;
    // Status by account for removals; an account without an entry is removed with success.
    std::map<std::string, std::int32_t> removeStatus;
    // Each call in order with its account, so a test can check the sequence and not only the
    // result.
    std::vector<std::string> calls;

    KeychainFunctions functions()
    {
        // The functions point back to this object, so it must stay in place and outlive the store;
        // the tests declare it before the store for that reason.
        return KeychainFunctions{
            [this](const KeychainQuery& q) {
                calls.push_back("copy");
                (void)q;
                return listing;
            },
            [this](const KeychainNewItem& item) {
                calls.push_back("add " + item.account);
                return addStatus;
            },
            [this](const KeychainQuery& q, const KeychainChanges& c) {
                // Notes which fields are changed, so a save that also touched the hints would show
                // up. A star stands for a query without an account.
                calls.push_back("update " + q.account.value_or("*") + (c.data ? " data" : "") + (c.hints ? " hints" : ""));
                return KeychainStatus::success;
            },
            [this](const KeychainQuery& q) {
                calls.push_back("remove " + q.account.value_or("*"));
                const auto it = removeStatus.find(q.account.value_or(""));
                return it == removeStatus.end() ? KeychainStatus::success : it->second;
            },
        };
    }
};

// The item has no secret unless the test sets one afterwards.
KeychainItem itemFor(std::optional<std::string> account)
{
    KeychainItem item;
    item.account = std::move(account);
    return item;
}

} // namespace

TEST(KeychainCredentialStore, SaveTurnsADuplicateIntoAnUpdateAndStopsAtTheFirstFailedRemoval)
{
    ScriptedKeychain keychain;
    // The new account is not listed, and one item has no account. That item gets no removal call,
    // as the expected calls below show.
    keychain.listing = {KeychainStatus::success,
                        {itemFor("a@x"), itemFor(std::nullopt), itemFor("b@x"), itemFor("c@x")}};
    // The listing did not show the new account, yet adding it reports a duplicate, so the save
    // must fall back to an update.
    keychain.addStatus = KeychainStatus::duplicateItem;
    // An item that is already gone is as good as removed, so the save goes on to the next one.
    keychain.removeStatus["b@x"] = KeychainStatus::itemNotFound;
    // Any other failure ends the save and becomes its result.
    keychain.removeStatus["c@x"] = -61;
    KeychainCredentialStore store("s", keychain.functions());

    EXPECT_EQ(store.saveCredentials(LibreLinkUpCredentials("n@x", "pw")),
              std::unexpected(CredentialStoreError::keychain(-61)));
    // The new password is written before old accounts are removed, so a failed removal can leave
    // an extra item but never loses the new sign-in. The update carries only the password, which
    // keeps existing hints.
    EXPECT_EQ(keychain.calls,
              (std::vector<std::string>{"copy", "add n@x", "update n@x data", "remove a@x", "remove b@x", "remove c@x"}));

    // A failed listing ends a save or a delete before anything is written.
    keychain.calls.clear();
    keychain.listing = {KeychainStatus::authorizationFailed, {}};
    EXPECT_EQ(store.saveCredentials(LibreLinkUpCredentials("n@x", "pw")),
              std::unexpected(CredentialStoreError::keychain(KeychainStatus::authorizationFailed)));
    EXPECT_EQ(store.deleteCredentials(),
              std::unexpected(CredentialStoreError::keychain(KeychainStatus::authorizationFailed)));
    // One listing for the save and one for the delete, with no add, update or remove after either.
    EXPECT_EQ(keychain.calls, (std::vector<std::string>{"copy", "copy"}));
    EXPECT_EQ(store.savedSignIn(), SavedSignIn::unknown());
}

TEST(KeychainCredentialStore, OddAnswersOfTheKeyring)
{
    ScriptedKeychain keychain;
    KeychainCredentialStore store("s", keychain.functions());

    // An item without an account: unreadable for a load, unknown for the saved sign-in.
    keychain.listing = {KeychainStatus::success, {itemFor(std::nullopt)}};
    // With a secret in place, only the missing account can be what makes the item unreadable.
    keychain.listing.items[0].data = "pw";
    EXPECT_EQ(store.loadCredentials(), Loaded(std::unexpected(CredentialStoreError::unreadableItem())));
    EXPECT_EQ(store.savedSignIn(), SavedSignIn::unknown());

    // An item without a secret is unreadable; an empty account text is unknown.
    keychain.listing = {KeychainStatus::success, {itemFor("")}};
    EXPECT_EQ(store.loadCredentials(), Loaded(std::unexpected(CredentialStoreError::unreadableItem())));
    EXPECT_EQ(store.savedSignIn(), SavedSignIn::unknown());

    // A success with no item at all is nothing saved for a load.
    keychain.listing = {KeychainStatus::success, {}};
    // An empty list is treated as nothing saved even though the status is success, so the load
    // must not reach for a first item.
    EXPECT_EQ(store.loadCredentials(), Loaded(std::nullopt));

    keychain.listing = {KeychainStatus::userCanceled, {}};
    // The keyring's status is passed on unchanged, so the error text can tell a dismissed request
    // from a locked keyring.
    EXPECT_EQ(store.loadCredentials(), Loaded(std::unexpected(CredentialStoreError::keychain(KeychainStatus::userCanceled))));
    EXPECT_EQ(store.savedSignIn(), SavedSignIn::unknown());
}
