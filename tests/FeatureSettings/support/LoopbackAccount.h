/*
 * Puts the account interface of the settings on top of the real data source, so that tests can
 * sign in through the form over a true connection. A sign-in is forwarded to the source; on
 * success the e-mail and patients are kept here and announced, and on failure the source's error
 * is turned into the interface's own kind.
 */
#pragma once

#include "FeatureSettings/Account/AccountService.h"
#include "LibreLinkUp/LibreLinkUpDataSource.h"

#include <QPointer>

namespace FeatureSettingsTests {

/// Test-only: an account over the real LibreLinkUp data source, so that the sign-in form
/// can be driven end to end against the loopback peer and a real keyring. It words a
/// keyring failure the way the keyring does; its servers are the three of the service.
class LoopbackAccount final : public FeatureSettings::AccountService {
public:
    // Keeps only a reference, so the source has to outlive this account.
    explicit LoopbackAccount(LibreLinkUp::LibreLinkUpDataSource& source) : source_(source) {}

    std::optional<std::string> email() const override { return email_; }
    std::vector<corla::Patient> patients() const override { return patients_; }
    std::vector<FeatureSettings::AccountServer> servers() const override
    {
        return {{"global", "Worldwide"}, {"russia", "Russia"}, {"china", "China"}};
    }

    QCoro::Task<FeatureSettings::AccountResult<std::vector<corla::Patient>>> signIn(
        std::string email, std::string password, std::optional<std::string> server, std::stop_token stop) override
    {
        using LibreLinkUp::LibreLinkUpServer;
        // No choice and an unknown identifier both fall through to the global server.
        const LibreLinkUpServer chosen = server == "russia" ? LibreLinkUpServer::russia
            : server == "china"                            ? LibreLinkUpServer::china
                                                           : LibreLinkUpServer::global;
        // Taken before the first suspension, because the account may be destroyed while the
        // sign-in is under way. After the await no member may be touched until this pointer has
        // been checked.
        QPointer<LoopbackAccount> self(this);
        // The e-mail is passed without a move because it is needed again below; the password and
        // stop token are not.
        auto signingIn = source_.signIn(email, std::move(password), chosen, std::move(stop));
        auto result = co_await signingIn;
        if (!self) {
            co_return std::unexpected(FeatureSettings::AccountError(Platform::Cancelled{}));
        }
        if (!result) {
            co_return std::unexpected(map(result.error()));
        }
        // Both values are stored before either signal goes out, so a listener to the first already
        // sees the new patients too.
        email_ = email;
        patients_ = *result;
        emit emailChanged();
        emit patientsChanged();
        co_return FeatureSettings::AccountResult<std::vector<corla::Patient>>(*result);
    }
    QCoro::Task<void> loadPatients() override { co_return; }
    void selectPatient(std::optional<std::string> id) override { source_.selectPatient(std::move(id)); }
    QCoro::Task<FeatureSettings::AccountResult<void>> signOut() override { co_return FeatureSettings::AccountResult<void>(); }

    // A data source error passes through as it is. A keyring error becomes one text, its reason
    // and its suggestion joined by a space, and whatever remains is reported as a cancellation.
    static FeatureSettings::AccountError map(const LibreLinkUp::LibreLinkUpDataSource::Error& error)
    {
        if (const auto* corlaError = std::get_if<corla::CorlaError>(&error)) {
            return *corlaError;
        }
        if (const auto* keyring = std::get_if<LibreLinkUp::CredentialStoreError>(&error)) {
            return FeatureSettings::AccountFailure{(keyring->failureReason() + QLatin1Char(' ')
                                                    + keyring->recoverySuggestion())
                                                       .toStdString()};
        }
        return Platform::Cancelled{};
    }

private:
    LibreLinkUp::LibreLinkUpDataSource& source_;
    std::optional<std::string> email_;
    std::vector<corla::Patient> patients_;
};

} // namespace FeatureSettingsTests
