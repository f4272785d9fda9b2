#pragma once

#include "CorlaEngine/Settings/SettingsStorage.h"
#include "QuarnelBrenlowe/AppModel.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <optional>
#include <string>
#include <variant>

// What the composition root's files share: its log category and its reads of the shell's own
// keys in the defaults.
namespace QuarnelBrenlowe {

Q_DECLARE_LOGGING_CATEGORY(lcModel)

namespace composition {

inline bool storedBool(const CorlaEngine::SettingsStorage& storage, const std::string& key)
{
    const auto value = storage.object(key);
    return value && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
}

inline std::optional<std::string> storedString(const CorlaEngine::SettingsStorage& storage, const std::string& key)
{
    const auto value = storage.object(key);
    if (value && std::holds_alternative<std::string>(*value)) {
        return std::get<std::string>(*value);
    }
    return std::nullopt;
}

inline double systemNow()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace composition

// The notices last handed to the dashboard, to tell it only of real changes.
struct AppModel::NoticeState {
    std::vector<GlucoseAlert> alerts;
    std::optional<AlertDeliveryNotice> delivery;
    bool alarmSound = false;
    std::optional<LaunchAtLoginNotice> launchAtLogin;
    bool operator==(const NoticeState&) const = default;
};
} // namespace QuarnelBrenlowe
