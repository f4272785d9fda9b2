#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {

enum class SettingsPane { notifications, sound };

struct SettingsCommand {
    QString program;
    QStringList arguments;
    bool operator==(const SettingsCommand&) const = default;
};

/// The desktop's own settings program for a pane, with a fixed argument list (nothing from
/// outside goes into it); none on a desktop we don't know. `desktop` is XDG_CURRENT_DESKTOP.
std::optional<SettingsCommand> settingsCommand(SettingsPane pane, const QString& desktop);

/// Starts that program detached; false when there is none or it could not start.
bool openSettings(SettingsPane pane, const QString& desktop);

} // namespace Platform
