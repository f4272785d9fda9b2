/*
 * Maps the server choices to their stored text, region code and localized title. JSON goes through
 * rawValue and serverFromRawValue, so both directions share one set of names. An unknown region
 * falls back to global, whereas an unknown stored name is refused.
 */
#include "LibreLinkUp/Protocol/LibreLinkUpServer.h"

#include "LibreLinkUp/Protocol/LibreLinkUpHosts.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

namespace LibreLinkUp {

std::string_view rawValue(LibreLinkUpServer server)
{
    switch (server) {
    case LibreLinkUpServer::global:
        return "global";
    case LibreLinkUpServer::russia:
        return "russia";
    case LibreLinkUpServer::china:
        return "china";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "global";
}

std::optional<LibreLinkUpServer> serverFromRawValue(std::string_view raw)
{
    for (LibreLinkUpServer server : allServers) {
        if (rawValue(server) == raw)
            return server;
    }
    return std::nullopt;
}

LibreLinkUpServer serverForRegion(std::optional<std::string_view> region)
{
    const std::optional<std::string> normalized = normalizeRegion(region);
    // An empty optional equals no string, so an invalid region ends at global. So does "eu", and
    // regionCode(global) gives nothing back: going through the server choice loses such a region.
    if (normalized == "ru")
        return LibreLinkUpServer::russia;
    if (normalized == "cn")
        return LibreLinkUpServer::china;
    return LibreLinkUpServer::global;
}

std::optional<std::string> regionCode(LibreLinkUpServer server)
{
    switch (server) {
    case LibreLinkUpServer::global:
        return std::nullopt;
    case LibreLinkUpServer::russia:
        return "ru";
    case LibreLinkUpServer::china:
        return "cn";
    }
    return std::nullopt;
}

QString title(LibreLinkUpServer server)
{
    switch (server) {
    case LibreLinkUpServer::global:
        // The texts stay literals so that Qt's extraction tool finds them. The third argument is
        // part of the lookup key, so editing it detaches existing translations.
        return QCoreApplication::translate("LibreLinkUpServer", "Worldwide",
            "LibreLinkUp server for accounts anywhere but Russia and China: the right choice "
            "for almost everyone.");
    case LibreLinkUpServer::russia:
        return QCoreApplication::translate(
            "LibreLinkUpServer", "Russia", "LibreLinkUp server for accounts registered in Russia.");
    case LibreLinkUpServer::china:
        return QCoreApplication::translate(
            "LibreLinkUpServer", "China", "LibreLinkUp server for accounts registered in China.");
    }
    return {};
}

void to_json(nlohmann::json& json, LibreLinkUpServer server) { json = std::string(rawValue(server)); }

void from_json(const nlohmann::json& json, LibreLinkUpServer& server)
{
    // get_ref throws type_error for a non-string; a string with an unknown name reaches the
    // out_of_range below. Either way `server` keeps its old value.
    const auto parsed = serverFromRawValue(json.get_ref<const std::string&>());
    if (!parsed)
        throw nlohmann::json::out_of_range::create(
            401, "not a LibreLinkUp server", &json);
    server = *parsed;
}

} // namespace LibreLinkUp
