#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/GlucoseDataSource.h"
#include "CorlaCore/GlucoseFeed.h"
#include "CorlaCore/Patient.h"
#include "LibreLinkUp/Credentials/CredentialStoreError.h"
#include "LibreLinkUp/Credentials/CredentialStoring.h"
#include "LibreLinkUp/Credentials/CredentialVault.h"
#include "LibreLinkUp/Protocol/LibreLinkUpAccountAction.h"
#include "LibreLinkUp/Client/LibreLinkUpClient.h"
#include "LibreLinkUp/Protocol/LibreLinkUpClock.h"
#include "LibreLinkUp/Protocol/LibreLinkUpCredentials.h"
#include "LibreLinkUp/Protocol/LibreLinkUpHints.h"
#include "LibreLinkUp/Protocol/LibreLinkUpServer.h"
#include "LibreLinkUp/Client/SignInGuard.h"
#include "Platform/Cancellation.h"
#include "Platform/SharedOperation.h"

#include <qcoro/qcorotask.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace LibreLinkUp {

class LibreLinkUpSession;

/// The glucose data source of the LibreLinkUp follower service.
///
/// It turns the saved sign-in into an account with a client of its own, keeps that account
/// current while it works, tries a sign-in typed in the sign-in form on a separate candidate
/// account, remembers whom it follows, and passes on what the client learned about the
/// account (a required account action, the service's clock offset, the minimum app
/// version), saving changed hints with the sign-in.
///
/// Lives on the main thread. Operations interleave only while they wait (for the keyring
/// queues, a shared read or look-up, the client, the network); after every wait each one
/// checks that its account (the very same client object) and, for a poll, the selection
/// are still current, and drops a late result otherwise. Destroying the data source while
/// operations wait is safe: they end with `Platform::Cancelled`.
class LibreLinkUpDataSource final : public corla::GlucoseDataSource {
public:
    /// The work was replaced by newer work; never returned to a caller.
    struct Superseded {
        bool operator==(const Superseded&) const = default;
    };
    /// What the data source's operations fail with: the user-facing error, the caller's own
    /// cancellation, or the keyring's error (reading or writing the saved sign-in).
    using Error = std::variant<corla::CorlaError, Platform::Cancelled, CredentialStoreError, Superseded>;
    template <typename T>
    using Result = std::expected<T, Error>;

    /// What the store holds for one account.
    struct SavedSignIn {
        LibreLinkUpCredentials credentials;
        LibreLinkUpHints hints;
    };

    struct Account {
        LibreLinkUpCredentials credentials;
        LibreLinkUpServer server = LibreLinkUpServer::global;
        std::shared_ptr<LibreLinkUpClient> client;
        /// What is, or will be, kept in the store for this account.
        LibreLinkUpHints savedHints;
    };

    /// What is known about the saved sign-in.
    struct StoreState {
        enum class Kind { unread, read, denied, retrying };
        Kind kind = Kind::unread;
        /// For `retrying`: the continuous-clock instant before which the store is not read again.
        double at = 0;
        /// For `retrying`: failed reads in a row, at least 1.
        std::int64_t failures = 0;
        bool operator==(const StoreState&) const = default;
    };

    /// Whom the data source follows, and for which account (its e-mail, lower-cased).
    struct Following {
        std::string accountKey;
        std::string patientID;
        bool operator==(const Following&) const = default;
    };

    /// A candidate account not used for this long is forgotten.
    static constexpr double candidateLifetime = 600.0;

    /// The application's form: the live clocks, `now` as the wall clock (the system's when
    /// empty). Reads nothing from the store yet.
    LibreLinkUpDataSource(std::shared_ptr<const CredentialStoring> credentialStore,
                          std::optional<std::string> selectedPatientID, std::shared_ptr<LibreLinkUpSession> session,
                          std::function<double()> now = {});
    /// The same with a given clock (tests).
    LibreLinkUpDataSource(std::shared_ptr<const CredentialStoring> credentialStore,
                          std::optional<std::string> selectedPatientID, std::shared_ptr<LibreLinkUpSession> session,
                          LibreLinkUpClock clock);
    ~LibreLinkUpDataSource() override;
    LibreLinkUpDataSource(const LibreLinkUpDataSource&) = delete;
    LibreLinkUpDataSource& operator=(const LibreLinkUpDataSource&) = delete;

    // --- as a glucose data source ---

    /// `fetchFeed`, with every failure reduced to a `CorlaError` (see `userFacing`).
    QCoro::Task<corla::FeedResult> fetch(std::stop_token stop = {}) override;
    /// `retrySignIn`, reduced the same way.
    QCoro::Task<corla::FeedResult> retry(std::stop_token stop = {}) override;

    /// The failure as a `CorlaError`: a keyring failure that left no account to work with
    /// becomes a retryable `network` error naming the keyring status (the store then tries
    /// again on its back-off, as it should once the keyring opens); a cancellation too (its
    /// caller drops it).
    static corla::CorlaError userFacing(const Error& error);

    // --- polls ---

    /// One poll: the followed person's feed, or why there is none.
    QCoro::Task<Result<corla::GlucoseFeed>> fetchFeed(std::stop_token stop = {});
    /// The refresh a user asks for: reads the saved sign-in again if it failed or was
    /// refused, signs in when the ticket is missing or due, then polls.
    QCoro::Task<Result<corla::GlucoseFeed>> retrySignIn(std::stop_token stop = {});

    // --- the account ---

    /// Tries a sign-in typed in the form without saving it; the people who share with it.
    QCoro::Task<Result<std::vector<corla::Patient>>> verifySignIn(std::string email, std::string password,
                                                                  LibreLinkUpServer server, std::stop_token stop = {});
    /// Tries a sign-in and, when it works, saves it and makes it the current account.
    QCoro::Task<Result<std::vector<corla::Patient>>> signIn(std::string email, std::string password,
                                                            LibreLinkUpServer server, std::stop_token stop = {});
    /// Removes the saved sign-in and forgets the account.
    QCoro::Task<Result<void>> signOut();
    /// The saved sign-in is read again on the next need.
    void reloadCredentials();
    /// Chooses whom to follow; absent clears the explicit choice.
    void selectPatient(std::optional<std::string> id);
    /// The people who share with the current account (a request of the caller's own).
    QCoro::Task<Result<std::vector<corla::Patient>>> connections(std::stop_token stop = {});

    // --- state, for reading ---

    const std::optional<std::string>& selectedPatientID() const { return selectedPatientID_; }
    std::optional<double> serverClockOffset() const { return serverClockOffset_; }
    const std::optional<LibreLinkUpAccountAction>& requiredAccountAction() const { return requiredAccountAction_; }
    const std::optional<std::string>& minimumVersion() const { return minimumVersion_; }
    const std::optional<Account>& currentAccountForTesting() const { return current_; }
    const std::optional<Account>& candidateForTesting() const { return candidate_; }
    const StoreState& storeState() const { return storeState_; }
    const std::optional<Following>& following() const { return following_; }
    bool followingConfirmed() const { return followingConfirmed_; }
    std::int64_t selectionRevision() const { return selectionRevision_; }
    std::int64_t accountRevision() const { return accountRevision_; }
    std::size_t signInGuardCount() const { return signInGuards_.size(); }

    /// The person to ask for, out of the people who share: the preferred one when listed
    /// (none listed otherwise), else the first. Empty lists and missing people give
    /// `noConnectedPatients`.
    static std::expected<std::string, corla::CorlaError> choosePatientID(const std::vector<corla::Patient>& people,
                                                                         const std::optional<std::string>& preferring);

private:
    using Life = LibreLinkUpDataSource*;
    using ReadOperation = Platform::SharedOperation<std::optional<SavedSignIn>, Error>;
    using LookupOperation = Platform::SharedOperation<std::vector<corla::Patient>, Error>;
    using ReadClaim = std::shared_ptr<std::atomic<bool>>;

    struct PendingRead {
        std::int64_t revision = 0;
        ReadClaim claim;
        std::shared_ptr<ReadOperation> operation;
    };
    struct PendingLookup {
        std::shared_ptr<LibreLinkUpClient> client;
        std::shared_ptr<LookupOperation> operation;
    };
    struct CandidateSignIn {
        Account account;
        std::vector<corla::Patient> people;
    };

    // The saved sign-in.
    QCoro::Task<Result<Account>> currentAccount(std::stop_token stop);
    void invalidateRead();
    static QCoro::Task<Result<std::optional<SavedSignIn>>> loadSavedSignIn(CredentialVault vault, ReadClaim claim);
    static QCoro::Task<void> finishReadInBackground(std::weak_ptr<Life> life, std::shared_ptr<ReadOperation> operation);
    void finishRead(const std::shared_ptr<ReadOperation>& operation, const Result<std::optional<SavedSignIn>>& outcome);

    // Accounts.
    std::shared_ptr<SignInGuard> guardFor(const std::string& email);
    Account makeAccount(const LibreLinkUpCredentials& credentials, LibreLinkUpServer server, const LibreLinkUpHints& hints);
    void adopt(const SavedSignIn& saved);
    QCoro::Task<Result<Account>> candidateAccount(std::string email, std::string password, LibreLinkUpServer server);
    void setCandidate(const Account& account);
    void clearCandidate();
    static QCoro::Task<void> expireCandidate(std::weak_ptr<Life> life, LibreLinkUpClock clock, double deadline,
                                             std::stop_token stop);
    bool isSameAccount(const Account& account) const;
    QCoro::Task<void> takeOverLearned(Account account, bool asCandidate);
    QCoro::Task<void> saveLearnedHints(LibreLinkUpHints hints, Account account);
    QCoro::Task<void> rememberLockout(Account account);
    void noteFailure(const Error& error);

    // Sign-in.
    QCoro::Task<Result<CandidateSignIn>> signInCandidate(std::string email, std::string password,
                                                         LibreLinkUpServer server, std::stop_token stop);

    // Following.
    QCoro::Task<Result<corla::GlucoseFeed>> feed(Account account, std::int64_t revision, std::stop_token stop);
    QCoro::Task<Result<std::string>> followedPatientID(Account account, std::stop_token stop);
    std::optional<std::string> preferredPatientID(const Account& account) const;
    QCoro::Task<Result<std::vector<corla::Patient>>> sharedConnections(Account account, std::stop_token stop);
    static QCoro::Task<Result<std::vector<corla::Patient>>> lookUpPeople(std::shared_ptr<LibreLinkUpClient> client,
                                                                         std::stop_token stop);

    std::optional<std::string> selectedPatientID_;
    std::optional<double> serverClockOffset_;
    std::optional<LibreLinkUpAccountAction> requiredAccountAction_;
    CredentialVault vault_;
    std::shared_ptr<LibreLinkUpSession> session_;
    LibreLinkUpClock clock_;
    std::optional<Account> current_;
    std::optional<Account> candidate_;
    std::shared_ptr<std::stop_source> candidateExpiry_;
    StoreState storeState_;
    std::int64_t accountRevision_ = 0;
    std::optional<PendingRead> pendingRead_;
    std::optional<Following> following_;
    bool followingConfirmed_ = false;
    std::int64_t selectionRevision_ = 0;
    std::optional<PendingLookup> pendingLookup_;
    std::map<std::string, std::shared_ptr<SignInGuard>> signInGuards_;
    std::optional<std::string> minimumVersion_;
    // Coroutines hold this weakly and stop once it is gone.
    std::shared_ptr<Life> life_;
};

/// "unreadable keychain item", "keychain status <n>", or the name of the error's kind:
/// the public text for the log.
std::string storeErrorText(const LibreLinkUpDataSource::Error& error);

} // namespace LibreLinkUp
