/*
 * Works out whether desktop notifications can be shown and how to open their settings, using only
 * the message bus, the environment and the installed programs. desktopNotificationPermission ties
 * both halves together: it wraps notificationServerStatus as the permission's read function and
 * turns a found settings command into its open action. The status is learned asynchronously
 * through callBus, while the settings command is looked up once, when the permission is built.
 */
#include "FeatureSettings/Notifications/DesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <qcoro/qcorodbus.h>

namespace FeatureSettings {

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");

struct Candidate {
    const char* desktop;
    const char* program;
    QStringList arguments;
};

// Sends one method call to the bus daemon itself and waits without blocking the event loop. An
// error reply, including the one Qt makes after the 5000 ms timeout, becomes an empty optional, so
// callers test a single failure case.
QCoro::Task<std::optional<QDBusMessage>> callBus(QDBusConnection bus, const QString& method, QVariantList arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"), method);
    message.setArguments(arguments);
    QDBusPendingCall call = bus.asyncCall(message, 5000);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        co_return std::nullopt;
    }
    co_return std::optional<QDBusMessage>(reply);
}

} // namespace

std::optional<NotificationSettingsCommand> notificationSettingsCommand(
    const QString& currentDesktop, const std::function<QString(const QString&)>& findExecutable)
{
    // Order matters within a desktop: for KDE, systemsettings is tried before systemsettings5, and
    // the first one found is used.
    static const std::vector<Candidate> candidates{
        {"GNOME", "gnome-control-center", {QStringLiteral("notifications")}},
        {"KDE", "systemsettings", {QStringLiteral("kcm_notifications")}},
        {"KDE", "systemsettings5", {QStringLiteral("kcm_notifications")}},
        {"XFCE", "xfce4-notifyd-config", {}},
    };
    // The desktop's own order leads. With "ubuntu:GNOME", "ubuntu" matches no candidate, then
    // "GNOME" matches the first row, and its program is returned if findExecutable gives a path.
    for (const QString& desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const Candidate& candidate : candidates) {
            if (desktop.compare(QLatin1String(candidate.desktop), Qt::CaseInsensitive) != 0) {
                continue;
            }
            const QString path = findExecutable(QString::fromLatin1(candidate.program));
            if (!path.isEmpty()) {
                return NotificationSettingsCommand{path, candidate.arguments};
            }
        }
    }
    return std::nullopt;
}

QCoro::Task<NotificationPermission::Status> notificationServerStatus(QDBusConnection bus)
{
    using Status = NotificationPermission::Status;
    if (!bus.isConnected()) {
        co_return Status::unknown;
    }
    auto owning = callBus(bus, QStringLiteral("NameHasOwner"), {notificationsService});
    const std::optional<QDBusMessage> owner = co_await owning;
    if (!owner || owner->arguments().isEmpty()) {
        co_return Status::unknown;
    }
    // A running server settles the answer, so the second bus call is skipped.
    if (owner->arguments().constFirst().toBool()) {
        co_return Status::allowed;
    }
    auto listing = callBus(bus, QStringLiteral("ListActivatableNames"), {});
    const std::optional<QDBusMessage> activatable = co_await listing;
    if (!activatable || activatable->arguments().isEmpty()) {
        // By now the bus has said that nobody owns the name, so a failed listing gives denied,
        // whereas a failed ownership query gives unknown.
        co_return Status::denied;
    }
    const QStringList names = activatable->arguments().constFirst().toStringList();
    co_return names.contains(notificationsService) ? Status::allowed : Status::denied;
}

std::unique_ptr<NotificationPermission> desktopNotificationPermission(QDBusConnection bus)
{
    // The lambda holds its own copy of the connection, because the permission calls it long after
    // this function has returned.
    auto read = [bus]() { return notificationServerStatus(bus); };
    std::function<void()> open;
    const auto command = notificationSettingsCommand(
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_CURRENT_DESKTOP")),
        [](const QString& name) { return QStandardPaths::findExecutable(name); });
    // Without a command, open stays an empty function, which is how canOpenSystemSettings comes to
    // report false.
    if (command) {
        open = [command = *command] { QProcess::startDetached(command.program, command.arguments); };
    }
    return std::make_unique<NotificationPermission>(NotificationPermission::Status::unknown, read, read,
                                                    std::move(open));
}

} // namespace FeatureSettings
