/*
 * Converts the hints to JSON text and back, and hashes them. Writing goes from the struct through
 * a JSON object to text; reading goes from bytes through a JSON value to the struct, and malformed
 * input comes back as an error value instead of an exception. Absent fields stay absent both ways,
 * so empty hints survive a round trip.
 */
#include "LibreLinkUp/Protocol/LibreLinkUpHints.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace LibreLinkUp {

nlohmann::json hintsToJSON(const LibreLinkUpHints& hints)
{
    nlohmann::json json = nlohmann::json::object();
    if (hints.region)
        json["region"] = *hints.region;
    if (hints.minimumVersion)
        json["minimumVersion"] = *hints.minimumVersion;
    if (hints.lockedUntil)
        json["lockedUntil"] = corla::referenceSeconds(*hints.lockedUntil);
    return json;
}

// The strings must hold valid UTF-8: dump() with its default error handler throws on anything
// else.
std::string encodeHints(const LibreLinkUpHints& hints) { return hintsToJSON(hints).dump(); }

std::expected<LibreLinkUpHints, HintsDecodingError> hintsFromJSON(const nlohmann::json& json)
{
    if (!json.is_object())
        return std::unexpected(HintsDecodingError{"hints are not a JSON object"});
    LibreLinkUpHints hints;
    for (const char* key : {"region", "minimumVersion"}) {
        const auto it = json.find(key);
        if (it == json.end() || it->is_null())
            continue;
        if (!it->is_string())
            return std::unexpected(HintsDecodingError{std::string("\"") + key + "\" is not a string"});
        (std::string_view(key) == "region" ? hints.region : hints.minimumVersion) =
            it->get<std::string>();
    }
    if (const auto it = json.find("lockedUntil"); it != json.end() && !it->is_null()) {
        if (!it->is_number())
            return std::unexpected(HintsDecodingError{"\"lockedUntil\" is not a number"});
        const double seconds = corla::dateFromReferenceSeconds(it->get<double>());
        // Tested after the conversion, so neither an infinite nor a NaN date reaches the struct.
        if (!std::isfinite(seconds))
            return std::unexpected(HintsDecodingError{"\"lockedUntil\" is out of range"});
        hints.lockedUntil = seconds;
    }
    return hints;
}

std::expected<LibreLinkUpHints, HintsDecodingError> decodeHints(std::string_view bytes)
{
    // With exceptions switched off, a syntax error yields a discarded value, which has to be
    // tested before the value is used.
    const nlohmann::json json = nlohmann::json::parse(bytes, nullptr, false);
    if (json.is_discarded())
        return std::unexpected(HintsDecodingError{"hints are not JSON"});
    return hintsFromJSON(json);
}

} // namespace LibreLinkUp

std::size_t std::hash<LibreLinkUp::LibreLinkUpHints>::operator()(
    const LibreLinkUp::LibreLinkUpHints& hints) const noexcept
{
    std::size_t seed = 0;
    const auto mix = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    // An absent field mixes in a constant of its own instead of being skipped, so every hash takes
    // the same three steps in the same order.
    mix(hints.region ? std::hash<std::string>{}(*hints.region) : 0x51);
    mix(hints.minimumVersion ? std::hash<std::string>{}(*hints.minimumVersion) : 0x52);
    // +0 and -0 are equal instants and must hash alike.
    mix(hints.lockedUntil ? std::hash<double>{}(*hints.lockedUntil + 0.0) : 0x53);
    return seed;
}
