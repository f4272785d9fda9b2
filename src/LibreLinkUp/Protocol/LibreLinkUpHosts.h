#pragma once

#include <QUrl>

#include <optional>
#include <string>
#include <string_view>

namespace LibreLinkUp {

/// The service's host names. They are fixed: nothing in the program can point the client
/// elsewhere (tests reach their loopback peer as a proxy, asking for these very names).
struct LibreLinkUpHostTable {
    std::string global = "api.libreview.io";
    std::string russia = "api.libreview.ru";
    std::string china = "api-cn.myfreestyle.cn";
    /// A dot followed by a domain: region "eu" gives "api-eu" + this suffix.
    std::string regionalSuffix = ".libreview.io";

    bool operator==(const LibreLinkUpHostTable&) const = default;
};

/// The table in use.
LibreLinkUpHostTable hostTable();

/// Request paths of the service.
inline constexpr std::string_view loginPath = "/llu/auth/login";
inline constexpr std::string_view connectionsPath = "/llu/connections";

/// Regions with a host of their own ("ru", "cn"); the host for any other region is formed
/// from the regional suffix.
bool hasDedicatedHost(std::string_view normalizedRegion);

/// Trimmed of white space and line breaks, lower-cased; a region only when it has 1 to 16
/// characters, each a-z or 0-9.
std::optional<std::string> normalizeRegion(std::optional<std::string_view> region);

/// The API host for a region code: global without a valid region, the dedicated host for
/// "ru" and "cn", "api-<region><suffix>" for any other.
std::string hostFor(std::optional<std::string_view> region);

/// https://<host for the region><path>; `path` is already percent-encoded and begins with
/// "/". No query, no fragment.
QUrl serviceURL(std::optional<std::string_view> region, std::string_view path);

/// "/llu/connections/<percent-encoded id>/graph".
std::string graphPath(std::string_view patientID);

/// Percent-encodes every byte but the RFC 3986 unreserved characters, with upper-case hex.
std::string percentEncodePathSegment(std::string_view segment);

} // namespace LibreLinkUp
