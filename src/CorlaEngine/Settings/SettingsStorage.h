#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace CorlaEngine {

// A stored settings value of one of the kinds a store must give back as they were written:
// boolean, signed integer, double, string, byte blob, array of doubles.
using SettingsValue = std::variant<bool, std::int64_t, double, std::string, QByteArray, std::vector<double>>;

// A key-value store of settings. None of its operations fails to its caller.
class SettingsStorage {
public:
    virtual ~SettingsStorage() = default;
    // The value stored under `key`, or none when the key is absent.
    virtual std::optional<SettingsValue> object(const std::string& key) const = 0;
    // Stores `value` under `key`, replacing what was there; none removes the key.
    virtual void set(std::optional<SettingsValue> value, const std::string& key) = 0;
    // Removes the key; an absent key is no error.
    virtual void removeObject(const std::string& key) = 0;
};

} // namespace CorlaEngine
