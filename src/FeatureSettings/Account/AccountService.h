#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Patient.h"
#include "FeatureSettings/Account/AccountServer.h"
#include "Platform/Cancellation.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

namespace FeatureSettings {

/// A failure the account could not word as a `CorlaError` (a keyring that refused the
/// sign-in, for instance): shown to the user in its own words.
struct AccountFailure {
    std::string localizedDescription;
    friend bool operator==(const AccountFailure&, const AccountFailure&) = default;
};

/// What an account operation fails with: an error the user reads about, the caller's own
/// cancellation, or another failure with its description.
using AccountError = std::variant<corla::CorlaError, Platform::Cancelled, AccountFailure>;

template <typename T>
using AccountResult = std::expected<T, AccountError>;

/// The one interface through which the sign-in form, the onboarding and the settings
/// window reach the LibreLinkUp account. One object shared by every view that holds it;
/// used on the main thread only. The signals fire only when the value really changed.
class AccountService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~AccountService() override;

    /// The signed-in account's e-mail address; none while nobody is signed in.
    virtual std::optional<std::string> email() const = 0;
    /// The people sharing with the account, as last obtained.
    virtual std::vector<corla::Patient> patients() const = 0;
    /// The servers the form offers, the one to use when in doubt first.
    virtual std::vector<AccountServer> servers() const { return {}; }

    /// Signs in with the trimmed e-mail, the password as typed and a server id (none: the
    /// account's default). On success `email` and `patients` already reflect the sign-in.
    /// A stop request ends the attempt with `Platform::Cancelled`.
    virtual QCoro::Task<AccountResult<std::vector<corla::Patient>>> signIn(std::string email, std::string password,
                                                                          std::optional<std::string> server,
                                                                          std::stop_token stop = {}) = 0;
    /// Refreshes `patients`; a failed load leaves them as they were.
    virtual QCoro::Task<void> loadPatients() = 0;
    /// Records whom to follow and returns at once; work it starts runs in call order.
    virtual void selectPatient(std::optional<std::string> id) = 0;
    /// Ends the sign-in; on failure nothing changes.
    virtual QCoro::Task<AccountResult<void>> signOut() = 0;
    /// Advice of the account's own for an error; none means the fixed guidance applies.
    virtual std::optional<std::string> recoverySuggestion(const corla::CorlaError& error) const
    {
        (void)error;
        return std::nullopt;
    }

signals:
    void emailChanged();
    void patientsChanged();
    void serversChanged();
};

} // namespace FeatureSettings
