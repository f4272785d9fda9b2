#pragma once

#include <optional>
#include <string_view>

namespace LibreLinkUp {

/// Reads an HTTP date in the one preferred form of RFC 9110, "Sun, 06 Nov 1994 08:49:37 GMT"
/// (English names, two-digit day, four-digit year, 24-hour time), after removing spaces and
/// tabs at both ends. Any other form gives none. Seconds since 1970.
std::optional<double> parseHTTPDate(std::string_view text);

} // namespace LibreLinkUp
