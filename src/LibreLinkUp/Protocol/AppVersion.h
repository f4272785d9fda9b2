#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

// The app versions that the service demands, in the form "4.16.0".
namespace LibreLinkUp {

/// 1 to 4 pieces separated by full stops, each 1 to 5 ASCII digits.
bool isWellFormedVersion(std::string_view version);

/// Numeric comparison piece by piece; empty pieces are dropped, a missing or unreadable piece
/// counts as 0. `less` means the first is older.
std::strong_ordering compareVersions(std::string_view lhs, std::string_view rhs);

/// The newer of the well-formed versions given; the earlier argument wins a tie.
std::optional<std::string> newestVersion(
    const std::optional<std::string>& first, const std::optional<std::string>& second);

} // namespace LibreLinkUp
