#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace FeatureSettings {

/// One LibreLinkUp server the sign-in form offers: the value handed to the account as the
/// server, and the text the picker shows for it.
struct AccountServer {
    std::string id;
    std::string title;

    friend bool operator==(const AccountServer&, const AccountServer&) = default;
};

} // namespace FeatureSettings

template <>
struct std::hash<FeatureSettings::AccountServer> {
    std::size_t operator()(const FeatureSettings::AccountServer& server) const noexcept
    {
        const std::size_t a = std::hash<std::string>{}(server.id);
        return a ^ (std::hash<std::string>{}(server.title) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
