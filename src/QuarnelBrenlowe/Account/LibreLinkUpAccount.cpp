/*
 * Passes sign-in, sign-out, patient loading and selection on to the shared data source and turns
 * the outcomes into cached state, Qt signals and onChange events. Work that finishes later holds a
 * weak copy of life_ and touches the object only if that still locks. revision_ rises with each
 * finished sign-in or sign-out, so a keyring look-up begun earlier is dropped when it returns.
 * Setters run before onChange is called, so its receiver reads the new values.
 */
#include "QuarnelBrenlowe/Account/LibreLinkUpAccount.h"

#include "LibreLinkUp/Protocol/LibreLinkUpServer.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace QuarnelBrenlowe {

namespace {

std::string trimmed(const std::string& text)
{
    const auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && isSpace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    // Text of nothing but whitespace ends with begin == end and gives an empty string. " ab "
    // gives begin 1 and end 3, so two characters from index 1.
    return text.substr(begin, end - begin);
}

LibreLinkUp::LibreLinkUpServer serverFor(const std::optional<std::string>& id)
{
    // An empty optional compares unequal to any string, so no id falls through to global just as
    // an unknown id does.
    if (id == "russia") {
        return LibreLinkUp::LibreLinkUpServer::russia;
    }
    if (id == "china") {
        return LibreLinkUp::LibreLinkUpServer::china;
    }
    return LibreLinkUp::LibreLinkUpServer::global;
}

} // namespace

LibreLinkUpAccount::LibreLinkUpAccount(std::shared_ptr<LibreLinkUp::LibreLinkUpDataSource> source,
                                       std::function<SavedSignIn()> lookUpSavedSignIn, QObject* parent)
    : FeatureSettings::AccountService(parent)
    , source_(std::move(source))
    , lookUpSavedSignIn_(std::move(lookUpSavedSignIn))
    , life_(std::make_shared<LibreLinkUpAccount*>(this))
{
    // One thread makes the pool a serial queue, so keyring reads never overlap.
    lookupQueue_.setMaxThreadCount(1);
    lookupQueue_.setObjectName(QStringLiteral("app.quarnel.brenlowe.saved-sign-in"));
    // Needs life_ to be set already, because the look-up takes its weak copy from it.
    startSavedSignInLookup();
}

LibreLinkUpAccount::~LibreLinkUpAccount()
{
    // Must come before the wait: a result already posted to the main thread, or posted by the read
    // still running, then finds the object gone and does nothing.
    life_.reset();
    lookupQueue_.waitForDone();
}

std::vector<FeatureSettings::AccountServer> LibreLinkUpAccount::servers() const
{
    std::vector<FeatureSettings::AccountServer> list;
    for (LibreLinkUp::LibreLinkUpServer server : LibreLinkUp::allServers) {
        list.push_back({std::string(LibreLinkUp::rawValue(server)), LibreLinkUp::title(server).toStdString()});
    }
    return list;
}

FeatureSettings::AccountError LibreLinkUpAccount::accountError(const LibreLinkUp::LibreLinkUpDataSource::Error& error)
{
    using Source = LibreLinkUp::LibreLinkUpDataSource;
    // Passed on whole, because recoverySuggestion() later needs the error's kind; a keyring error
    // is reduced to its text.
    if (const auto* corlaError = std::get_if<corla::CorlaError>(&error)) {
        return *corlaError;
    }
    if (const auto* keyring = std::get_if<LibreLinkUp::CredentialStoreError>(&error)) {
        return FeatureSettings::AccountFailure{keyring->errorDescription().toStdString()};
    }
    // Cancelled, or work replaced by newer work (never handed out): the caller's wait ended.
    (void)std::get_if<Source::Superseded>(&error);
    return Platform::Cancelled{};
}

void LibreLinkUpAccount::startSavedSignInLookup()
{
    if (lookingUp_ || !lookUpSavedSignIn_) {
        return;
    }
    // Set here on the main thread, not in the worker, so a second call returns before it can queue
    // another read.
    lookingUp_ = true;
    const std::int64_t revision = revision_;
    std::weak_ptr<LibreLinkUpAccount*> life = life_;
    // The worker gets its own copies and never touches the object, which belongs to the main
    // thread.
    lookupQueue_.start([life, revision, lookUp = lookUpSavedSignIn_] {
        const SavedSignIn result = lookUp();
        // Posted to the application object, since this one may be destroyed by then. Delivery
        // waits for the event loop, so onChange can still be set after the constructor has started
        // the look-up.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [life, revision, result] {
                if (const auto alive = life.lock()) {
                    (*alive)->finishLookup(revision, result);
                }
            },
            Qt::QueuedConnection);
    });
}

void LibreLinkUpAccount::finishLookup(std::int64_t revision, const SavedSignIn& result)
{
    // Cleared before the revision check, so that a dropped result does not block later look-ups.
    // Example: a look-up starts at revision 0, a sign-in raises it to 1, and the result for 0 is
    // ignored without an event.
    lookingUp_ = false;
    // A sign-in or sign-out finished meanwhile: what the keyring held then no longer counts.
    if (revision != revision_) {
        return;
    }
    switch (result.kind()) {
    case SavedSignIn::Case::account:
        setSavedEmail(result.email());
        setMayHaveSavedSignIn(true);
        break;
    case SavedSignIn::Case::none:
        setSavedEmail(std::nullopt);
        setMayHaveSavedSignIn(false);
        break;
    // The keyring gave no answer, so both values stay. mayHaveSavedSignIn_ starts out true, which
    // lets storeDidChange() try again; savedSignInRead is sent all the same.
    case SavedSignIn::Case::unknown:
        break;
    }
    send(Change::savedSignInRead);
}

void LibreLinkUpAccount::storeDidChange(bool isLive, bool isDemo)
{
    // Retries only while the answer is open: a found account sets the e-mail and a definite none
    // clears mayHaveSavedSignIn_, and either ends the retries.
    if (isLive && !savedEmail_ && mayHaveSavedSignIn_ && !isDemo) {
        startSavedSignInLookup();
    }
    setRequiredAction(source_->requiredAccountAction());
}

QCoro::Task<LibreLinkUpAccount::Result<std::vector<corla::Patient>>> LibreLinkUpAccount::signIn(
    std::string email, std::string password, std::optional<std::string> server, std::stop_token stop)
{
    const auto chosen = serverFor(server);
    std::weak_ptr<LibreLinkUpAccount*> life = life_;
    // This copy keeps the data source alive across the wait even if the account object is
    // destroyed meanwhile.
    auto source = source_;
    const std::string typed = email;
    auto signingIn = source->signIn(email, std::move(password), chosen, stop);
    const LibreLinkUp::LibreLinkUpDataSource::Result<std::vector<corla::Patient>> result = co_await signingIn;
    const auto alive = life.lock();
    if (!result) {
        // A failed attempt refreshes only the required step; the e-mail, patients and revision of
        // an earlier sign-in stay.
        if (alive) {
            setRequiredAction(source->requiredAccountAction());
        }
        co_return Result<std::vector<corla::Patient>>(std::unexpected(accountError(result.error())));
    }
    // The sign-in itself succeeded, so the caller still gets the patients although there is no
    // state left to update.
    if (!alive) {
        co_return Result<std::vector<corla::Patient>>(*result);
    }
    // Makes a look-up that is still running stale, so it cannot overwrite the e-mail set below.
    ++revision_;
    setSavedEmail(trimmed(typed));
    setMayHaveSavedSignIn(true);
    setPatients(*result);
    setRequiredAction(std::nullopt);
    send(Change::followAccount);
    co_return Result<std::vector<corla::Patient>>(*result);
}

QCoro::Task<void> LibreLinkUpAccount::loadPatients()
{
    if (!mayHaveSavedSignIn_) {
        co_return;
    }
    std::weak_ptr<LibreLinkUpAccount*> life = life_;
    auto source = source_;
    auto lookingUp = source->connections();
    const LibreLinkUp::LibreLinkUpDataSource::Result<std::vector<corla::Patient>> result = co_await lookingUp;
    if (!life.lock()) {
        co_return;
    }
    // On failure the previous list stays. The error is not returned; it shows only through the
    // required step, which is read again either way.
    if (result) {
        setPatients(*result);
    }
    setRequiredAction(source->requiredAccountAction());
}

void LibreLinkUpAccount::selectPatient(std::optional<std::string> id)
{
    // Queued calls run in the order they were made: the selections form a chain.
    std::weak_ptr<LibreLinkUpAccount*> life = life_;
    // Selection and event share one queued call, so quick picks of 1 and 2 give select 1,
    // followAccount, select 2, followAccount.
    QMetaObject::invokeMethod(
        this,
        [life, id = std::move(id)] {
            if (const auto alive = life.lock()) {
                (*alive)->source_->selectPatient(id);
                (*alive)->send(Change::followAccount);
            }
        },
        Qt::QueuedConnection);
}

QCoro::Task<LibreLinkUpAccount::Result<void>> LibreLinkUpAccount::signOut()
{
    std::weak_ptr<LibreLinkUpAccount*> life = life_;
    auto source = source_;
    auto signingOut = source->signOut();
    const LibreLinkUp::LibreLinkUpDataSource::Result<void> result = co_await signingOut;
    // The cached account is kept when sign-out fails. accountError() is static, so this path needs
    // no check that the object still exists.
    if (!result) {
        co_return Result<void>(std::unexpected(accountError(result.error())));
    }
    if (!life.lock()) {
        co_return Result<void>();
    }
    ++revision_;
    setSavedEmail(std::nullopt);
    setMayHaveSavedSignIn(false);
    setPatients({});
    setRequiredAction(std::nullopt);
    send(Change::signedOut);
    co_return Result<void>();
}

std::optional<std::string> LibreLinkUpAccount::recoverySuggestion(const corla::CorlaError& error) const
{
    if (error.kind() == corla::CorlaError::Kind::termsAcceptanceRequired && requiredAction_) {
        return requiredAction_->recoverySuggestion().toStdString();
    }
    return std::nullopt;
}

void LibreLinkUpAccount::send(Change change)
{
    if (onChange) {
        onChange(change);
    }
}

// As in the three setters below, the signal is emitted only on a real change and after the member
// is assigned, so slots read the new value.
void LibreLinkUpAccount::setSavedEmail(std::optional<std::string> email)
{
    if (savedEmail_ != email) {
        savedEmail_ = std::move(email);
        emit emailChanged();
    }
}

void LibreLinkUpAccount::setPatients(std::vector<corla::Patient> patients)
{
    if (patients_ != patients) {
        patients_ = std::move(patients);
        emit patientsChanged();
    }
}

void LibreLinkUpAccount::setMayHaveSavedSignIn(bool value)
{
    if (mayHaveSavedSignIn_ != value) {
        mayHaveSavedSignIn_ = value;
        emit mayHaveSavedSignInChanged();
    }
}

void LibreLinkUpAccount::setRequiredAction(std::optional<LibreLinkUp::LibreLinkUpAccountAction> action)
{
    if (requiredAction_ != action) {
        requiredAction_ = std::move(action);
        emit requiredActionChanged();
    }
}

} // namespace QuarnelBrenlowe
