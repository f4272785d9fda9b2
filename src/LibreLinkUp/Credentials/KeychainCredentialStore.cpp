/*
 * Keeps the sign-in as a keyring item under one service name, with the e-mail as account, the
 * password as data and the hints beside them. Every operation turns into queries through the
 * keychain functions, whose status numbers become errors or, where an absent item is an ordinary
 * outcome, an empty result. Saving takes several keyring calls that are not one transaction, so
 * their order decides what a failure leaves behind.
 */
#include "LibreLinkUp/Credentials/KeychainCredentialStore.h"

#include <nlohmann/json.hpp>

#include <QStringDecoder>

#include <algorithm>

namespace LibreLinkUp {

namespace {

// The decoder works lazily: converting its result to a QString does the decoding, so the error
// flag means something only after that line, though the text itself isn't used. Being stateless,
// it also reports a sequence cut off at the end as an error.
bool isUTF8(const std::string& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

std::string encodeForKeychain(const LibreLinkUpHints& hints)
{
    // Hints come from the service; a malformed byte in them is replaced rather than making
    // the encoding fail, so writing hints never throws.
    return hintsToJSON(hints).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(std::string service)
    : KeychainCredentialStore(std::move(service), KeychainFunctions::secretService())
{
}

KeychainCredentialStore::KeychainCredentialStore(std::string service, KeychainFunctions keychain)
    : service_(std::move(service))
    , keychain_(std::move(keychain))
{
}

// No matching item is an empty list, not an error. Items without an account are skipped, since
// removal and comparison both need the name.
std::expected<std::vector<std::string>, CredentialStoreError> KeychainCredentialStore::listAccounts() const
{
    const KeychainMatch match = keychain_.copyMatching({service_, std::nullopt, KeychainQuery::Limit::all, false});
    if (match.status == KeychainStatus::itemNotFound) {
        return std::vector<std::string>{};
    }
    if (match.status != KeychainStatus::success) {
        return std::unexpected(CredentialStoreError::keychain(match.status));
    }
    std::vector<std::string> accounts;
    for (const KeychainItem& item : match.items) {
        if (item.account) {
            accounts.push_back(*item.account);
        }
    }
    return accounts;
}

// A null keep removes every listed account. An item that is already gone counts as removed, but
// any other failure stops the loop, leaving earlier removals done and later accounts untouched.
std::expected<void, CredentialStoreError> KeychainCredentialStore::removeAccounts(
    const std::vector<std::string>& accounts, const std::string* keep) const
{
    for (const std::string& account : accounts) {
        if (keep != nullptr && account == *keep) {
            continue;
        }
        const std::int32_t status = keychain_.remove({service_, account, KeychainQuery::Limit::all, false});
        if (status != KeychainStatus::success && status != KeychainStatus::itemNotFound) {
            return std::unexpected(CredentialStoreError::keychain(status));
        }
    }
    return {};
}

// Passes no hints with the new password, as the same account is to keep those it has. A missing
// item is an error here, unlike in removal.
std::expected<void, CredentialStoreError> KeychainCredentialStore::replacePassword(const std::string& email,
                                                                                   const std::string& password) const
{
    const std::int32_t status =
        keychain_.update({service_, email, KeychainQuery::Limit::all, false}, {password, std::nullopt});
    if (status != KeychainStatus::success) {
        return std::unexpected(CredentialStoreError::keychain(status));
    }
    return {};
}

std::expected<void, CredentialStoreError> KeychainCredentialStore::saveCredentials(
    const LibreLinkUpCredentials& credentials) const
{
    const std::string& email = credentials.email();
    // The list is taken before anything is written. With A saved and B being saved, it holds only
    // A; B is added, then A is removed. If writing B fails, the function returns before A is
    // touched.
    const auto accounts = listAccounts();
    if (!accounts) {
        return std::unexpected(accounts.error());
    }
    if (std::find(accounts->begin(), accounts->end(), email) != accounts->end()) {
        if (auto updated = replacePassword(email, credentials.password()); !updated) {
            return updated;
        }
    } else {
        const std::int32_t status = keychain_.add({service_, email, itemLabel, credentials.password()});
        // The item can appear between listing and adding, for example through another process; its
        // password is then replaced instead of the save failing.
        if (status == KeychainStatus::duplicateItem) {
            if (auto updated = replacePassword(email, credentials.password()); !updated) {
                return updated;
            }
        } else if (status != KeychainStatus::success) {
            return std::unexpected(CredentialStoreError::keychain(status));
        }
    }
    // Addresses that differ only in letter case are different accounts here.
    return removeAccounts(*accounts, &email);
}

std::expected<std::optional<LibreLinkUpCredentials>, CredentialStoreError> KeychainCredentialStore::loadCredentials() const
{
    const KeychainMatch match = keychain_.copyMatching({service_, std::nullopt, KeychainQuery::Limit::one, true});
    if (match.status == KeychainStatus::itemNotFound) {
        return std::optional<LibreLinkUpCredentials>{};
    }
    if (match.status != KeychainStatus::success) {
        return std::unexpected(CredentialStoreError::keychain(match.status));
    }
    // Success without items is read as nothing saved, which also keeps front() from being called
    // on an empty list.
    if (match.items.empty()) {
        return std::optional<LibreLinkUpCredentials>{};
    }
    // The newest item: after a save that failed half way, an older account's item must not
    // come back.
    const KeychainItem& item = match.items.front();
    // The order matters: the data is dereferenced for the UTF-8 test only once it is known to be
    // present.
    if (!item.account || !item.data || !isUTF8(*item.data)) {
        return std::unexpected(CredentialStoreError::unreadableItem());
    }
    return std::optional<LibreLinkUpCredentials>(LibreLinkUpCredentials(*item.account, *item.data));
}

// With nothing saved the list is empty, so deleting succeeds and may be repeated.
std::expected<void, CredentialStoreError> KeychainCredentialStore::deleteCredentials() const
{
    const auto accounts = listAccounts();
    if (!accounts) {
        return std::unexpected(accounts.error());
    }
    return removeAccounts(*accounts, nullptr);
}

// Hints are optional, so a keyring failure, a missing item and undecodable text all end as empty
// hints, and the caller can't tell them apart.
LibreLinkUpHints KeychainCredentialStore::loadHints(std::string_view email) const
{
    const KeychainMatch match =
        keychain_.copyMatching({service_, std::string(email), KeychainQuery::Limit::one, false});
    if (match.status != KeychainStatus::success || match.items.empty() || !match.items.front().hints) {
        return {};
    }
    auto hints = decodeHints(*match.items.front().hints);
    return hints ? *hints : LibreLinkUpHints{};
}

std::expected<void, CredentialStoreError> KeychainCredentialStore::saveHints(const LibreLinkUpHints& hints,
                                                                             std::string_view email) const
{
    // This only updates, never adds, so hints can't create an item that has no password. An e-mail
    // without an item therefore counts as success and its hints are dropped.
    const std::int32_t status = keychain_.update({service_, std::string(email), KeychainQuery::Limit::all, false},
                                                 {std::nullopt, encodeForKeychain(hints)});
    if (status != KeychainStatus::success && status != KeychainStatus::itemNotFound) {
        return std::unexpected(CredentialStoreError::keychain(status));
    }
    return {};
}

// Looks up the account without needing the password. Only a clear not-found status gives none; any
// other failure, an empty result or a missing name gives unknown, so a locked keyring isn't
// mistaken for having no sign-in.
KeychainCredentialStore::SavedSignIn KeychainCredentialStore::savedSignIn() const
{
    const KeychainMatch match = keychain_.copyMatching({service_, std::nullopt, KeychainQuery::Limit::one, false});
    if (match.status == KeychainStatus::itemNotFound) {
        return SavedSignIn::none();
    }
    if (match.status != KeychainStatus::success || match.items.empty()) {
        return SavedSignIn::unknown();
    }
    const KeychainItem& item = match.items.front();
    if (!item.account || item.account->empty()) {
        return SavedSignIn::unknown();
    }
    return SavedSignIn::account(*item.account);
}

} // namespace LibreLinkUp

std::size_t std::hash<LibreLinkUp::KeychainCredentialStore::SavedSignIn>::operator()(
    const LibreLinkUp::KeychainCredentialStore::SavedSignIn& saved) const noexcept
{
    // The multiplication binds tighter than ^, so the scaled kind is mixed into the e-mail's hash;
    // a kind of 0 leaves that hash as it is.
    return static_cast<std::size_t>(saved.kind()) * 1'000'003u ^ std::hash<std::string>{}(saved.email());
}
