#pragma once

#include "CorlaEngine/Settings/SettingsStorage.h"

#include <map>
#include <utility>

namespace CorlaEngine {

// Settings held in memory only, for previews and tests. Records every write so that tests
// can tell which keys a settings object wrote.
class EphemeralSettingsStorage final : public SettingsStorage {
public:
    EphemeralSettingsStorage() = default;
    explicit EphemeralSettingsStorage(std::map<std::string, SettingsValue> values) : values_(std::move(values)) {}

    std::optional<SettingsValue> object(const std::string& key) const override;
    void set(std::optional<SettingsValue> value, const std::string& key) override;
    void removeObject(const std::string& key) override;

    const std::map<std::string, SettingsValue>& values() const { return values_; }
    // The keys written (set or removed), in order.
    const std::vector<std::string>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }

private:
    std::map<std::string, SettingsValue> values_;
    std::vector<std::string> writes_;
};

} // namespace CorlaEngine
