#pragma once

#include "Platform/Notifications/DesktopNotifications.h"
#include "Platform/Notifications/DoNotDisturb.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/DeliveredAlertsFile.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/NotificationCenter.h"

#include <QObject>
#include <QSet>

#include <map>

namespace QuarnelBrenlowe {

/// Alert notifications over org.freedesktop.Notifications: the snooze action from the alert's
/// category, urgency as a byte, `replaces_id` for a repeat of an episode, `CloseNotification`
/// to withdraw, the desktop-entry hint, the body escaped when the server reads markup. The
/// notifications on screen are kept in a file so that a relaunch finds them again.
class DesktopNotificationCenter final : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    struct Options {
        QString appName = QStringLiteral("Quarnel Brenlowe");
        QString desktopEntry = QStringLiteral("app.quarnel.brenlowe");
        /// Where the delivered notifications are kept.
        QString deliveredFile;
        /// XDG_CURRENT_DESKTOP, to know where do-not-disturb can be read.
        QString desktop;
        /// Reads do-not-disturb outside the server (GNOME, XFCE); the live reader by default.
        std::function<QCoro::Task<std::optional<bool>>()> desktopDoNotDisturb;
        /// Reads the user's switches for this application's notifications (GNOME); the live
        /// reader by default.
        std::function<QCoro::Task<std::optional<Platform::ApplicationNotificationSwitches>>()> applicationSwitches;
        /// How long a call waits for the notification server.
        int callTimeoutMs = Platform::DesktopNotifications::defaultCallTimeoutMs;
    };

    DesktopNotificationCenter(QDBusConnection bus, Options options, QObject* parent = nullptr);
    ~DesktopNotificationCenter() override;

    /// The delivered-alerts file under the user's state folder.
    static QString defaultDeliveredFile();

    QCoro::Task<AlertDelivery> delivery() override;
    std::optional<AlertDelivery> knownDelivery() const override { return known_; }
    void setCategories(std::vector<NotificationCategory> categories) override;
    QCoro::Task<std::expected<void, QString>> add(NotificationRequest request) override;
    QCoro::Task<std::vector<DeliveredNotification>> delivered() override;
    void removeDelivered(const std::string& id) override;
    void removePending(const std::string& id) override;

    /// The notification server changed (vanished or came back); the notifier re-reads the delivery.
    std::function<void()> onServerChange;

private:
    QCoro::Task<QStringList> capabilitiesOnce();
    void onAction(quint32 serverID, const QString& key);
    void onClosed(quint32 serverID, quint32 reason);
    std::optional<std::string> alertIDOf(quint32 serverID) const;
    void save();

    Platform::DesktopNotifications notifications_;
    Options options_;
    DeliveredAlertsFile file_;
    DeliveredAlertsFile::Contents contents_;
    std::map<std::string, NotificationCategory> categories_;
    std::optional<QStringList> capabilities_;
    std::optional<AlertDelivery> known_;
    /// Server ids whose action was invoked: their following close is not a dismissal.
    QSet<quint32> actedOn_;
};

} // namespace QuarnelBrenlowe
