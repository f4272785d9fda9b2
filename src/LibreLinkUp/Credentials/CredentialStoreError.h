#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

namespace LibreLinkUp {

/// The status numbers of keychain calls. The Secret Service's outcomes are mapped onto the
/// numbers the rest of the program and the saved-sign-in logic know.
namespace KeychainStatus {
inline constexpr std::int32_t success = 0;
/// No item matched.
inline constexpr std::int32_t itemNotFound = -25300;
/// An item for that account exists already.
inline constexpr std::int32_t duplicateItem = -25299;
/// The keyring is locked and the program may not ask the user to unlock it now.
inline constexpr std::int32_t interactionNotAllowed = -25308;
/// The keyring refused access.
inline constexpr std::int32_t authorizationFailed = -25293;
/// The user dismissed the keyring's prompt.
inline constexpr std::int32_t userCanceled = -128;
/// No Secret Service answers on the session bus.
inline constexpr std::int32_t notAvailable = -25291;
/// A text the keyring cannot hold (attribute values must be UTF-8).
inline constexpr std::int32_t invalidParameter = -50;
/// Any other failure of the Secret Service.
inline constexpr std::int32_t internalComponent = -26276;
} // namespace KeychainStatus

/// What went wrong with the saved sign-in in the keyring, with the texts shown to the user.
class CredentialStoreError {
public:
    enum class Case : std::uint8_t { keychain, unreadableItem };

    /// A keyring call failed with `status` (see `KeychainStatus`).
    static CredentialStoreError keychain(std::int32_t status) { return {Case::keychain, status}; }
    /// The saved item exists but cannot be turned into a sign-in.
    static CredentialStoreError unreadableItem() { return {Case::unreadableItem, 0}; }

    Case kind() const { return kind_; }
    /// The status of a `keychain` error; 0 for `unreadableItem`.
    std::int32_t status() const { return status_; }

    /// The headline. Never empty.
    QString errorDescription() const;
    /// Why: the keyring's message for the status, or "Keyring error <status>." when it has
    /// none; for a damaged item, "The saved sign-in is damaged.".
    QString failureReason() const;
    /// What the user can do. Never empty.
    QString recoverySuggestion() const;

    friend bool operator==(const CredentialStoreError&, const CredentialStoreError&) = default;

private:
    CredentialStoreError(Case kind, std::int32_t status) : kind_(kind), status_(status) {}
    Case kind_;
    std::int32_t status_;
};

/// The keyring's own short message for a status, or an empty text when it has none (the
/// counterpart of the platform's status messages).
QString keychainStatusMessage(std::int32_t status);

/// "keychain status <n>" or "unreadable keychain item": the public text for the log.
void PrintTo(const CredentialStoreError& error, std::ostream* stream);

} // namespace LibreLinkUp

template <>
struct std::hash<LibreLinkUp::CredentialStoreError> {
    std::size_t operator()(const LibreLinkUp::CredentialStoreError& error) const noexcept;
};
