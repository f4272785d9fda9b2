/*
 * Checks the credential store kept in memory, the texts and equality of store errors, and the
 * vault that runs store calls away from the caller's thread. The store ties hints to the exact
 * address of the saved account. The vault runs the units passed to perform one after another in
 * call order and hands back their results, errors included, while a hints read does not wait for
 * them. A probe store records the thread of a hints read, so the vault tests need no real keyring.
 */
#include "LibreLinkUp/Credentials/CredentialStoreError.h"
#include "LibreLinkUp/Credentials/CredentialVault.h"
#include "LibreLinkUp/Credentials/InMemoryCredentialStore.h"

#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <unordered_set>

using namespace LibreLinkUp;

namespace {

using Loaded = std::expected<std::optional<LibreLinkUpCredentials>, CredentialStoreError>;

// Every field is set, so a comparison with empty hints fails if even one of them is kept by
// mistake.
LibreLinkUpHints someHints()
{
    return LibreLinkUpHints{"eu", "4.16.0", 1'800'000'000.0};
}

} // namespace

TEST(InMemoryCredentialStore, KeepsHintsOnlyForTheSavedAccount)
{
    // Built without credentials, given hints are dropped.
    InMemoryCredentialStore empty(std::nullopt, someHints());
    // A mismatch is no error here: the store answers with empty hints, for an empty address too.
    EXPECT_EQ(empty.loadHints("a@example.com"), LibreLinkUpHints{});
    EXPECT_EQ(empty.loadHints(""), LibreLinkUpHints{});

    InMemoryCredentialStore store(LibreLinkUpCredentials("a@example.com", "pw"), someHints());
    EXPECT_EQ(store.loadHints("a@example.com"), someHints());
    EXPECT_EQ(store.loadHints("A@example.com"), LibreLinkUpHints{}) << "letter case counts";

    // Same address again: hints stay, password changes.
    ASSERT_TRUE(store.saveCredentials(LibreLinkUpCredentials("a@example.com", "new")));
    EXPECT_EQ(store.loadHints("a@example.com"), someHints());
    EXPECT_EQ(store.loadCredentials()->value().password(), "new");

    // Hints for another address change nothing.
    ASSERT_TRUE(store.saveHints(LibreLinkUpHints{"us", std::nullopt, std::nullopt}, "b@example.com"));
    EXPECT_EQ(store.loadHints("a@example.com"), someHints());

    // The same address in other letter case is another account: hints are forgotten.
    ASSERT_TRUE(store.saveCredentials(LibreLinkUpCredentials("A@example.com", "pw")));
    // Neither spelling has hints now: the new account starts without any, and the old one is no
    // longer the saved one.
    EXPECT_EQ(store.loadHints("A@example.com"), LibreLinkUpHints{});
    EXPECT_EQ(store.loadHints("a@example.com"), LibreLinkUpHints{});

    // Now the address matches the saved account exactly, so the same call that changed nothing for
    // Bob's address takes effect.
    ASSERT_TRUE(store.saveHints(someHints(), "A@example.com"));
    EXPECT_EQ(store.loadHints("A@example.com"), someHints());

    ASSERT_TRUE(store.deleteCredentials());
    EXPECT_EQ(store.loadCredentials(), Loaded(std::nullopt));
    EXPECT_EQ(store.loadHints("A@example.com"), LibreLinkUpHints{});
}

TEST(CredentialStoreError, TextsFollowTheStatus)
{
    struct Case {
        CredentialStoreError error;
        QString reason;
        QString recovery;
    };
    // The general advice, used for each status in the table that has no better one, unknown
    // numbers included.
    const QString signInAgain = QStringLiteral("Sign in to LibreLinkUp again in Settings.");
    // The advice where access was refused or the request dismissed, since trying again can then
    // succeed without a new sign-in.
    const QString allow = QStringLiteral(
        "Choose Try Again and allow Quarnel Brenlowe to use its saved sign-in, or sign in again in Settings.");
    const Case cases[] = {
        {CredentialStoreError::keychain(-25308), QStringLiteral("The keyring is locked."),
         QStringLiteral("Unlock this computer’s keyring. Quarnel Brenlowe tries again on its own.")},
        {CredentialStoreError::keychain(-25293), QStringLiteral("The keyring refused access to the item."), allow},
        {CredentialStoreError::keychain(-128), QStringLiteral("The keyring’s request was dismissed."), allow},
        {CredentialStoreError::keychain(-25300), QStringLiteral("The item couldn’t be found in the keyring."),
         signInAgain},
        {CredentialStoreError::keychain(-4242), QStringLiteral("Keyring error -4242."), signInAgain},
        {CredentialStoreError::keychain(7), QStringLiteral("Keyring error 7."), signInAgain},
        {CredentialStoreError::unreadableItem(), QStringLiteral("The saved sign-in is damaged."), signInAgain},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as the checks below do not say which case they
        // belong to.
        SCOPED_TRACE(c.reason.toStdString());
        EXPECT_EQ(c.error.errorDescription(), QStringLiteral("Couldn’t use your LibreLinkUp sign-in from the keyring"));
        EXPECT_EQ(c.error.failureReason(), c.reason);
        EXPECT_EQ(c.error.recoverySuggestion(), c.recovery);
    }
}

TEST(CredentialStoreError, EqualityAndHashingByCaseAndStatus)
{
    EXPECT_EQ(CredentialStoreError::keychain(-25308), CredentialStoreError::keychain(-25308));
    EXPECT_NE(CredentialStoreError::keychain(-25308), CredentialStoreError::keychain(-25293));
    // The kind of error counts and not only the number, so a status of 0 must not equal an
    // unreadable item.
    EXPECT_NE(CredentialStoreError::keychain(0), CredentialStoreError::unreadableItem());
    EXPECT_EQ(CredentialStoreError::unreadableItem(), CredentialStoreError::unreadableItem());
    // The two equal keyring errors must also hash alike, or the set would hold three entries
    // instead of two.
    std::unordered_set<CredentialStoreError> set{CredentialStoreError::keychain(-1), CredentialStoreError::keychain(-1),
                                                 CredentialStoreError::unreadableItem()};
    EXPECT_EQ(set.size(), 2u);
}

namespace {

// A store whose calls can be held on their thread, to see what runs when and where.
class ProbeStore final : public CredentialStoring {
public:
    std::expected<std::optional<LibreLinkUpCredentials>, CredentialStoreError> loadCredentials() const override
    {
        return std::optional<LibreLinkUpCredentials>{};
    }
    std::expected<void, CredentialStoreError> saveCredentials(const LibreLinkUpCredentials&) const override { return {}; }
    std::expected<void, CredentialStoreError> deleteCredentials() const override { return {}; }
    LibreLinkUpHints loadHints(std::string_view email) const override
    {
        hintThread = QThread::currentThread();
        // Puts the address into the region field, so the test can see that it passed through the
        // vault unchanged.
        return LibreLinkUpHints{std::string(email), std::nullopt, std::nullopt};
    }
    std::expected<void, CredentialStoreError> saveHints(const LibreLinkUpHints&, std::string_view) const override
    {
        return {};
    }
    // Mutable because loadHints is const, and atomic because it is written on the vault's thread
    // and read on the test's.
    mutable std::atomic<QThread*> hintThread{nullptr};
};

} // namespace

TEST(CredentialVault, RunsWorkInOrderOffTheMainThreadAndPassesErrorsThrough)
{
    auto store = std::make_shared<ProbeStore>();
    CredentialVault vault(store);

    // A plain vector is enough only because units never overlap and it is read after all of them
    // have finished.
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> onMainThread{false};
    QThread* const mainThread = QThread::currentThread();
    auto unit = [&](int n) {
        // The number is captured by copy, as the parameter is gone by the time the unit runs; the
        // counters outlive the units and are shared by reference.
        return [&, n](const CredentialStoring&) {
            // fetch_add returns the count before the call, so anything but 0 means another unit is
            // still between here and fetch_sub.
            if (running.fetch_add(1) != 0)
                overlapped = true;
            if (QThread::currentThread() == mainThread)
                onMainThread = true;
            // The first unit is the slow one. If both ran at once, the second would finish after
            // about 1 ms and the order would be 2, 1.
            std::this_thread::sleep_for(std::chrono::milliseconds(n == 1 ? 30 : 1));
            order.push_back(n);
            running.fetch_sub(1);
            return n;
        };
    };
    auto first = vault.perform(unit(1));
    auto second = vault.perform(unit(2));
    auto failing = vault.perform([](const CredentialStoring&) -> std::expected<int, CredentialStoreError> {
        return std::unexpected(CredentialStoreError::keychain(-25308));
    });
    // The second task is awaited first on purpose: the order must come from the perform calls, not
    // from who waits.
    EXPECT_EQ(TestSupport::runTask(std::move(second)), 2);
    EXPECT_EQ(TestSupport::runTask(std::move(first)), 1);
    const auto failed = TestSupport::runTask(std::move(failing));
    // The outer value says that the task delivered a result; the error of the unit is the inner
    // one, checked next.
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(*failed, std::unexpected(CredentialStoreError::keychain(-25308)));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onMainThread);

    const auto none = TestSupport::runTask(vault.perform([](const CredentialStoring& s) { return s.loadCredentials(); }));
    // Three layers: the task's result, the store's answer, and the credentials, of which the probe
    // has none.
    ASSERT_TRUE(none.has_value() && none->has_value());
    EXPECT_FALSE(none->value().has_value());
}

TEST(CredentialVault, HintsDoNotWaitBehindLongWork)
{
    auto store = std::make_shared<ProbeStore>();
    CredentialVault vault(store);
    std::latch release(1);
    auto blocked = vault.perform([&release](const CredentialStoring&) {
        // Keeps the vault's work occupied until the test counts the latch down.
        release.wait();
        return 1;
    });
    // The time limit matters because a read queued behind the blocked unit could not finish before
    // the latch is released below.
    const auto hints = TestSupport::runTask(vault.hints("a@example.com"), std::chrono::seconds(5));
    ASSERT_TRUE(hints.has_value()) << "a hints read waited behind credential work";
    EXPECT_EQ(hints->region, "a@example.com");
    EXPECT_NE(store->hintThread.load(), QThread::currentThread());
    // Must come before waiting for the blocked task, which would otherwise never end.
    release.count_down();
    EXPECT_EQ(TestSupport::runTask(std::move(blocked)), 1);
}
