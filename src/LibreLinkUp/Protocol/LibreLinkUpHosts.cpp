/*
 * Builds the HTTPS addresses of the service from a region code and a path. A region passes through
 * normalizeRegion before it becomes part of a host name, and one that fails there leads to the
 * global host. serviceURL expects an encoded path; graphPath prepares one by encoding the patient
 * id.
 */
#include "LibreLinkUp/Protocol/LibreLinkUpHosts.h"

#include "LibreLinkUp/TextTrimming.h"


namespace LibreLinkUp {
namespace {

bool isRegionCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
        || c == '.' || c == '_' || c == '~';
}

} // namespace

LibreLinkUpHostTable hostTable()
{
    return LibreLinkUpHostTable{};
}

bool hasDedicatedHost(std::string_view normalizedRegion)
{
    return normalizedRegion == "ru" || normalizedRegion == "cn";
}

std::optional<std::string> normalizeRegion(std::optional<std::string_view> region)
{
    if (!region)
        return std::nullopt;
    // Lower-casing has to come before the character test, which accepts no capitals. " EU "
    // becomes "eu" and leads to "api-eu.libreview.io"; the length limit applies to the trimmed
    // text.
    std::string lowered = Text::asciiLowercased(Text::trimWhitespaceAndNewlines(*region));
    if (lowered.empty() || lowered.size() > 16)
        return std::nullopt;
    for (char c : lowered) {
        if (!isRegionCharacter(c))
            return std::nullopt;
    }
    return lowered;
}

std::string hostFor(std::optional<std::string_view> region)
{
    const LibreLinkUpHostTable hosts = hostTable();
    const std::optional<std::string> normalized = normalizeRegion(region);
    if (!normalized)
        return hosts.global;
    if (*normalized == "ru")
        return hosts.russia;
    if (*normalized == "cn")
        return hosts.china;
    return "api-" + *normalized + hosts.regionalSuffix;
}

QUrl serviceURL(std::optional<std::string_view> region, std::string_view path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromStdString(hostFor(region)));
    // The path is already percent-encoded; StrictMode would re-encode the percent signs.
    url.setPath(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())),
        QUrl::TolerantMode);
    return url;
}

std::string percentEncodePathSegment(std::string_view segment)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(segment.size());
    for (char c : segment) {
        if (isUnreserved(c)) {
            out.push_back(c);
        } else {
            // The unsigned type matters where char is signed: a byte from 0x80 up would give a
            // negative table index. The byte 0xC3 becomes "%C3".
            const auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0x0F]);
        }
    }
    return out;
}

std::string graphPath(std::string_view patientID)
{
    // A slash inside the id turns into "%2F", so the id stays a single path segment.
    return std::string(connectionsPath) + "/" + percentEncodePathSegment(patientID) + "/graph";
}

} // namespace LibreLinkUp
