#pragma once

#include "CorlaEngine/Settings/SettingsStorage.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <map>

namespace CorlaEngine {

// The application's settings on disk: one JSON object under $XDG_CONFIG_HOME/Quarnel Brenlowe/
// settings.json, keyed by the settings' own keys. Each kind keeps its JSON type (true/false,
// 12, 12.0, "text", [x, y]); a byte blob is an object {"base64": "..."}. The file is read once,
// at construction, and written whole, atomically, after every change. A file that cannot be
// parsed is set aside as settings.json.corrupt and the store starts empty; a value whose JSON
// type fits no kind reads as absent, and is written back unchanged (a later release may know
// it). A symbolic link in place of the file is never followed: it is set aside like an
// unparsable file. A file that exists but cannot be read (a folder in its place, no
// permission) is left alone: the store says so in the log and keeps changes in memory only,
// so that the stored settings are not replaced by defaults.
class JsonSettingsStorage final : public SettingsStorage {
public:
    explicit JsonSettingsStorage(QString path = defaultPath());

    static QString defaultPath();
    const QString& path() const { return path_; }

    std::optional<SettingsValue> object(const std::string& key) const override;
    void set(std::optional<SettingsValue> value, const std::string& key) override;
    void removeObject(const std::string& key) override;

private:
    void save();
    void setAside(const char* why);

    QString path_;
    std::map<std::string, SettingsValue> values_;
    // Entries of no known kind, kept as they were read.
    nlohmann::json unknown_ = nlohmann::json::object();
    bool keepsChangesInMemory_ = false;
};

} // namespace CorlaEngine
