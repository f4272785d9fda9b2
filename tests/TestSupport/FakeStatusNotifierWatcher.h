#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace TestSupport {

/// A panel's StatusNotifierWatcher with a host, for a private bus: it records the items
/// registered with it. Register it at `path` and own `service` on the panel's connection.
///
/// Like the watchers of XFCE's and KDE's panels it lists an item while the bus name it was
/// registered under has an owner, and drops it when that owner goes.
class FakeStatusNotifierWatcher final : public QDBusVirtualObject {
public:
    static inline const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString path = QStringLiteral("/StatusNotifierWatcher");

    /// Every registration, in order, as the item named itself.
    QStringList registered;
    /// The items listed now (`RegisteredStatusNotifierItems`), by bus name.
    QStringList items;
    bool hostRegistered = true;

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.kde.StatusNotifierWatcher\">"
                              "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/></method>"
                              "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
                              "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
                              "</interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            const QString named = message.arguments().value(0).toString();
            registered << named;
            // An object path alone names an item on the sender's own connection.
            const QString busName = named.startsWith(QLatin1Char('/')) ? message.service() : named;
            if (!items.contains(busName)) {
                items << busName;
                follow(busName, connection);
            }
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("Get")) {
            const QString property = message.arguments().value(1).toString();
            const QVariant value = property == QLatin1String("RegisteredStatusNotifierItems")
                ? QVariant::fromValue(items)
                : QVariant::fromValue(hostRegistered);
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        return false;
    }

private:
    void follow(const QString& busName, const QDBusConnection& connection)
    {
        if (!owners_) {
            owners_ = std::make_unique<QDBusServiceWatcher>(
                QString(), connection, QDBusServiceWatcher::WatchForUnregistration);
            QObject::connect(
                owners_.get(), &QDBusServiceWatcher::serviceUnregistered, owners_.get(), [this](const QString& name) {
                    items.removeAll(name);
                    owners_->removeWatchedService(name);
                });
        }
        owners_->addWatchedService(busName);
        // The name may have gone before the watch began.
        if (connection.interface() && !connection.interface()->isServiceRegistered(busName)) {
            items.removeAll(busName);
        }
    }

    std::unique_ptr<QDBusServiceWatcher> owners_;
};

/// One entry of a dbusmenu layout as a panel reads it (`GetLayout`), with its children.
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    std::vector<MenuNode> children;

    static MenuNode read(const QDBusArgument& argument)
    {
        MenuNode node;
        argument.beginStructure();
        argument >> node.id;
        argument >> node.properties;
        argument.beginArray();
        while (!argument.atEnd()) {
            QDBusVariant child;
            argument >> child;
            node.children.push_back(read(child.variant().value<QDBusArgument>()));
        }
        argument.endArray();
        argument.endStructure();
        return node;
    }
};

} // namespace TestSupport
