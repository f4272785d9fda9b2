/*
 * Keeps settings in a map and logs the key of each write beside it.
 */
#include "CorlaEngine/Settings/EphemeralSettingsStorage.h"

namespace CorlaEngine {

std::optional<SettingsValue> EphemeralSettingsStorage::object(const std::string& key) const
{
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void EphemeralSettingsStorage::set(std::optional<SettingsValue> value, const std::string& key)
{
    // Logged before the map changes and whatever the outcome, so removing an absent key counts as
    // a write too.
    writes_.push_back(key);
    if (value)
        values_.insert_or_assign(key, std::move(*value));
    else
        values_.erase(key);
}

void EphemeralSettingsStorage::removeObject(const std::string& key)
{
    writes_.push_back(key);
    values_.erase(key);
}

} // namespace CorlaEngine
