#pragma once

#include "CorlaCore/CorlaError.h"
#include "Platform/Cancellation.h"

#include <expected>
#include <optional>
#include <string>
#include <variant>

namespace LibreLinkUp {

/// The signed-in state: the ticket and what goes with it.
struct AuthSession {
    /// Sent as "Bearer <token>"; only visible ASCII is ever accepted from the service.
    std::string token;
    /// When a new sign-in becomes due (continuous clock); absent means never.
    std::optional<double> renewAfter;
    /// Lower-case hex SHA-256 of the service's user id; sent as Account-Id.
    std::string accountID;
    /// The region the ticket was issued at; data requests go to its host.
    std::optional<std::string> region;

    bool operator==(const AuthSession&) const = default;
};

/// What leaves the client: the user-facing error, or the cancellation the caller asked for.
using ClientError = std::variant<corla::CorlaError, Platform::Cancelled>;
template <typename T>
using ClientResult = std::expected<T, ClientError>;

} // namespace LibreLinkUp
