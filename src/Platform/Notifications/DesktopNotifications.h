#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <expected>
#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

namespace Platform {

/// One notification as org.freedesktop.Notifications takes it.
struct DesktopNotification {
    QString appName;
    quint32 replacesID = 0;
    QString appIcon;
    QString summary;
    QString body;
    /// Pairs of action key and title.
    QStringList actions;
    QVariantMap hints;
    qint32 expireTimeout = -1;
};

/// The client side of org.freedesktop.Notifications on one bus. It follows the server's
/// unique owner: `ActionInvoked` and `NotificationClosed` are broadcast, so only those sent by
/// the current owner and about an id this client was given are passed on; everything else
/// (another client's notifications, a spoofing peer, a server that has since been replaced) is
/// dropped. When the owner changes, the ids of the old server are forgotten.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";

    /// NotificationClosed reasons.
    enum CloseReason : quint32 { expired = 1, dismissed = 2, closedByCall = 3, undefined = 4 };

    /// How long a call waits for the server's answer. A hung server must not hold an alert
    /// back for D-Bus's default 25 seconds.
    static constexpr int defaultCallTimeoutMs = 3'000;

    explicit DesktopNotifications(QDBusConnection bus, QObject* parent = nullptr,
                                  int callTimeoutMs = defaultCallTimeoutMs);
    ~DesktopNotifications() override;

    /// Whether some process owns the server's name now.
    bool isServerPresent() const { return !owner_.isEmpty(); }
    /// Shows (or, with `replacesID`, replaces) a notification; the server's id, or why not.
    QCoro::Task<std::expected<quint32, QString>> notify(DesktopNotification notification);
    /// Withdraws a notification this client was given.
    QCoro::Task<void> close(quint32 id);
    /// The server's capabilities; none when no server answers (asking may start one that the
    /// bus can activate).
    QCoro::Task<std::optional<QStringList>> capabilities();
    /// The server's `Inhibited` property (do-not-disturb on Plasma); none when it has none.
    QCoro::Task<std::optional<bool>> inhibited();
    /// Whether `id` was issued by the present server to this client and is still shown.
    bool isIssued(quint32 id) const { return issued_.contains(id); }
    /// Takes up ids that an earlier run of this application was given by the server whose
    /// unique name is `owner`; nothing when another server runs now. True when adopted.
    bool adopt(const QString& owner, const QList<quint32>& ids);
    /// The unique bus name of the present server; empty without one.
    const QString& owner() const { return owner_; }

signals:
    void actionInvoked(quint32 id, const QString& actionKey);
    void notificationClosed(quint32 id, quint32 reason);
    /// The server appeared, vanished or was replaced: earlier ids mean nothing now.
    void serverChanged(bool present);
    /// The server's `Inhibited` property changed.
    void inhibitedChanged(bool inhibited);

private slots:
    void onActionInvoked(const QDBusMessage& message);
    void onNotificationClosed(const QDBusMessage& message);
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void setOwner(const QString& owner);
    bool fromServer(const QDBusMessage& message) const;

    QDBusConnection bus_;
    int callTimeoutMs_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QString owner_;
    QSet<quint32> issued_;
};

} // namespace Platform
