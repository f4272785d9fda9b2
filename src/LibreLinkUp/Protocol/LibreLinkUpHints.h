#pragma once

#include "CorlaCore/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace LibreLinkUp {

/// What was learned about an account and is kept with its saved sign-in. All absent: the
/// empty hints (nothing learned).
struct LibreLinkUpHints {
    /// The region code the service reported or the chosen server implies; absent = global.
    std::optional<std::string> region = std::nullopt;
    /// The newest app version the service demanded for this account.
    std::optional<std::string> minimumVersion = std::nullopt;
    /// Wall-clock end of the current sign-in lock.
    std::optional<corla::Date> lockedUntil = std::nullopt;

    bool isEmpty() const { return !region && !minimumVersion && !lockedUntil; }
    bool operator==(const LibreLinkUpHints&) const = default;
};

/// Why stored hints could not be read (the text names the member, never its value).
struct HintsDecodingError {
    std::string description;
    bool operator==(const HintsDecodingError&) const = default;
};

/// The JSON object: "region", "minimumVersion" (strings), "lockedUntil" (seconds since
/// 2001); absent fields are left out, so empty hints give {}.
nlohmann::json hintsToJSON(const LibreLinkUpHints& hints);
std::string encodeHints(const LibreLinkUpHints& hints);

/// Missing or null members give absent fields; unknown members are ignored; a member of the
/// wrong JSON type, or a value that is not an object, is an error.
std::expected<LibreLinkUpHints, HintsDecodingError> hintsFromJSON(const nlohmann::json& json);
/// The same from bytes; text that is not JSON is an error.
std::expected<LibreLinkUpHints, HintsDecodingError> decodeHints(std::string_view bytes);

} // namespace LibreLinkUp

template <>
struct std::hash<LibreLinkUp::LibreLinkUpHints> {
    std::size_t operator()(const LibreLinkUp::LibreLinkUpHints& hints) const noexcept;
};
