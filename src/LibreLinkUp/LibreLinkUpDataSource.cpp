/*
 * Delivers glucose feeds for the saved sign-in and carries out sign-in, sign-out and the choice of
 * person. A poll runs from fetch() through currentAccount(), which reads the store once for
 * callers that wait together, to followedPatientID() and the client's graph(). Other calls may
 * change the state during a co_await, so the methods check afterwards that the object still
 * exists, that the account is still current and that the revision counters have not moved. A new
 * sign-in is first tried as a candidate and becomes current_ once it is saved.
 */
#include "LibreLinkUp/LibreLinkUpDataSource.h"

#include "LibreLinkUp/Protocol/AppVersion.h"
#include "LibreLinkUp/Client/Backoff.h"
#include "LibreLinkUp/Log.h"
#include "LibreLinkUp/TextTrimming.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <limits>

namespace LibreLinkUp {

namespace {

using Error = LibreLinkUpDataSource::Error;

// Widens the client's error to this class's Error. Each alternative of ClientError has to be
// convertible to Error, or this does not compile.
Error fromClient(const ClientError& error)
{
    return std::visit([](const auto& value) -> Error { return value; }, error);
}

bool isCancelled(const Error& error) { return std::holds_alternative<Platform::Cancelled>(error); }
// Superseded marks work that was overtaken by a newer account or selection. fetchFeed() answers it
// with another attempt instead of returning it.
bool isSuperseded(const Error& error) { return std::holds_alternative<LibreLinkUpDataSource::Superseded>(error); }

const corla::CorlaError* corlaErrorOf(const Error& error) { return std::get_if<corla::CorlaError>(&error); }

Error cancelled() { return Platform::Cancelled{}; }

// Account keys: e-mail addresses that differ only in letter case are one account.
std::string accountKey(const std::string& email) { return QString::fromStdString(email).toLower().toStdString(); }

// A person's id appears in the log only as a keyed hash that nothing outside this process
// can relate to the id.
std::string maskedID(const std::string& id)
{
    // The key is drawn once per process, at first use. The same id therefore gives the same mask
    // throughout one run, so log lines can be matched, while masks of different runs cannot. The
    // 32 bytes are filled as eight 32-bit numbers.
    static const QByteArray key = [] {
        QByteArray bytes(32, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        return bytes;
    }();
    const QByteArray code = QMessageAuthenticationCode::hash(QByteArray::fromStdString(id), key,
                                                             QCryptographicHash::Sha256);
    // Twelve hex digits keep 48 bits of the hash, enough to tell a few people apart in the log.
    return code.toHex().left(12).toStdString();
}

bool lists(const std::vector<corla::Patient>& people, const std::string& id)
{
    return std::any_of(people.begin(), people.end(), [&id](const corla::Patient& p) { return p.id == id; });
}

} // namespace

// Wording for the log. An error from the service appears by its type name alone, so its message
// does not reach the log.
std::string storeErrorText(const LibreLinkUpDataSource::Error& error)
{
    if (const auto* store = std::get_if<CredentialStoreError>(&error)) {
        if (store->kind() == CredentialStoreError::Case::unreadableItem) {
            return "unreadable keychain item";
        }
        return "keychain status " + std::to_string(store->status());
    }
    if (std::holds_alternative<corla::CorlaError>(error)) {
        return "CorlaError";
    }
    if (std::holds_alternative<Platform::Cancelled>(error)) {
        return "Cancelled";
    }
    // Whatever the tests above did not catch ends here, so a new alternative of Error needs its
    // own test before this line.
    return "Superseded";
}

// --- creation ---

LibreLinkUpDataSource::LibreLinkUpDataSource(std::shared_ptr<const CredentialStoring> credentialStore,
                                             std::optional<std::string> selectedPatientID,
                                             std::shared_ptr<LibreLinkUpSession> session, std::function<double()> now)
    : LibreLinkUpDataSource(std::move(credentialStore), std::move(selectedPatientID), std::move(session),
                            LibreLinkUpClock::live(std::move(now)))
{
}

// life_ holds this object's address, and the coroutines keep weak references to it. Once the
// destructor resets it they can tell that the object is gone.
LibreLinkUpDataSource::LibreLinkUpDataSource(std::shared_ptr<const CredentialStoring> credentialStore,
                                             std::optional<std::string> selectedPatientID,
                                             std::shared_ptr<LibreLinkUpSession> session, LibreLinkUpClock clock)
    : selectedPatientID_(std::move(selectedPatientID))
    , vault_(std::move(credentialStore))
    , session_(std::move(session))
    , clock_(std::move(clock))
    , life_(std::make_shared<Life>(this))
{
}

LibreLinkUpDataSource::~LibreLinkUpDataSource()
{
    // This has to come first: waking the expiry may resume its coroutine, which must then find
    // life expired and leave the members alone.
    life_.reset();
    // Wakes the candidate's expiry so that it ends.
    clearCandidate();
    if (pendingRead_) {
        // A read that has not yet reached the store sees the withdrawn claim and skips it.
        pendingRead_->claim->store(false);
    }
}

// --- as a glucose data source ---

corla::CorlaError LibreLinkUpDataSource::userFacing(const Error& error)
{
    if (const auto* corla = corlaErrorOf(error)) {
        return *corla;
    }
    if (const auto* store = std::get_if<CredentialStoreError>(&error)) {
        // The store's wording for the user (not the log's status number), as the store
        // words any error that is not one of its own.
        return corla::CorlaError::network(store->errorDescription().toStdString());
    }
    // Cancelled and Superseded both end here, since neither has a meaning of its own for the user.
    return corla::CorlaError::network("cancelled");
}

namespace {

// The task is taken by value so that it lives in this coroutine's frame until its result has
// arrived.
QCoro::Task<corla::FeedResult> reducedToCorlaError(QCoro::Task<LibreLinkUpDataSource::Result<corla::GlucoseFeed>> task)
{
    auto result = co_await task;
    if (!result) {
        co_return std::unexpected(LibreLinkUpDataSource::userFacing(result.error()));
    }
    co_return std::move(*result);
}

} // namespace

QCoro::Task<corla::FeedResult> LibreLinkUpDataSource::fetch(std::stop_token stop)
{
    return reducedToCorlaError(fetchFeed(std::move(stop)));
}

QCoro::Task<corla::FeedResult> LibreLinkUpDataSource::retry(std::stop_token stop)
{
    return reducedToCorlaError(retrySignIn(std::move(stop)));
}

// --- the saved sign-in ---

// A note on `co_return` below: QCoro's promise moves from any lvalue of another type than the
// task's result, so members are returned as explicit copies (`Account(*current_)`).

QCoro::Task<LibreLinkUpDataSource::Result<LibreLinkUpDataSource::Account>> LibreLinkUpDataSource::currentAccount(
    std::stop_token stop)
{
    // Taken before the first suspension. After a co_await the object may have been destroyed, and
    // this local copy can still be tested when members can't. The other coroutines below follow
    // the same pattern.
    const std::weak_ptr<Life> life = life_;
    while (true) {
        // Decides whether the store must be asked. The states read and denied serve current_ when
        // there is one; retrying does so until its waiting time is over; unread goes to the store
        // even if current_ is set. Without an account, denied fails at once and does not touch the
        // keyring.
        switch (storeState_.kind) {
        case StoreState::Kind::retrying:
            if (current_ && clock_.instant() < storeState_.at) {
                co_return Account(*current_);
            }
            break;
        case StoreState::Kind::unread:
            break;
        case StoreState::Kind::read:
            if (current_) {
                co_return Account(*current_);
            }
            break;
        case StoreState::Kind::denied:
            if (current_) {
                co_return Account(*current_);
            }
            co_return std::unexpected(Error{corla::CorlaError::missingCredentials()});
        }

        // Read the saved sign-in, once for every caller that needs it now.
        std::int64_t revision = 0;
        std::shared_ptr<ReadOperation> operation;
        // Callers that arrive while a read is running join it and take over the revision it
        // started with, so they judge its outcome by the same measure as the first caller.
        if (pendingRead_) {
            revision = pendingRead_->revision;
            operation = pendingRead_->operation;
        } else {
            // Shared between this object and the job: true as long as the read is wanted.
            // invalidateRead() and the destructor set it to false.
            ReadClaim claim = std::make_shared<std::atomic<bool>>(true);
            // The job captures copies of the vault and the claim, not this, because it may still
            // be running when the object is gone.
            operation = ReadOperation::start([vault = vault_, claim](std::stop_token) {
                return loadSavedSignIn(vault, claim);
            });
            revision = accountRevision_;
            pendingRead_ = PendingRead{revision, claim, operation};
            // The outcome is applied even when every caller gave up waiting.
            auto background = finishReadInBackground(life_, operation);
            (void)background;
        }
        // The stop token belongs to this caller's wait; others may be waiting for the same
        // operation.
        auto waiting = operation->value(stop);
        auto outcome = co_await waiting;
        if (life.expired()) {
            co_return std::unexpected(cancelled());
        }
        // A cancelled wait says nothing about the saved sign-in, so it is not passed to
        // finishRead(). The background task still applies the real outcome.
        if (!outcome && isCancelled(outcome.error())) {
            co_return std::unexpected(cancelled());
        }
        // Each waiting caller and the background task come here with the same operation. The first
        // one applies the outcome; for the rest finishRead() returns at once.
        finishRead(operation, outcome);
        // If the read began at revision 4 and a sign-in has since raised it to 5, the outcome
        // describes the old account and the loop starts over with the new state.
        if (accountRevision_ != revision) {
            // A sign-in, sign-out or reload replaced this read: look again.
            continue;
        }
        // Comes before the error check on purpose: when the store could not be read but an account
        // is already in use, polling goes on with it.
        if (current_) {
            co_return Account(*current_);
        }
        if (!outcome) {
            if (const auto* store = std::get_if<CredentialStoreError>(&outcome.error())) {
                // Damaged items and refused access can be cured only by the user, so they are
                // reported as missing credentials. Other store errors, such as a locked keyring,
                // keep their own status.
                const bool refused = store->kind() == CredentialStoreError::Case::unreadableItem
                    || store->status() == KeychainStatus::userCanceled
                    || store->status() == KeychainStatus::authorizationFailed;
                if (refused) {
                    co_return std::unexpected(Error{corla::CorlaError::missingCredentials()});
                }
            }
            co_return std::unexpected(outcome.error());
        }
        co_return std::unexpected(Error{corla::CorlaError::missingCredentials()});
    }
}

// Disowns a running read. Withdrawing the claim stops one that has not reached the store; one that
// is already past that check finishes, but finishRead() no longer knows its operation, and callers
// waiting for it see the changed revision.
void LibreLinkUpDataSource::invalidateRead()
{
    ++accountRevision_;
    if (pendingRead_) {
        pendingRead_->claim->store(false);
    }
    pendingRead_.reset();
}

QCoro::Task<LibreLinkUpDataSource::Result<std::optional<LibreLinkUpDataSource::SavedSignIn>>>
LibreLinkUpDataSource::loadSavedSignIn(CredentialVault vault, ReadClaim claim)
{
    // Credentials and hints are fetched within the same vault job, and both are returned as one
    // value.
    auto task = vault.perform([claim](const CredentialStoring& store) -> Result<std::optional<SavedSignIn>> {
        if (!claim->load()) {
            // Replaced before it reached the store: the store is not touched.
            return std::unexpected(Error{Superseded{}});
        }
        auto credentials = store.loadCredentials();
        if (!credentials) {
            return std::unexpected(Error{credentials.error()});
        }
        // Having no saved sign-in is a successful outcome with an empty value, not an error.
        if (!*credentials) {
            return std::optional<SavedSignIn>{};
        }
        LibreLinkUpHints hints = store.loadHints((*credentials)->email());
        return std::optional<SavedSignIn>(SavedSignIn{**credentials, std::move(hints)});
    });
    co_return co_await task;
}

QCoro::Task<void> LibreLinkUpDataSource::finishReadInBackground(std::weak_ptr<Life> life,
                                                                std::shared_ptr<ReadOperation> operation)
{
    // Waits without a stop token, so the outcome is applied even if the callers' own waits were
    // cancelled.
    auto waiting = operation->value();
    auto outcome = co_await waiting;
    if (auto self = life.lock()) {
        (*self)->finishRead(operation, outcome);
    }
}

void LibreLinkUpDataSource::finishRead(const std::shared_ptr<ReadOperation>& operation,
                                       const Result<std::optional<SavedSignIn>>& outcome)
{
    // Lets through just the outcome of the read that is still pending. A repeated call and a read
    // disowned by invalidateRead() both stop here.
    if (!pendingRead_ || pendingRead_->operation != operation) {
        return;
    }
    pendingRead_.reset();

    if (outcome) {
        // An incomplete sign-in is treated like none at all: the account is dropped and the state
        // stays unread, so the next call asks the store again and notices one saved in the
        // meantime.
        if (*outcome && (*outcome)->credentials.isComplete()) {
            storeState_ = StoreState{StoreState::Kind::read};
            adopt(**outcome);
        } else {
            storeState_ = StoreState{StoreState::Kind::unread};
            current_.reset();
            pendingLookup_.reset();
        }
        return;
    }
    const Error& error = outcome.error();
    if (const auto* store = std::get_if<CredentialStoreError>(&error)) {
        // A damaged item drops the current account as well, unlike the failures further down,
        // which leave it in use.
        if (store->kind() == CredentialStoreError::Case::unreadableItem) {
            qCWarning(lcLibreLinkUp, "The saved sign-in is damaged");
            storeState_ = StoreState{StoreState::Kind::unread};
            current_.reset();
            pendingLookup_.reset();
            return;
        }
        // current_ is kept here. The denied state holds off further reads until retrySignIn(),
        // reloadCredentials(), a sign-in or a sign-out changes it.
        if (store->status() == KeychainStatus::userCanceled || store->status() == KeychainStatus::authorizationFailed) {
            qCWarning(lcLibreLinkUp, "Access to the saved sign-in was denied; it is read again only when the user asks");
            storeState_ = StoreState{StoreState::Kind::denied};
            return;
        }
    }
    qCWarning(lcLibreLinkUp, "Couldn’t read the saved sign-in: %s", storeErrorText(error).c_str());
    // Without an account there is nothing to serve during a waiting time, so the state is left as
    // it is and the next call can read again.
    if (!current_) {
        return;
    }
    // Counts failures in a row: the first sets 1, and a failed read in the retrying state with 2
    // makes it 3. The count determines how long current_ is served before the next read.
    const std::int64_t failures =
        storeState_.kind == StoreState::Kind::retrying ? storeState_.failures + 1 : 1;
    storeState_ = StoreState{StoreState::Kind::retrying, clock_.instant() + refusalBackoff(failures, 60.0), failures};
}

// --- accounts ---

std::shared_ptr<SignInGuard> LibreLinkUpDataSource::guardFor(const std::string& email)
{
    // Clients whose e-mails differ only in letter case get the same guard, so a lock noted by one
    // holds for the others. The map creates an empty entry on first access, which is filled below.
    auto& guard = signInGuards_[accountKey(email)];
    if (!guard) {
        guard = std::make_shared<SignInGuard>();
    }
    return guard;
}

LibreLinkUpDataSource::Account LibreLinkUpDataSource::makeAccount(const LibreLinkUpCredentials& credentials,
                                                                  LibreLinkUpServer server,
                                                                  const LibreLinkUpHints& hints)
{
    // The client starts with the newest version known from the hints or from earlier clients. The
    // account itself keeps the hints unchanged as savedHints, because saveLearnedHints() compares
    // against what the store holds.
    LibreLinkUpHints clientHints = hints;
    clientHints.minimumVersion = newestVersion(hints.minimumVersion, minimumVersion_);
    auto client = LibreLinkUpClient::make(credentials, clientHints, session_, clock_, guardFor(credentials.email()));
    return Account{credentials, server, std::move(client), hints};
}

void LibreLinkUpDataSource::adopt(const SavedSignIn& saved)
{
    // Keeping the client matters: replacing it after each read would throw away its session and
    // force a new login.
    if (current_ && current_->credentials == saved.credentials) {
        // Same sign-in: the client keeps its ticket.
        current_->savedHints = saved.hints;
        return;
    }
    // A candidate with the same credentials is reused, since its client may already be signed in.
    // Otherwise a new client is made for the server that the saved region points to.
    Account account = candidate_ && candidate_->credentials == saved.credentials
        ? *candidate_
        : makeAccount(saved.credentials,
                      serverForRegion(saved.hints.region ? std::optional<std::string_view>(*saved.hints.region)
                                                         : std::nullopt),
                      saved.hints);
    // A candidate carries the hints from the time it was made, so they are replaced by those just
    // read.
    account.savedHints = saved.hints;
    current_ = std::move(account);
    clearCandidate();
    pendingLookup_.reset();
    // The person followed must be looked up again, because the list of people belongs to the
    // account.
    followingConfirmed_ = false;
}

// Looks for a matching account in current_, then in candidate_, and builds a new one only if
// neither fits. The server is compared too, since the same credentials on another server need
// another client.
QCoro::Task<LibreLinkUpDataSource::Result<LibreLinkUpDataSource::Account>> LibreLinkUpDataSource::candidateAccount(
    std::string email, std::string password, LibreLinkUpServer server)
{
    const std::weak_ptr<Life> life = life_;
    const LibreLinkUpCredentials credentials(email, std::move(password));
    if (current_ && current_->credentials == credentials && current_->server == server) {
        co_return Account(*current_);
    }
    if (candidate_ && candidate_->credentials == credentials && candidate_->server == server) {
        co_return Account(*candidate_);
    }
    // Hints already stored for this e-mail are used, so a lock saved in an earlier run reaches the
    // new client.
    auto reading = vault_.hints(credentials.email());
    LibreLinkUpHints hints = co_await reading;
    if (life.expired()) {
        co_return std::unexpected(cancelled());
    }
    // The server the user picked overrides the region from the store.
    hints.region = regionCode(server);
    Account account = makeAccount(credentials, server, hints);
    setCandidate(account);
    co_return account;
}

// Keeps an account that was tried for candidateLifetime, so that verifySignIn() followed by
// signIn() with the same input can use the same client instead of logging in twice.
void LibreLinkUpDataSource::setCandidate(const Account& account)
{
    // Also stops the expiry of the previous candidate, which would otherwise remove the new one
    // too early.
    clearCandidate();
    candidate_ = account;
    auto expiry = std::make_shared<std::stop_source>();
    candidateExpiry_ = expiry;
    auto task = expireCandidate(life_, clock_, clock_.instant() + candidateLifetime, expiry->get_token());
    (void)task;
}

void LibreLinkUpDataSource::clearCandidate()
{
    candidate_.reset();
    if (candidateExpiry_) {
        candidateExpiry_->request_stop();
    }
    candidateExpiry_.reset();
}

QCoro::Task<void> LibreLinkUpDataSource::expireCandidate(std::weak_ptr<Life> life, LibreLinkUpClock clock,
                                                         double deadline, std::stop_token stop)
{
    auto sleeping = clock.sleepUntil(deadline, stop);
    const bool came = co_await sleeping;
    // The stop is tested even when the sleep ran its full time: the candidate may have been
    // replaced between the deadline and this resumption, and going on would remove the newer one.
    if (!came || stop.stop_requested()) {
        co_return;
    }
    if (auto self = life.lock()) {
        (*self)->candidate_.reset();
        (*self)->candidateExpiry_.reset();
    }
}

bool LibreLinkUpDataSource::isSameAccount(const Account& account) const
{
    // Identity goes by the client, not by the credentials. An account made anew after a sign-out
    // is a different one even with the same password, and late answers from the old client are not
    // mistaken for its own.
    return current_ && current_->client == account.client;
}

QCoro::Task<void> LibreLinkUpDataSource::takeOverLearned(Account account, bool asCandidate)
{
    // A snapshot taken before any suspension, so the values used below belong together.
    const LearnedState learned = account.client->learned();
    // The minimum version is taken from whichever client learned it, even an outdated one, because
    // it concerns later clients of other accounts as well.
    minimumVersion_ = newestVersion(minimumVersion_, learned.hints.minimumVersion);
    const bool same = isSameAccount(account);
    // A required action counts for the current account and for one being tried by the user, but
    // not for an account that was replaced during a poll.
    if (asCandidate || same) {
        requiredAccountAction_ = learned.requiredAccountAction;
    }
    if (same) {
        if (learned.serverClockOffset) {
            serverClockOffset_ = learned.serverClockOffset;
        }
        auto saving = saveLearnedHints(learned.hints, std::move(account));
        co_await saving;
    }
}

QCoro::Task<void> LibreLinkUpDataSource::saveLearnedHints(LibreLinkUpHints hints, Account account)
{
    // Unchanged hints end here, which spares the store a write after each poll.
    if (!isSameAccount(account) || current_->savedHints == hints) {
        co_return;
    }
    // Noted before the save suspends, so a second call in the meantime sees equal hints and does
    // not write them again.
    current_->savedHints = hints;
    const std::string email = account.credentials.email();
    auto saving = vault_.perform(
        [hints, email](const CredentialStoring& store) { return store.saveHints(hints, email); });
    const auto saved = co_await saving;
    if (!saved) {
        qCWarning(lcLibreLinkUp, "Couldn’t save what was learned about the account: %s",
                  storeErrorText(Error{saved.error()}).c_str());
    }
}

// Stores the lock of a sign-in attempt that was refused for too many tries. The candidate's client
// is dropped after a failure, so without this the lock would be forgotten when the program ends.
QCoro::Task<void> LibreLinkUpDataSource::rememberLockout(Account account)
{
    const std::weak_ptr<Life> life = life_;
    // Nothing to do for the current account: takeOverLearned() has already passed on its hints,
    // the lock included.
    if (isSameAccount(account)) {
        co_return;
    }
    const std::optional<corla::Date> lockedUntil = account.client->learned().hints.lockedUntil;
    if (!lockedUntil) {
        co_return;
    }
    if (current_ && accountKey(current_->credentials.email()) == accountKey(account.credentials.email())) {
        // The current account shares the guard, so its client sees the same lock.
        auto saving = saveLearnedHints(current_->client->learned().hints, *current_);
        co_await saving;
        co_return;
    }
    const std::string email = account.credentials.email();
    const double until = *lockedUntil;
    auto saving = vault_.perform([email, until](const CredentialStoring& store) -> std::expected<void, CredentialStoreError> {
        LibreLinkUpHints hints = store.loadHints(email);
        // The lock is only ever extended, and a missing one counts as earlier than any time. With
        // 500 stored and 800 learned, 800 is written; with 900 stored, nothing changes. Loading
        // and saving share one job.
        if (hints.lockedUntil.value_or(-std::numeric_limits<double>::infinity()) < until) {
            hints.lockedUntil = until;
            return store.saveHints(hints, email);
        }
        return {};
    });
    const auto saved = co_await saving;
    if (!saved && !life.expired()) {
        qCWarning(lcLibreLinkUp, "Couldn’t save the sign-in lockout: %s", storeErrorText(Error{saved.error()}).c_str());
    }
}

// After rejected credentials the next call reads the store again and so picks up a password that
// was changed there. Only the read state is reset, so the waiting time of retrying and the refusal
// in denied stay in force. If the store still holds the same sign-in, adopt() keeps the client.
void LibreLinkUpDataSource::noteFailure(const Error& error)
{
    const auto* corla = corlaErrorOf(error);
    if (corla != nullptr && corla->kind() == corla::CorlaError::Kind::invalidCredentials
        && storeState_.kind == StoreState::Kind::read) {
        storeState_ = StoreState{StoreState::Kind::unread};
    }
}

// --- polls ---

QCoro::Task<LibreLinkUpDataSource::Result<corla::GlucoseFeed>> LibreLinkUpDataSource::fetchFeed(std::stop_token stop)
{
    const std::weak_ptr<Life> life = life_;
    while (true) {
        // Checked on each turn, so a stopped poll doesn't start another attempt after a stale
        // answer.
        if (stop.stop_requested()) {
            co_return std::unexpected(cancelled());
        }
        auto finding = currentAccount(stop);
        auto account = co_await finding;
        if (life.expired()) {
            co_return std::unexpected(cancelled());
        }
        if (!account) {
            co_return std::unexpected(account.error());
        }
        // Remembered before the request starts; feed() and the check below compare against it.
        const std::int64_t revision = selectionRevision_;
        auto fetching = feed(*account, revision, stop);
        auto outcome = co_await fetching;
        if (life.expired()) {
            co_return std::unexpected(cancelled());
        }
        // Happens for failed answers too, since a client can learn a lock or a newer version from
        // a refusal.
        auto takingOver = takeOverLearned(*account, false);
        co_await takingOver;
        if (life.expired()) {
            co_return std::unexpected(cancelled());
        }
        // An answer counts only if it belongs to the present account and selection. If the
        // revision was 3 at the start and selectPatient() has made it 4, both a feed and an error
        // are discarded and the loop begins again.
        if (isSameAccount(*account) && selectionRevision_ == revision
            && (outcome || !isSuperseded(outcome.error()))) {
            if (!outcome) {
                noteFailure(outcome.error());
                co_return outcome;
            }
            // Read from the member after takeOverLearned(), which may just have updated it from
            // this very answer.
            outcome->serverClockOffset = serverClockOffset_;
            co_return outcome;
        }
        // The account or the selection changed meanwhile: this answer is stale.
    }
}

QCoro::Task<LibreLinkUpDataSource::Result<corla::GlucoseFeed>> LibreLinkUpDataSource::feed(Account account,
                                                                                           std::int64_t revision,
                                                                                           std::stop_token stop)
{
    const std::weak_ptr<Life> life = life_;
    auto choosing = followedPatientID(account, stop);
    auto id = co_await choosing;
    if (life.expired()) {
        co_return std::unexpected(cancelled());
    }
    if (!id) {
        co_return std::unexpected(id.error());
    }
    // The lookup may have taken a while. Stopping here saves a request for a person who is no
    // longer wanted.
    if (!isSameAccount(account) || selectionRevision_ != revision) {
        co_return std::unexpected(Error{Superseded{}});
    }
    auto asking = account.client->graph(*id, stop);
    auto result = co_await asking;
    if (life.expired()) {
        co_return std::unexpected(cancelled());
    }
    if (!result) {
        Error error = fromClient(result.error());
        const auto* corla = corlaErrorOf(error);
        // These two kinds can mean that the person's id is no longer valid for the account.
        // Clearing the flag makes the next poll fetch the list of people before it asks for a
        // graph.
        if (corla != nullptr
            && (corla->kind() == corla::CorlaError::Kind::server || corla->kind() == corla::CorlaError::Kind::decoding)
            && isSameAccount(account)) {
            // The person may have changed: look the people up again next time.
            followingConfirmed_ = false;
        }
        co_return std::unexpected(std::move(error));
    }
    co_return std::move(*result);
}

std::optional<std::string> LibreLinkUpDataSource::preferredPatientID(const Account& account) const
{
    // The user's explicit choice comes first. The person followed automatically counts only for
    // the account it was recorded with, so an id does not carry over to another account.
    if (selectedPatientID_) {
        return selectedPatientID_;
    }
    if (following_ && following_->accountKey == accountKey(account.credentials.email())) {
        return following_->patientID;
    }
    return std::nullopt;
}

// With people A and B, no preference gives A and preferring B gives B. Preferring C gives an error
// rather than A, so that the readings of one person are not shown in place of another's.
std::expected<std::string, corla::CorlaError> LibreLinkUpDataSource::choosePatientID(
    const std::vector<corla::Patient>& people, const std::optional<std::string>& preferring)
{
    if (people.empty()) {
        return std::unexpected(corla::CorlaError::noConnectedPatients());
    }
    if (!preferring) {
        return people.front().id;
    }
    if (lists(people, *preferring)) {
        return *preferring;
    }
    return std::unexpected(corla::CorlaError::noConnectedPatients());
}

QCoro::Task<LibreLinkUpDataSource::Result<std::string>> LibreLinkUpDataSource::followedPatientID(Account account,
                                                                                               std::stop_token stop)
{
    const std::weak_ptr<Life> life = life_;
    // The usual path of a poll: once the person is confirmed, the list of people is not fetched
    // again.
    if (isSameAccount(account) && followingConfirmed_) {
        if (auto preferred = preferredPatientID(account)) {
            co_return *preferred;
        }
    }
    auto lookingUp = sharedConnections(account, stop);
    auto people = co_await lookingUp;
    if (life.expired()) {
        co_return std::unexpected(cancelled());
    }
    if (!people) {
        co_return std::unexpected(people.error());
    }
    auto chosen = choosePatientID(*people, preferredPatientID(account));
    if (!chosen) {
        // Separates a person who has gone from the list from an account with whom nobody shares;
        // the caller gets the same error for both.
        if (!people->empty()) {
            qCInfo(lcLibreLinkUp, "The person followed no longer shares with this account");
        }
        co_return std::unexpected(Error{chosen.error()});
    }
    // The account may have been replaced during the lookup. Its answer is still returned, but it
    // must not overwrite the record of the present account.
    if (isSameAccount(account)) {
        Following record{accountKey(account.credentials.email()), *chosen};
        if (!following_ || *following_ != record) {
            qCInfo(lcLibreLinkUp, "Following patient %s", maskedID(*chosen).c_str());
        }
        following_ = std::move(record);
        followingConfirmed_ = true;
    }
    co_return *chosen;
}

QCoro::Task<LibreLinkUpDataSource::Result<std::vector<corla::Patient>>> LibreLinkUpDataSource::sharedConnections(
    Account account, std::stop_token stop)
{
    const std::weak_ptr<Life> life = life_;
    std::shared_ptr<LibreLinkUpClient> client = account.client;
    std::shared_ptr<LookupOperation> operation;
    // A lookup is shared only while it runs and only for the same client. A finished one is not
    // reused, so later callers get a fresh list.
    if (pendingLookup_ && pendingLookup_->client == client && pendingLookup_->operation->isPending()) {
        operation = pendingLookup_->operation;
    } else {
        // The work holds the client, not the data source.
        operation = LookupOperation::start([client](std::stop_token token) { return lookUpPeople(client, token); });
        pendingLookup_ = PendingLookup{client, operation};
    }
    auto waiting = operation->value(stop);
    auto outcome = co_await waiting;
    if (life.expired()) {
        co_return std::unexpected(cancelled());
    }
    // Clears the entry only if it is still this operation and has ended. When this caller just
    // gave up waiting, the lookup stays in place for others to join.
    if (pendingLookup_ && pendingLookup_->operation == operation && !operation->isPending()) {
        pendingLookup_.reset();
    }
    co_return outcome;
}

QCoro::Task<LibreLinkUpDataSource::Result<std::vector<corla::Patient>>> LibreLinkUpDataSource::lookUpPeople(
    std::shared_ptr<LibreLinkUpClient> client, std::stop_token stop)
{
    auto asking = client->connections(std::move(stop));
    auto result = co_await asking;
    if (!result) {
        co_return std::unexpected(fromClient(result.error()));
    }
    co_return std::move(*result);
}

// --- sign-in, sign-out, verification and selection ---

QCoro::Task<LibreLinkUpDataSource::Result<LibreLinkUpDataSource::CandidateSignIn>>
LibreLinkUpDataSource::signInCandidate(std::string email, std::string password, LibreLinkUpServer server,
                                       std::stop_token stop)
{
    const std::weak_ptr<Life> life = life_;
    // Incomplete input is refused before a client is made or the server is contacted.
    if (!LibreLinkUpCredentials(email, password).isComplete()) {
        co_return std::unexpected(Error{corla::CorlaError::missingCredentials()});
    }
    auto making = candidateAccount(email, password, server);
    auto made = co_await making;
    if (life.expired() || !made) {
        co_return std::unexpected(cancelled());
    }
    // A copy of its own, because candidate_ can expire or be replaced during the requests below;
    // the copy keeps the client alive.
    const Account account = *made;

    // Starts as a success with no people, so the query below runs both after a login and when the
    // login was skipped. An error here means that a step failed.
    Result<std::vector<corla::Patient>> outcome = std::vector<corla::Patient>{};
    if (!account.client->isSignedIn()) {
        auto signingIn = account.client->login(false, stop);
        auto signedIn = co_await signingIn;
        if (life.expired()) {
            co_return std::unexpected(cancelled());
        }
        if (!signedIn) {
            outcome = std::unexpected(fromClient(signedIn.error()));
        }
    }
    if (outcome) {
        auto asking = account.client->connections(stop);
        auto people = co_await asking;
        if (life.expired()) {
            co_return std::unexpected(cancelled());
        }
        if (!people) {
            outcome = std::unexpected(fromClient(people.error()));
        } else if (people->empty()) {
            // An account without people to follow is treated as a failed sign-in, so success
            // guarantees callers a list that is not empty.
            outcome = std::unexpected(Error{corla::CorlaError::noConnectedPatients()});
        } else {
            outcome = std::move(*people);
        }
    }
    // A failed candidate isn't offered for reuse. The comparison protects a newer candidate that
    // took its place meanwhile. What the sign-in guard knows survives, as it is held in
    // signInGuards_.
    if (!outcome && candidate_ && candidate_->client == account.client) {
        clearCandidate();
    }
    auto takingOver = takeOverLearned(account, true);
    co_await takingOver;
    if (life.expired()) {
        co_return std::unexpected(cancelled());
    }
    if (!outcome) {
        const auto* corla = corlaErrorOf(outcome.error());
        // Only a rate limit comes with a lock worth storing; for other errors the store is left
        // alone here.
        if (corla != nullptr && corla->kind() == corla::CorlaError::Kind::rateLimited) {
            auto remembering = rememberLockout(account);
            co_await remembering;
        }
        co_return std::unexpected(outcome.error());
    }
    co_return CandidateSignIn{account, std::move(*outcome)};
}

QCoro::Task<LibreLinkUpDataSource::Result<std::vector<corla::Patient>>> LibreLinkUpDataSource::verifySignIn(
    std::string email, std::string password, LibreLinkUpServer server, std::stop_token stop)
{
    // Only the e-mail is trimmed. Spaces at the ends of a password may belong to it, so it is
    // passed on as typed.
    auto trying = signInCandidate(std::string(Text::trimWhitespaceAndNewlines(email)), std::move(password), server,
                                  std::move(stop));
    auto tried = co_await trying;
    if (!tried) {
        co_return std::unexpected(tried.error());
    }
    co_return std::move(tried->people);
}

QCoro::Task<LibreLinkUpDataSource::Result<std::vector<corla::Patient>>> LibreLinkUpDataSource::signIn(
    std::string email, std::string password, LibreLinkUpServer server, std::stop_token stop)
{
    const std::weak_ptr<Life> life = life_;
    auto trying = signInCandidate(std::string(Text::trimWhitespaceAndNewlines(email)), std::move(password), server,
                                  std::move(stop));
    auto tried = co_await trying;
    if (!tried) {
        co_return std::unexpected(tried.error());
    }
    Account account = tried->account;
    std::vector<corla::Patient> people = std::move(tried->people);

    const LibreLinkUpHints hints = account.client->hints();
    const LibreLinkUpCredentials credentials = account.credentials;
    auto saving = vault_.perform(
        [credentials, hints](const CredentialStoring& store) -> std::expected<void, CredentialStoreError> {
            // The order matters: the hints are kept as an attribute of the saved item, so the item
            // must exist first.
            auto saved = store.saveCredentials(credentials);
            if (!saved) {
                return saved;
            }
            // The hints only help; the sign-in counts as saved without them.
            (void)store.saveHints(hints, credentials.email());
            return {};
        });
    const auto saved = co_await saving;
    if (life.expired()) {
        co_return std::unexpected(cancelled());
    }
    // When saving fails, the account in use before stays current and none of the state below
    // changes.
    if (!saved) {
        co_return std::unexpected(Error{saved.error()});
    }

    account.savedHints = hints;
    // There is no suspension from here to the end, so other calls see either the old state or the
    // finished new one. The running read is disowned first, since it may have fetched the sign-in
    // from before the save.
    invalidateRead();
    current_ = account;
    clearCandidate();
    pendingLookup_.reset();
    followingConfirmed_ = false;
    storeState_ = StoreState{StoreState::Kind::read};
    if (const auto offset = account.client->serverClockOffset()) {
        serverClockOffset_ = offset;
    }
    // A choice made for another account cannot hold here if its person is not in the new list. It
    // is dropped, which lets the fallback below apply.
    if (selectedPatientID_ && !lists(people, *selectedPatientID_)) {
        selectedPatientID_.reset();
    }
    // Signing in again to the same account keeps the person followed so far, provided that person
    // is still listed.
    std::optional<std::string> id = preferredPatientID(account);
    if (id && !lists(people, *id)) {
        id.reset();
    }
    // The first person steps in when no earlier one fits. front() is valid because
    // signInCandidate() turns an empty list into an error.
    Following record{accountKey(account.credentials.email()), id.value_or(people.front().id)};
    // The counter moves only when the account or person changes, so a repeated sign-in to the same
    // one doesn't discard running polls for that reason.
    if (!following_ || *following_ != record) {
        ++selectionRevision_;
    }
    following_ = std::move(record);
    followingConfirmed_ = true;
    co_return people;
}

QCoro::Task<LibreLinkUpDataSource::Result<void>> LibreLinkUpDataSource::signOut()
{
    const std::weak_ptr<Life> life = life_;
    // Done before the deletion is queued, so a read still waiting for its turn skips the store and
    // its outcome is ignored.
    invalidateRead();
    auto deleting = vault_.perform([](const CredentialStoring& store) { return store.deleteCredentials(); });
    const auto deleted = co_await deleting;
    if (life.expired()) {
        co_return std::unexpected(cancelled());
    }
    // If the item could not be deleted, the user remains signed in: nothing below has been cleared
    // yet.
    if (!deleted) {
        co_return std::unexpected(Error{deleted.error()});
    }
    current_.reset();
    pendingLookup_.reset();
    clearCandidate();
    storeState_ = StoreState{StoreState::Kind::unread};
    following_.reset();
    followingConfirmed_ = false;
    selectedPatientID_.reset();
    // Running polls notice this and drop their answers instead of delivering data after the
    // sign-out.
    ++selectionRevision_;
    serverClockOffset_.reset();
    requiredAccountAction_.reset();
    // A guard that still holds a lock or a recent refusal outlives the sign-out, so the next
    // client for that e-mail starts with it.
    const double now = clock_.instant();
    std::erase_if(signInGuards_, [now](const auto& entry) { return entry.second->isIdle(now); });
    co_return Result<void>{};
}

void LibreLinkUpDataSource::reloadCredentials()
{
    // current_ stays set until the next read has its result. If that finds the same sign-in,
    // adopt() keeps the client with its session.
    storeState_ = StoreState{StoreState::Kind::unread};
    invalidateRead();
}

void LibreLinkUpDataSource::selectPatient(std::optional<std::string> id)
{
    // Choosing the same person again changes nothing, so the polls in progress keep their answers.
    if (id == selectedPatientID_) {
        return;
    }
    selectedPatientID_ = std::move(id);
    // The automatic choice is forgotten too. With no id given, the next lookup therefore takes the
    // first person on the list.
    following_.reset();
    followingConfirmed_ = false;
    ++selectionRevision_;
}

QCoro::Task<LibreLinkUpDataSource::Result<std::vector<corla::Patient>>> LibreLinkUpDataSource::connections(
    std::stop_token stop)
{
    const std::weak_ptr<Life> life = life_;
    auto finding = currentAccount(stop);
    auto account = co_await finding;
    if (life.expired()) {
        co_return std::unexpected(cancelled());
    }
    if (!account) {
        co_return std::unexpected(account.error());
    }
    // Asks the client directly and not through sharedConnections(), so the list is fetched anew
    // for this call.
    auto asking = account->client->connections(stop);
    auto people = co_await asking;
    if (life.expired()) {
        co_return std::unexpected(cancelled());
    }
    auto takingOver = takeOverLearned(*account, false);
    co_await takingOver;
    if (life.expired()) {
        co_return std::unexpected(cancelled());
    }
    if (!people) {
        Error error = fromClient(people.error());
        // A rejection counts only against the account in use; one that was replaced meanwhile must
        // not cause a new read of the store.
        if (isSameAccount(*account)) {
            noteFailure(error);
        }
        co_return std::unexpected(std::move(error));
    }
    if (isSameAccount(*account)) {
        if (const auto preferred = preferredPatientID(*account)) {
            // Works both ways: a person still listed spares the next poll its lookup, and one who
            // is missing forces it.
            followingConfirmed_ = lists(*people, *preferred);
        }
    }
    co_return std::move(*people);
}

QCoro::Task<LibreLinkUpDataSource::Result<corla::GlucoseFeed>> LibreLinkUpDataSource::retrySignIn(std::stop_token stop)
{
    const std::weak_ptr<Life> life = life_;
    // The user asked for this attempt, so neither the waiting time nor an earlier refusal holds it
    // back: currentAccount() will read the store now.
    if (storeState_.kind == StoreState::Kind::retrying || storeState_.kind == StoreState::Kind::denied) {
        storeState_ = StoreState{StoreState::Kind::unread};
    }
    auto finding = currentAccount(stop);
    auto account = co_await finding;
    if (life.expired()) {
        co_return std::unexpected(cancelled());
    }
    if (!account) {
        co_return std::unexpected(account.error());
    }
    if (account->client->needsSignIn()) {
        auto signingIn = account->client->login(false, stop);
        auto signedIn = co_await signingIn;
        if (life.expired()) {
            co_return std::unexpected(cancelled());
        }
        auto takingOver = takeOverLearned(*account, false);
        co_await takingOver;
        if (life.expired()) {
            co_return std::unexpected(cancelled());
        }
        // A failed login ends the retry only if its account is still current. Otherwise
        // fetchFeed() goes on with the account that replaced it.
        if (!signedIn && isSameAccount(*account)) {
            Error error = fromClient(signedIn.error());
            noteFailure(error);
            co_return std::unexpected(std::move(error));
        }
    }
    auto fetching = fetchFeed(std::move(stop));
    co_return co_await fetching;
}

} // namespace LibreLinkUp
