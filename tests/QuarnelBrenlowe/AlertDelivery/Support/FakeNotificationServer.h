#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace AlertDeliveryTests {

/// A notification server on a private bus: it records Notify and CloseNotification, answers
/// GetCapabilities and the `Inhibited` property, and emits ActionInvoked and
/// NotificationClosed as a desktop would. It can leave the bus and come back, or hang: own the
/// name and never answer a call, as a stuck desktop service does.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(bool Inhibited READ inhibited)
public:
    struct Notified {
        QString appName;
        quint32 replacesID;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        quint32 id;
    };

    explicit FakeNotificationServer(QDBusConnection connection, QStringList capabilities);
    ~FakeNotificationServer() override;

    bool claim();
    void release();

    void invokeAction(quint32 id, const QString& key);
    void close(quint32 id, quint32 reason);

    bool inhibited() const { return inhibitedValue; }

    std::vector<Notified> notified;
    std::vector<quint32> closedByCall;
    QStringList capabilities;
    bool inhibitedValue = false;
    /// Takes every call and never answers it.
    bool hung = false;
    /// The calls it took while hung.
    std::vector<QDBusMessage> unanswered;
    QDBusConnection connection;

public slots:
    uint Notify(const QString& appName, uint replacesID, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    /// True when hung: the call is kept unanswered.
    bool withhold();

    quint32 nextID_ = 1;
};

/// Sends a signal as if from the server, on whatever connection is given (a spoofer's).
void emitAs(QDBusConnection connection, const QString& name, const QVariantList& args);

} // namespace AlertDeliveryTests
