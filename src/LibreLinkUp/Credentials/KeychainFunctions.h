#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace LibreLinkUp {

/// What a keyring query matches: the items of one service, optionally of one account.
struct KeychainQuery {
    enum class Limit { one, all };
    std::string service;
    /// Absent: every account of the service.
    std::optional<std::string> account;
    Limit limit = Limit::all;
    /// Whether the items' secrets are read too; only loading the sign-in asks for them.
    bool returnData = false;
};

/// One item as the keyring gave it.
struct KeychainItem {
    /// The "account" attribute; absent when the item has none.
    std::optional<std::string> account;
    /// The "hints" attribute (the hints JSON); absent until hints are first saved.
    std::optional<std::string> hints;
    std::string label;
    /// The secret's bytes, when they were asked for and could be read.
    std::optional<std::string> data;
    /// Creation and change times, seconds since 1970.
    std::int64_t created = 0;
    std::int64_t modified = 0;
};

struct KeychainMatch {
    std::int32_t status = 0;
    /// Newest first: the most recently created item leads (an earlier save that failed half
    /// way may have left an older account's item behind; it must never win).
    std::vector<KeychainItem> items;
};

struct KeychainNewItem {
    std::string service;
    std::string account;
    std::string label;
    std::string data;
};

/// What an update changes; absent fields stay as they are.
struct KeychainChanges {
    std::optional<std::string> data;
    std::optional<std::string> hints;
};

/// The four keyring operations the keyring credential store calls, each callable from any
/// thread and answering with a status of `KeychainStatus`. The live value talks to the
/// Secret Service (GNOME Keyring, KWallet) on the session bus; tests can put a substitute in
/// its place. Nothing here ever asks the user to unlock the keyring: a locked keyring answers
/// `interactionNotAllowed`.
struct KeychainFunctions {
    std::function<KeychainMatch(const KeychainQuery&)> copyMatching;
    /// `duplicateItem` when the account already has an item.
    std::function<std::int32_t(const KeychainNewItem&)> add;
    /// Changes every matching item; `itemNotFound` when none matches.
    std::function<std::int32_t(const KeychainQuery&, const KeychainChanges&)> update;
    /// Removes every matching item; `itemNotFound` when none matches.
    std::function<std::int32_t(const KeychainQuery&)> remove;

    /// Bound to the Secret Service of the session bus through libsecret.
    static KeychainFunctions secretService();
};

} // namespace LibreLinkUp
