/*
 * Plays the desktop's notification service on the given bus connection. Nothing is reachable until
 * claim(); from then on D-Bus calls arrive as slot calls, which record their arguments for the
 * test and answer at once. While hung is set, Notify and GetCapabilities park the call through
 * withhold() instead. Signals go out through emitAs, whether a test asks for them or
 * CloseNotification does.
 */
#include "FakeNotificationServer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace AlertDeliveryTests {

namespace {
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

FakeNotificationServer::FakeNotificationServer(QDBusConnection c, QStringList caps)
    : capabilities(std::move(caps))
    , connection(std::move(c))
{
}

FakeNotificationServer::~FakeNotificationServer()
{
    release();
}

bool FakeNotificationServer::claim()
{
    // The object is exported before the name is taken, so a client that reacts to the name
    // appearing already finds something to call.
    connection.registerObject(path, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
    return connection.registerService(interface);
}

void FakeNotificationServer::release()
{
    connection.unregisterService(interface);
    connection.unregisterObject(path);
}

bool FakeNotificationServer::withhold()
{
    if (!hung) {
        return false;
    }
    // With a delayed reply Qt drops the slot's return value, so the 0 or empty list returned by
    // the caller never reaches the client. Works only inside a D-Bus call, where message() is
    // valid.
    setDelayedReply(true);
    unanswered.push_back(message());
    return true;
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesID, const QString&, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints, int)
{
    if (withhold()) {
        return 0;
    }
    // A replacement keeps its id and uses up no new one: Notify with 0 gives 1, replacing 1 gives
    // 1 again, and the next 0 gives 2.
    const quint32 id = replacesID != 0 ? replacesID : nextID_++;
    notified.push_back({appName, replacesID, summary, body, actions, hints, id});
    return id;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    closedByCall.push_back(id);
    close(id, 3);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    if (withhold()) {
        return {};
    }
    return capabilities;
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

void FakeNotificationServer::invokeAction(quint32 id, const QString& key)
{
    emitAs(connection, QStringLiteral("ActionInvoked"), {id, key});
}

void FakeNotificationServer::close(quint32 id, quint32 reason)
{
    emitAs(connection, QStringLiteral("NotificationClosed"), {id, reason});
}

void emitAs(QDBusConnection connection, const QString& name, const QVariantList& args)
{
    // The signal names no destination, so it is broadcast, and the bus stamps it with the sending
    // connection's unique name. That sender is all that tells two connections' signals apart here.
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(args);
    connection.send(signal);
}

} // namespace AlertDeliveryTests
