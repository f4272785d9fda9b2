#pragma once

#include "FeatureSettings/Notifications/NotificationPermission.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace FeatureSettings {

/// The program that opens a desktop's notification settings, with its fixed arguments.
struct NotificationSettingsCommand {
    QString program;
    QStringList arguments;
    friend bool operator==(const NotificationSettingsCommand&, const NotificationSettingsCommand&) = default;
};

/// The notification settings of the desktop named by `currentDesktop` (the colon-separated
/// XDG_CURRENT_DESKTOP), when its settings program is installed (`findExecutable` gives its
/// path, or an empty text). A desktop whose own program is missing gets none: another
/// desktop's settings would not change this one's notifications.
std::optional<NotificationSettingsCommand> notificationSettingsCommand(
    const QString& currentDesktop, const std::function<QString(const QString&)>& findExecutable);

/// Whether a notification server serves `bus`: one owns org.freedesktop.Notifications, or
/// the bus can start one. `allowed` when so, `denied` when not, `unknown` without a bus.
QCoro::Task<NotificationPermission::Status> notificationServerStatus(QDBusConnection bus);

/// The product's permission on this desktop. There is no prompt on Linux: a notification
/// server on the session bus means notifications are allowed, and asking only looks again.
/// The settings action starts the desktop's notification settings with a fixed argument
/// list (no shell), and is absent where no such program is installed.
std::unique_ptr<NotificationPermission> desktopNotificationPermission(QDBusConnection bus);

} // namespace FeatureSettings
