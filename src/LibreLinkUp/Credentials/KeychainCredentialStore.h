#pragma once

#include "LibreLinkUp/Credentials/CredentialStoring.h"
#include "LibreLinkUp/Credentials/KeychainFunctions.h"

#include <cstddef>
#include <functional>
#include <string>

namespace LibreLinkUp {

/// The one saved LibreLinkUp sign-in, kept in the user's keyring as a single item: the
/// e-mail as its "account" attribute, the password as its secret, the label
/// "Quarnel Brenlowe — LibreLinkUp", and the account's hints as JSON in its "hints"
/// attribute. Holds no state: every call goes to the keyring, on the calling thread.
class KeychainCredentialStore final : public CredentialStoring {
public:
    static constexpr const char* defaultService = "app.quarnel.brenlowe.librelinkup";
    static constexpr const char* itemLabel = "Quarnel Brenlowe — LibreLinkUp";

    /// Whether a sign-in is saved, told without reading the password.
    class SavedSignIn {
    public:
        enum class Case : std::uint8_t { none, account, unknown };
        static SavedSignIn none() { return {Case::none, {}}; }
        static SavedSignIn account(std::string email) { return {Case::account, std::move(email)}; }
        static SavedSignIn unknown() { return {Case::unknown, {}}; }
        Case kind() const { return kind_; }
        /// The e-mail of `account`, as stored; empty otherwise.
        const std::string& email() const { return email_; }
        friend bool operator==(const SavedSignIn&, const SavedSignIn&) = default;

    private:
        SavedSignIn(Case kind, std::string email) : kind_(kind), email_(std::move(email)) {}
        Case kind_;
        std::string email_;
    };

    /// A store for `service` over the Secret Service.
    explicit KeychainCredentialStore(std::string service = defaultService);
    /// A store over other keyring functions (a substitute in tests).
    KeychainCredentialStore(std::string service, KeychainFunctions keychain);

    const std::string& service() const { return service_; }

    std::expected<std::optional<LibreLinkUpCredentials>, CredentialStoreError> loadCredentials() const override;
    /// Keeps the sign-in, then removes every other account's item.
    std::expected<void, CredentialStoreError> saveCredentials(const LibreLinkUpCredentials& credentials) const override;
    std::expected<void, CredentialStoreError> deleteCredentials() const override;
    LibreLinkUpHints loadHints(std::string_view email) const override;
    std::expected<void, CredentialStoreError> saveHints(const LibreLinkUpHints& hints,
                                                        std::string_view email) const override;

    /// Never fails and never reads the password: `unknown` when the keyring's answer does
    /// not settle it (a locked keyring, a refusal).
    SavedSignIn savedSignIn() const;

private:
    std::expected<std::vector<std::string>, CredentialStoreError> listAccounts() const;
    std::expected<void, CredentialStoreError> removeAccounts(const std::vector<std::string>& accounts,
                                                             const std::string* keep) const;
    std::expected<void, CredentialStoreError> replacePassword(const std::string& email,
                                                              const std::string& password) const;

    std::string service_;
    KeychainFunctions keychain_;
};

} // namespace LibreLinkUp

template <>
struct std::hash<LibreLinkUp::KeychainCredentialStore::SavedSignIn> {
    std::size_t operator()(const LibreLinkUp::KeychainCredentialStore::SavedSignIn& saved) const noexcept;
};
