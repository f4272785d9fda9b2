/*
 * Holds what the user typed and steers a sign-in attempt through the phases idle, signing in and
 * failed. submit copies the fields and starts the coroutine run, which awaits the account service
 * and hands the outcome to finish. Since an answer can arrive after a cancel or a newer attempt,
 * finish compares generations before it touches the phase. Password copies are overwritten at the
 * points where the model is done with them.
 */
#include "FeatureSettings/SignIn/SignInModel.h"

#include "CorlaDesign/Rendering/ReadingView.h"

#include <QString>


namespace FeatureSettings {

namespace {

/// White space and line breaks removed from both ends, Unicode ones included.
std::string trimmed(const std::string& text)
{
    // Goes through QString because trimming has to see whole characters, not single UTF-8 bytes.
    return QString::fromStdString(text).trimmed().toStdString();
}

} // namespace

void wipe(std::string& secret)
{
    if (!secret.empty()) {
        // Writing through a volatile pointer keeps the compiler from dropping these stores as
        // useless ahead of the clear.
        volatile char* bytes = secret.data();
        for (std::size_t i = 0; i < secret.size(); ++i) {
            bytes[i] = 0;
        }
    }
    secret.clear();
}

SignInModel::SignInModel(Clock now, QObject* parent)
    : QObject(parent), clock_(now ? std::move(now) : Clock([] { return corla::systemNow(); }))
{
}

SignInModel::~SignInModel()
{
    // The coroutine may outlive the model: it owns its copies and finds its QPointer null after
    // the wait, so finish is not called.
    cancel();
    wipe(password_);
}

void SignInModel::setEmail(std::string email)
{
    if (email == email_) {
        return;
    }
    email_ = std::move(email);
    emit emailChanged();
    clearFailureAfterEdit();
}

void SignInModel::setPassword(std::string password)
{
    if (password == password_) {
        // The argument is a second copy of the secret, so it is overwritten even though nothing
        // changes.
        wipe(password);
        return;
    }
    wipe(password_);
    password_ = std::move(password);
    emit passwordChanged();
    clearFailureAfterEdit();
}

void SignInModel::setServerID(std::optional<std::string> id)
{
    if (id == serverID_) {
        return;
    }
    serverID_ = std::move(id);
    emit serverIDChanged();
}

void SignInModel::setPhase(Phase phase)
{
    if (phase == phase_) {
        return;
    }
    phase_ = std::move(phase);
    emit phaseChanged();
}

// An edit dismisses a failure without a retry time. One with a retry time stays, because canSubmit
// reads the time from it and retyping must not lift the wait.
void SignInModel::clearFailureAfterEdit()
{
    if (phase_.isFailed() && phase_.failure && !phase_.failure->retryAt) {
        setPhase(Phase::idle());
    }
}

bool SignInModel::canSubmit(corla::Date date) const
{
    if (trimmed(email_).empty() || password_.empty() || phase_.isSigningIn()) {
        return false;
    }
    // With retryAt at 1120 the form is blocked at 1119 and free at 1120.
    if (phase_.isFailed() && phase_.failure && phase_.failure->retryAt && *phase_.failure->retryAt > date) {
        return false;
    }
    return true;
}

void SignInModel::submit(AccountService& account, SuccessHandler onSuccess)
{
    if (!canSubmit(clock_())) {
        return;
    }
    std::string email = trimmed(email_);
    std::string password = password_;
    std::optional<std::string> server = serverID_;
    // With no stored choice the first offered server is used, the same one SignInFields shows as
    // selected. If the service lists none, the value stays empty.
    if (!server) {
        const auto servers = account.servers();
        if (!servers.empty()) {
            server = servers.front().id;
        }
    }
    setPhase(Phase::signingIn());
    // A former attempt is replaced, not cancelled; its late outcome no longer matches.
    auto attempt = std::make_shared<Attempt>();
    attempt->generation = ++generation_;
    attempt_ = attempt;
    // The coroutine starts within this call and goes on after the Task is dropped, so attempt_
    // must already be set. Its arguments are values and guarded pointers, since references to
    // locals would dangle.
    auto task = run(QPointer<SignInModel>(this), QPointer<AccountService>(&account), std::move(attempt),
                    std::move(email), std::move(password), std::move(server), std::move(onSuccess));
    (void)task;
}

QCoro::Task<void> SignInModel::run(QPointer<SignInModel> self, QPointer<AccountService> account,
                                   std::shared_ptr<Attempt> attempt, std::string email, std::string password,
                                   std::optional<std::string> server, SuccessHandler onSuccess)
{
    if (!account) {
        co_return;
    }
    auto signingIn = account->signIn(std::move(email), password, std::move(server), attempt->stop.get_token());
    // Done before the wait, so this frame does not keep the password while the request is under
    // way.
    wipe(password);
    const AccountResult<std::vector<corla::Patient>> outcome = co_await signingIn;
    if (self) {
        self->finish(attempt->generation, outcome, account.data(), onSuccess);
    }
}

void SignInModel::finish(std::uint64_t generation, const AccountResult<std::vector<corla::Patient>>& outcome,
                         AccountService* account, const SuccessHandler& onSuccess)
{
    // Only the attempt the model still holds may act: a cancelled or superseded one drops
    // its outcome, its own cancellation included, so it never ends a newer attempt's phase.
    if (!attempt_ || attempt_->generation != generation || attempt_->stop.stop_requested()) {
        return;
    }
    // Released before any signal or handler runs, so that they see no attempt held and onSuccess
    // may start another.
    attempt_.reset();
    if (outcome) {
        // Success empties the password; the failure paths below keep it for another try.
        if (!password_.empty()) {
            wipe(password_);
            emit passwordChanged();
        }
        setPhase(Phase::idle());
        if (onSuccess) {
            onSuccess(*outcome);
        }
        return;
    }
    if (std::holds_alternative<Platform::Cancelled>(outcome.error())) {
        setPhase(Phase::idle());
        return;
    }
    // The service is gone, so there is nobody to ask for advice and the form returns to idle.
    if (account == nullptr) {
        setPhase(Phase::idle());
        return;
    }
    setPhase(Phase::failed(SignInFailure::make(outcome.error(), *account, clock_())));
}

void SignInModel::cancel()
{
    // Dropping the attempt makes finish ignore a late outcome, even if the service does not react
    // to the stop request.
    if (attempt_) {
        attempt_->stop.request_stop();
        attempt_.reset();
    }
    if (phase_.isSigningIn()) {
        setPhase(Phase::idle());
    }
}

QString SignInModel::submitTitle() const
{
    if (phase_.isFailed() && phase_.failure) {
        const auto& error = phase_.failure->error;
        // For these two kinds the remedy is to correct the fields, so the button keeps its first
        // title.
        const bool credentials = error && (error->kind() == corla::CorlaError::Kind::invalidCredentials
                                           || error->kind() == corla::CorlaError::Kind::missingCredentials);
        if (!credentials) {
            return QStringLiteral("Try Again");
        }
    }
    return QStringLiteral("Sign In");
}

} // namespace FeatureSettings
