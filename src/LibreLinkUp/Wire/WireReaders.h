#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The four lenient member readers of the service's JSON. Each takes one JSON object and a
// member name and never fails: a member that is missing, null or of an unusable type reads
// as absent. Neighbouring types are accepted (a number sent as text, an integer where text
// is expected).
namespace LibreLinkUp::Wire {

/// A string as it is; an integer (signed 64-bit) as its decimal text.
std::optional<std::string> lenientString(const nlohmann::json& object, std::string_view key);

/// A finite number; or a string that, with spaces and tabs stripped at both ends, converts
/// wholly by strtod in the C locale to a finite value.
std::optional<double> lenientDouble(const nlohmann::json& object, std::string_view key);

/// A 64-bit integer number; or, through lenientDouble, an integral value of magnitude at
/// most 2,147,483,647.
std::optional<std::int64_t> lenientInt(const nlohmann::json& object, std::string_view key);

/// true/false; or the texts "true"/"1" and "false"/"0" in any letter case (numbers 1 and 0
/// through lenientString).
std::optional<bool> lenientBool(const nlohmann::json& object, std::string_view key);

/// The member, or null when `object` is not an object or lacks it.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);

} // namespace LibreLinkUp::Wire
