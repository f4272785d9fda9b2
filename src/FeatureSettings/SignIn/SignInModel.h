#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/Patient.h"
#include "FeatureSettings/Account/AccountService.h"
#include "FeatureSettings/SignIn/SignInFailure.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace FeatureSettings {

/// The state behind one LibreLinkUp sign-in form: the three fields, the phase of the
/// attempt and the running attempt. Main thread only; nothing of it is stored. Each setter
/// notifies only when the value changes.
class SignInModel final : public QObject {
    Q_OBJECT

public:
    struct Phase {
        enum class Kind { failed, idle, signingIn };
        Kind kind = Kind::idle;
        /// Present exactly for `failed`.
        std::optional<SignInFailure> failure;

        static Phase idle() { return {}; }
        static Phase signingIn() { return {Kind::signingIn, std::nullopt}; }
        static Phase failed(SignInFailure failure) { return {Kind::failed, std::move(failure)}; }
        bool isFailed() const { return kind == Kind::failed; }
        bool isSigningIn() const { return kind == Kind::signingIn; }

        friend bool operator==(const Phase&, const Phase&) = default;
    };

    using Clock = std::function<corla::Date()>;
    using SuccessHandler = std::function<void(const std::vector<corla::Patient>&)>;

    /// `now` is the wall clock (default: the system's).
    explicit SignInModel(Clock now = {}, QObject* parent = nullptr);
    ~SignInModel() override;

    const std::string& email() const { return email_; }
    void setEmail(std::string email);
    /// The password as typed; emptied after a successful sign-in. Never logged.
    const std::string& password() const { return password_; }
    void setPassword(std::string password);
    const std::optional<std::string>& serverID() const { return serverID_; }
    void setServerID(std::optional<std::string> id);
    const Phase& phase() const { return phase_; }

    /// Whether the form may be submitted at `date`.
    bool canSubmit(corla::Date date) const;
    /// Starts an attempt through `account` when the form may be submitted now; `onSuccess`
    /// runs on the main thread with the people after an attempt that succeeded and is
    /// still the current one.
    void submit(AccountService& account, SuccessHandler onSuccess);
    /// Cancels and forgets the running attempt; a signing-in phase becomes idle.
    void cancel();
    /// "Sign In", or "Try Again" after a failure the user cannot mend by retyping.
    QString submitTitle() const;
    /// Whether an attempt is held (running and not cancelled).
    bool hasAttempt() const { return attempt_ != nullptr; }
    corla::Date now() const { return clock_(); }

signals:
    void emailChanged();
    void passwordChanged();
    void serverIDChanged();
    void phaseChanged();

private:
    struct Attempt {
        std::uint64_t generation = 0;
        std::stop_source stop;
    };

    void setPhase(Phase phase);
    void clearFailureAfterEdit();
    static QCoro::Task<void> run(QPointer<SignInModel> self, QPointer<AccountService> account,
                                 std::shared_ptr<Attempt> attempt, std::string email, std::string password,
                                 std::optional<std::string> server, SuccessHandler onSuccess);
    /// The outcome of attempt `generation`; ignored unless it is still the current one.
    void finish(std::uint64_t generation, const AccountResult<std::vector<corla::Patient>>& outcome,
                AccountService* account, const SuccessHandler& onSuccess);

    Clock clock_;
    std::string email_;
    std::string password_;
    std::optional<std::string> serverID_;
    Phase phase_;
    std::shared_ptr<Attempt> attempt_;
    std::uint64_t generation_ = 0;
};

/// Overwrites a secret's bytes before the string lets them go.
void wipe(std::string& secret);

} // namespace FeatureSettings
