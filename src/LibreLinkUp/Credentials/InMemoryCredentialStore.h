#pragma once

#include "LibreLinkUp/Credentials/CredentialStoring.h"

#include <mutex>

namespace LibreLinkUp {

/// The saved sign-in and its hints kept in memory, behind a lock, with the same contract as
/// the keyring store. For tests and previews; the application never builds one. Never fails.
class InMemoryCredentialStore final : public CredentialStoring {
public:
    struct State {
        std::optional<LibreLinkUpCredentials> credentials;
        /// The hints of that sign-in's account; empty when there is no sign-in.
        LibreLinkUpHints hints;
    };

    /// Starts with `credentials`; keeps `hints` only when credentials are given.
    explicit InMemoryCredentialStore(std::optional<LibreLinkUpCredentials> credentials = std::nullopt,
                                     LibreLinkUpHints hints = {});

    std::expected<std::optional<LibreLinkUpCredentials>, CredentialStoreError> loadCredentials() const override;
    std::expected<void, CredentialStoreError> saveCredentials(const LibreLinkUpCredentials& credentials) const override;
    std::expected<void, CredentialStoreError> deleteCredentials() const override;
    LibreLinkUpHints loadHints(std::string_view email) const override;
    std::expected<void, CredentialStoreError> saveHints(const LibreLinkUpHints& hints,
                                                        std::string_view email) const override;

    /// A copy of what the store holds now.
    State state() const;

private:
    mutable std::mutex mutex_;
    mutable State state_;
};

} // namespace LibreLinkUp
