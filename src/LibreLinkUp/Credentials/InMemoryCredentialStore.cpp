/*
 * Keeps one sign-in and its hints in a single state value that every call reads or changes under
 * the mutex. Hints belong to the saved e-mail, so each operation compares addresses exactly before
 * it keeps, returns or replaces them.
 */
#include "LibreLinkUp/Credentials/InMemoryCredentialStore.h"

namespace LibreLinkUp {

InMemoryCredentialStore::InMemoryCredentialStore(std::optional<LibreLinkUpCredentials> credentials,
                                                 LibreLinkUpHints hints)
{
    // Must be tested before the credentials are moved from; hints without a sign-in would have no
    // account to belong to.
    if (credentials) {
        state_.hints = std::move(hints);
    }
    state_.credentials = std::move(credentials);
}

std::expected<std::optional<LibreLinkUpCredentials>, CredentialStoreError> InMemoryCredentialStore::loadCredentials() const
{
    std::lock_guard lock(mutex_);
    return state_.credentials;
}

std::expected<void, CredentialStoreError> InMemoryCredentialStore::saveCredentials(
    const LibreLinkUpCredentials& credentials) const
{
    std::lock_guard lock(mutex_);
    // Compared before the new sign-in overwrites the old. A new password for the same e-mail
    // leaves the hints alone.
    if (!state_.credentials || state_.credentials->email() != credentials.email()) {
        state_.hints = {};
    }
    state_.credentials = credentials;
    return {};
}

std::expected<void, CredentialStoreError> InMemoryCredentialStore::deleteCredentials() const
{
    std::lock_guard lock(mutex_);
    state_ = {};
    return {};
}

LibreLinkUpHints InMemoryCredentialStore::loadHints(std::string_view email) const
{
    std::lock_guard lock(mutex_);
    if (state_.credentials && state_.credentials->email() == email) {
        return state_.hints;
    }
    return {};
}

std::expected<void, CredentialStoreError> InMemoryCredentialStore::saveHints(const LibreLinkUpHints& hints,
                                                                             std::string_view email) const
{
    std::lock_guard lock(mutex_);
    // Hints for another e-mail are dropped, yet the call still reports success.
    if (state_.credentials && state_.credentials->email() == email) {
        state_.hints = hints;
    }
    return {};
}

InMemoryCredentialStore::State InMemoryCredentialStore::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

} // namespace LibreLinkUp
