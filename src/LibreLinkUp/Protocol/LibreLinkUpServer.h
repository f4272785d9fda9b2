#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace LibreLinkUp {

/// The server choice of the sign-in form. `global` stands for no region, `russia` for "ru",
/// `china` for "cn".
enum class LibreLinkUpServer { global, russia, china };

inline constexpr std::array<LibreLinkUpServer, 3> allServers{
    LibreLinkUpServer::global, LibreLinkUpServer::russia, LibreLinkUpServer::china};

/// The raw value, which is also the id: "global", "russia", "china".
std::string_view rawValue(LibreLinkUpServer server);
/// Accepts exactly the three raw values.
std::optional<LibreLinkUpServer> serverFromRawValue(std::string_view raw);
/// Never fails: "ru" gives russia, "cn" china, anything else (after normalising) global.
LibreLinkUpServer serverForRegion(std::optional<std::string_view> region);
/// The region code the server stands for: none, "ru" or "cn".
std::optional<std::string> regionCode(LibreLinkUpServer server);
/// The localized title ("Worldwide", "Russia", "China").
QString title(LibreLinkUpServer server);

void to_json(nlohmann::json& json, LibreLinkUpServer server);
/// Throws nlohmann::json::type_error/out_of_range for anything but the three raw values.
void from_json(const nlohmann::json& json, LibreLinkUpServer& server);

} // namespace LibreLinkUp
