#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace TestSupport {

/// A panel's StatusNotifierWatcher with a host, for a private bus: it records the items
/// registered with it. Register it at `path` and own `service` on the panel's connection.
class FakeStatusNotifierWatcher final : public QDBusVirtualObject {
public:
    static inline const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString path = QStringLiteral("/StatusNotifierWatcher");

    QStringList registered;
    bool hostRegistered = true;

    QString introspect(const QString&) const override
    {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/></method>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "</interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            registered << message.arguments().value(0).toString();
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("Get")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(hostRegistered))));
            return true;
        }
        return false;
    }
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
