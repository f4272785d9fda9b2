/*
 * Sends notification calls over D-Bus and passes on the server's signals, filtered by two pieces
 * of shared state: the server's unique name in `owner_` and the ids in `issued_`. The
 * constructor's lookup, the watcher and the sender of a reply can each supply the owner, and a
 * change through `setOwner` empties the ids. `notify` and `adopt` add ids; a close signal removes
 * one. The calls are coroutines that suspend until an answer or the timeout, so those that use the
 * object afterwards reach it through a QPointer.
 */
#include "Platform/Notifications/DesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>
#include <qcoro/qcorodbuspendingcall.h>

namespace Platform {

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(DesktopNotifications::service),
                                          QString::fromLatin1(DesktopNotifications::path), interfaceName, method);
}

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject* parent, int callTimeoutMs)
    : QObject(parent)
    , bus_(std::move(bus))
    , callTimeoutMs_(callTimeoutMs)
{
    const QString name = QString::fromLatin1(service);
    watcher_ = new QDBusServiceWatcher(name, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { setOwner(newOwner); });
    // Subscribed without a sender so that the sender can be checked here against the owner
    // this client follows, rather than trusting a match rule.
    bus_.connect(QString(), QString::fromLatin1(path), interfaceName, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(QDBusMessage)));
    bus_.connect(QString(), QString::fromLatin1(path), interfaceName, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(QDBusMessage)));
    bus_.connect(QString(), QString::fromLatin1(path), QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("PropertiesChanged"), this, SLOT(onPropertiesChanged(QDBusMessage)));
    // Looked up after the watcher and the matches are in place, so a server that starts in between
    // is still reported. `owner_` is set without `serverChanged`, since nothing can be connected
    // to this object yet; a name without an owner gives an invalid reply and leaves it empty.
    if (bus_.interface() != nullptr) {
        const QDBusReply<QString> owner = bus_.interface()->serviceOwner(name);
        if (owner.isValid()) {
            owner_ = owner.value();
        }
    }
}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::setOwner(const QString& owner)
{
    // The watcher and a reply can both report the same owner. Without this return, the second
    // report would forget ids that are still valid.
    if (owner == owner_) {
        return;
    }
    // Both members are settled before the signal goes out: a slot sees the new owner, and ids it
    // adopts there are not cleared afterwards.
    owner_ = owner;
    issued_.clear();
    emit serverChanged(!owner_.isEmpty());
}

bool DesktopNotifications::fromServer(const QDBusMessage& message) const
{
    // The sender is a unique name such as ":1.42". The empty test keeps a message without a sender
    // from matching while no server is known.
    return !owner_.isEmpty() && message.service() == owner_;
}

QCoro::Task<std::expected<quint32, QString>> DesktopNotifications::notify(DesktopNotification n)
{
    QDBusMessage message = call(QStringLiteral("Notify"));
    // The order and the C++ types of these arguments make up the D-Bus signature, so changing a
    // field's integer type changes the call the server sees.
    message << n.appName << n.replacesID << n.appIcon << n.summary << n.body << n.actions << n.hints
            << n.expireTimeout;
    // The object may be destroyed during the wait. The id still goes back to the caller then, but
    // nothing is recorded.
    QPointer<DesktopNotifications> self(this);
    QDBusPendingCall pending = bus_.asyncCall(message, callTimeoutMs_);
    const QDBusMessage reply = co_await pending;
    // An error or a timeout carries an error name, which becomes the failure text. A reply with
    // the wrong number of arguments has none and gets the fixed text.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        std::expected<quint32, QString> failure = std::unexpected(reply.errorName().isEmpty()
                                                                      ? QStringLiteral("no answer from the notification server")
                                                                      : reply.errorName());
        co_return failure;
    }
    const quint32 id = reply.arguments().constFirst().toUInt();
    if (self) {
        if (self->owner_.isEmpty() && !reply.service().isEmpty()) {
            // The name was claimed between the watcher's last report and this call.
            self->setOwner(reply.service());
        }
        // Comes after `setOwner`, which would clear the id again. If ":1.7" answered but the
        // watcher has since moved on to ":1.9", the id is returned but not recorded.
        if (reply.service() == self->owner_) {
            self->issued_.insert(id);
        }
    }
    std::expected<quint32, QString> result = id;
    co_return result;
}

// Leaves `issued_` alone: the id goes when the server's NotificationClosed arrives, so that signal
// still passes the filter. The reply is not examined, and a failed call looks the same to the
// caller.
QCoro::Task<void> DesktopNotifications::close(quint32 id)
{
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << id;
    QDBusPendingCall pending = bus_.asyncCall(message, callTimeoutMs_);
    co_await pending;
}

QCoro::Task<std::optional<QStringList>> DesktopNotifications::capabilities()
{
    QPointer<DesktopNotifications> self(this);
    QDBusPendingCall pending = bus_.asyncCall(call(QStringLiteral("GetCapabilities")), callTimeoutMs_);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return std::nullopt;
    }
    // The call itself may have started the server, so its sender is taken as the owner;
    // `serverChanged` is then emitted before the caller gets the list.
    if (self && self->owner_.isEmpty() && !reply.service().isEmpty()) {
        self->setOwner(reply.service());
    }
    std::optional<QStringList> caps = reply.arguments().constFirst().toStringList();
    co_return caps;
}

bool DesktopNotifications::adopt(const QString& owner, const QList<quint32>& ids)
{
    // Without the empty test, an empty saved name would match while no server runs.
    if (owner.isEmpty() || owner != owner_) {
        return false;
    }
    for (const quint32 id : ids) {
        issued_.insert(id);
    }
    return true;
}

QCoro::Task<std::optional<bool>> DesktopNotifications::inhibited()
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
    message << interfaceName << QStringLiteral("Inhibited");
    QDBusPendingCall pending = bus_.asyncCall(message, callTimeoutMs_);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return std::nullopt;
    }
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    // Demands a real bool, because `toBool` would turn a missing or odd value into false, and
    // "unknown" would read as "not inhibited".
    if (value.metaType() != QMetaType::fromType<bool>()) {
        co_return std::nullopt;
    }
    std::optional<bool> result = value.toBool();
    co_return result;
}

void DesktopNotifications::onActionInvoked(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (!fromServer(message) || args.size() < 2) {
        return;
    }
    const quint32 id = args.at(0).toUInt();
    // The id stays in the set, as closing is reported by a signal of its own.
    if (!issued_.contains(id)) {
        return;
    }
    emit actionInvoked(id, args.at(1).toString());
}

void DesktopNotifications::onNotificationClosed(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (!fromServer(message) || args.size() < 2) {
        return;
    }
    const quint32 id = args.at(0).toUInt();
    // Removes before emitting, so `isIssued` is already false in the slots and a repeated signal
    // for the same id is dropped.
    if (!issued_.remove(id)) {
        return;
    }
    emit notificationClosed(id, args.at(1).toUInt());
}

void DesktopNotifications::onPropertiesChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (!fromServer(message) || args.size() < 2 || args.at(0).toString() != interfaceName) {
        return;
    }
    // A nested map arrives as a still packed QDBusArgument, which `qdbus_cast` unpacks.
    const QVariantMap changed = qdbus_cast<QVariantMap>(args.at(1));
    const auto it = changed.constFind(QStringLiteral("Inhibited"));
    if (it != changed.constEnd()) {
        emit inhibitedChanged(it->toBool());
    }
}

} // namespace Platform
