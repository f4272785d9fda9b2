#pragma once

#include "CorlaEngine/Settings/SettingsStorage.h"

#include <QString>

#include <map>

namespace CorlaEngine {

// The application's settings on disk: one JSON object under $XDG_CONFIG_HOME/Quarnel Brenlowe/
// settings.json, keyed by the settings' own keys. Each kind keeps its JSON type (true/false,
// 12, 12.0, "text", [x, y]); a byte blob is an object {"base64": "..."}. The file is read once,
// at construction, and written whole, atomically, after every change. A file that cannot be
// parsed is set aside as settings.json.corrupt and the store starts empty; a value whose JSON
// type fits no kind reads as absent.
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

    QString path_;
    std::map<std::string, SettingsValue> values_;
};

} // namespace CorlaEngine
