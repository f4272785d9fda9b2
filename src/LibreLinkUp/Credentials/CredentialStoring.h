#pragma once

#include "LibreLinkUp/Credentials/CredentialStoreError.h"
#include "LibreLinkUp/Protocol/LibreLinkUpCredentials.h"
#include "LibreLinkUp/Protocol/LibreLinkUpHints.h"

#include <expected>
#include <optional>
#include <string_view>

namespace LibreLinkUp {

/// Where the one saved LibreLinkUp sign-in and what was learned about its account live.
///
/// One sign-in at a time: saving one for another e-mail replaces the previous one and
/// forgets its hints; saving one for the same e-mail keeps them. Hints are kept only for the
/// e-mail of the saved sign-in (reading for another gives empty hints, writing for another
/// is ignored). Deleting removes the sign-in and its hints. Every call blocks until done and
/// may come from any thread, also from two at once.
class CredentialStoring {
public:
    virtual ~CredentialStoring() = default;

    /// The saved sign-in, or nothing when none is saved.
    virtual std::expected<std::optional<LibreLinkUpCredentials>, CredentialStoreError> loadCredentials() const = 0;
    virtual std::expected<void, CredentialStoreError> saveCredentials(const LibreLinkUpCredentials& credentials) const = 0;
    virtual std::expected<void, CredentialStoreError> deleteCredentials() const = 0;
    /// The hints kept for `email`; empty hints when there are none or they cannot be read.
    virtual LibreLinkUpHints loadHints(std::string_view email) const = 0;
    virtual std::expected<void, CredentialStoreError> saveHints(const LibreLinkUpHints& hints,
                                                                std::string_view email) const = 0;
};

} // namespace LibreLinkUp
