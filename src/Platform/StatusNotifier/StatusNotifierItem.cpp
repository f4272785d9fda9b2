/*
 * Puts a tray icon and its menu on D-Bus as two virtual objects and keeps them registered with the
 * desktop's status notifier watcher. The setters write into one shared State and send a change
 * signal; hosts then call back, and the two objects build their replies from that same State.
 * Calls from the host travel the other way, out of the message handlers as Qt signals. The
 * constructor has to register the wire types, serve both objects and settle the bus name before it
 * contacts the watcher. Replies from the bus arrive asynchronously and carry a generation number,
 * so that an answer meant for an earlier watcher changes nothing.
 */
#include "Platform/StatusNotifier/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

#include <atomic>
#include <functional>

Q_LOGGING_CATEGORY(lcStatusNotifier, "app.quarnel.brenlowe.tray")

namespace Platform::StatusNotifierWire {

// One picture of the icon, sent as the D-Bus structure (iiay). The member order is the wire order,
// so it has to agree with the stream operators and with the `a(iiay)` in the introspection text.
struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray data;
};
using PixmapList = QList<Pixmap>;

// Goes out as (sa(iiay)ss): icon name, pictures, title, text. Two of the strings are adjacent to
// each other on the wire, so swapping title and text would still give a valid signature and go
// unnoticed by D-Bus.
struct ToolTip {
    QString iconName;
    PixmapList icon;
    QString title;
    QString text;
};

// A menu node with its subtree, sent as (ia{sv}av). D-Bus signatures cannot be recursive, which is
// why the children travel as variants instead of as nested structures of this type.
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<MenuLayout> children;
};

// The properties of one menu item without its children, (ia{sv}) on the wire; a list of these
// answers GetGroupProperties.
struct ItemProperties {
    int id = 0;
    QVariantMap properties;
};
using ItemPropertiesList = QList<ItemProperties>;

// Pairs an item id with property names, (ias) on the wire, the shape that the introspection text
// gives to the second argument of ItemsPropertiesUpdated.
struct RemovedProperties {
    int id = 0;
    QStringList names;
};
using RemovedPropertiesList = QList<RemovedProperties>;

using Shortcut = QList<QStringList>;

} // namespace Platform::StatusNotifierWire

using namespace Platform::StatusNotifierWire;

// These declarations have to stand at global scope, which is why the namespace is closed before
// them and reopened after. They must also come before the first use of the types in
// QVariant::fromValue or qMetaTypeId.
Q_DECLARE_METATYPE(Platform::StatusNotifierWire::Pixmap)
Q_DECLARE_METATYPE(Platform::StatusNotifierWire::ToolTip)
Q_DECLARE_METATYPE(Platform::StatusNotifierWire::MenuLayout)
Q_DECLARE_METATYPE(Platform::StatusNotifierWire::ItemProperties)
Q_DECLARE_METATYPE(Platform::StatusNotifierWire::RemovedProperties)

namespace Platform::StatusNotifierWire {

// The stream operators live in the namespace of their types so that argument-dependent lookup
// finds them from inside Qt's templates. Each pair must write and read the members in the same
// order, since that order is what defines the D-Bus signature.
QDBusArgument& operator<<(QDBusArgument& a, const Pixmap& p)
{
    a.beginStructure();
    a << p.width << p.height << p.data;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, Pixmap& p)
{
    a.beginStructure();
    a >> p.width >> p.height >> p.data;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const ToolTip& t)
{
    a.beginStructure();
    a << t.iconName << t.icon << t.title << t.text;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, ToolTip& t)
{
    a.beginStructure();
    a >> t.iconName >> t.icon >> t.title >> t.text;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const MenuLayout& m)
{
    a.beginStructure();
    a << m.id << m.properties;
    // The element type is named up front so that a node without children still goes out as an
    // empty `av`; with no element to look at, the signature could not be worked out otherwise.
    a.beginArray(qMetaTypeId<QDBusVariant>());
    for (const MenuLayout& child : m.children) {
        // The recursion is indirect: marshalling the variant calls this same operator for the
        // child, down to the leaves.
        a << QDBusVariant(QVariant::fromValue(child));
    }
    a.endArray();
    a.endStructure();
    return a;
}
// Reads children by appending to `m.children`, so the target should start out empty, as the fresh
// `child` in the loop does.
const QDBusArgument& operator>>(const QDBusArgument& a, MenuLayout& m)
{
    a.beginStructure();
    a >> m.id >> m.properties;
    a.beginArray();
    while (!a.atEnd()) {
        QDBusVariant v;
        a >> v;
        MenuLayout child;
        // A structure inside a variant arrives still undecoded, as a QDBusArgument. It has to be
        // taken out of the variant and streamed, which re-enters this operator for the next level.
        qvariant_cast<QDBusArgument>(v.variant()) >> child;
        m.children << child;
    }
    a.endArray();
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const ItemProperties& p)
{
    a.beginStructure();
    a << p.id << p.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, ItemProperties& p)
{
    a.beginStructure();
    a >> p.id >> p.properties;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const RemovedProperties& p)
{
    a.beginStructure();
    a << p.id << p.names;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, RemovedProperties& p)
{
    a.beginStructure();
    a >> p.id >> p.names;
    a.endStructure();
    return a;
}

// Makes the types known to Qt's D-Bus marshalling, which has to happen before the first value of
// them is sent or a virtual object answers with one. The constructor therefore calls this before
// anything else.
void registerTypes()
{
    // The initializer of a function-local static runs once, even when several threads arrive
    // together, so creating further items costs nothing here.
    static const bool once = [] {
        qDBusRegisterMetaType<Pixmap>();
        qDBusRegisterMetaType<PixmapList>();
        qDBusRegisterMetaType<ToolTip>();
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<ItemProperties>();
        qDBusRegisterMetaType<ItemPropertiesList>();
        qDBusRegisterMetaType<RemovedProperties>();
        qDBusRegisterMetaType<RemovedPropertiesList>();
        qDBusRegisterMetaType<Shortcut>();
        return true;
    }();
    (void)once;
}

} // namespace Platform::StatusNotifierWire

namespace Platform {

namespace {

// Compared with the interface of incoming calls and used as the sender interface of outgoing
// signals, so the spelling has to match the introspection text below.
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString introspectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");

QString statusText(StatusItemStatus status)
{
    switch (status) {
    case StatusItemStatus::passive: return QStringLiteral("Passive");
    case StatusItemStatus::active: return QStringLiteral("Active");
    case StatusItemStatus::needsAttention: return QStringLiteral("NeedsAttention");
    }
    // Reached only by a value outside the three enumerators. There is no default label, so a
    // compiler can still warn when an enumerator is added and not handled above.
    return QStringLiteral("Active");
}

// Only the interface element, because Qt puts the surrounding node element around what
// introspect() returns. The text is not derived from the code: a property added to or retyped in
// itemProperties() has to be changed here as well, or hosts that read the introspection will
// expect another type.
const char* const itemIntrospection = R"xml(  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="XAyatanaLabel" type="s" access="read"/>
    <property name="XAyatanaLabelGuide" type="s" access="read"/>
    <property name="XAyatanaOrderingIndex" type="u" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
    <signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
  </interface>
)xml";

// The order and types of the out arguments have to match the replies built in MenuObject.
// GetLayout, for example, promises `u` and then `(ia{sv}av)`, which is the revision followed by a
// MenuLayout.
const char* const menuIntrospection = R"xml(  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated"><arg type="u" name="revision"/><arg type="i" name="parent"/></signal>
    <signal name="ItemActivationRequested"><arg type="i" name="id"/><arg type="u" name="timestamp"/></signal>
  </interface>
)xml";

// Properties.Get must answer with the type `v`. Without this wrapper the bare value would be sent
// under its own type, such as `s`, and not as a variant.
QDBusVariant variant(const QVariant& v)
{
    return QDBusVariant(v);
}

} // namespace

// Everything the item, its two bus objects and the pending replies share. The setters are its
// writers for content, the watcher callbacks for the registration flags, and the bus objects read
// it afresh for each call instead of holding copies.
struct StatusNotifierItem::State {
    QDBusConnection connection;
    QString id;
    QString title;
    StatusItemStatus status = StatusItemStatus::active;
    // The pictures last set, kept both to answer IconPixmap and to let setIcon() recognise an
    // unchanged icon.
    PixmapList icon;
    QString toolTipTitle;
    QString toolTipText;
    /// Set by an empty tooltip: no tooltip at all. XFCE's panel shows the item's Title where
    /// the tooltip is empty (over the open popover), so the Title is withheld meanwhile.
    bool toolTipWithheld = false;
    QString label;
    QString labelGuide;
    std::vector<StatusMenuItem> menu;
    // Goes up by one with each real change of the menu. It is sent with GetLayout and
    // LayoutUpdated, and the AboutToShow handlers compare it before and after their signal to
    // learn whether the menu was rebuilt.
    quint32 menuRevision = 1;

    /// The bus name the item is registered under: a name of its own, so that letting it go
    /// takes the item off every host (they drop an item whose name loses its owner), while
    /// the connection stays. The connection's unique name when that one could not be had.
    QString busName;
    // Tells the destructor whether there is a name to release; a connection's unique name cannot
    // be given back.
    bool ownsBusName = false;

    // True once both objects are registered on the connection. While it is false the setters still
    // store their values but send no signals.
    bool serving = false;
    // The watcher has accepted the item. Together with `hostRegistered` it gives `shown`, which is
    // stored as well so that setShown() can tell a change from a repeat.
    bool registered = false;
    bool hostRegistered = false;
    bool shown = false;
    bool hostShowsLabel = false;
    bool hostTakesLargestPicture = false;
    /// Bumped on every appearance and loss of the watcher, so a late reply to an earlier
    /// registration is dropped.
    quint64 watcherGeneration = 0;

    // Owned by the item through the QObject parent, unlike the two objects below, which are freed
    // with this State.
    QDBusServiceWatcher* serviceWatcher = nullptr;
    std::unique_ptr<QDBusVirtualObject> itemObject;
    std::unique_ptr<QDBusVirtualObject> menuObject;

    explicit State(QDBusConnection c) : connection(std::move(c)) {}

    QVariant itemProperty(const QString& name) const;
    QVariantMap itemProperties() const;

    const StatusMenuItem* findItem(int itemId) const;
    QVariantMap menuItemProperties(const StatusMenuItem& item, const QStringList& names) const;
    MenuLayout layout(int itemId, int depth, const QStringList& names) const;
    QVariantMap rootProperties() const;
};

QVariant StatusNotifierItem::State::itemProperty(const QString& name) const
{
    const auto props = itemProperties();
    return props.value(name);
}

QVariantMap StatusNotifierItem::State::itemProperties() const
{
    // The tooltip's own icon name and pictures stay empty; only the two texts are filled in,
    // escaped because hosts may render them as markup.
    ToolTip tip{QString(), PixmapList{}, escapedToolTip(toolTipTitle), escapedToolTip(toolTipText)};
    // The map is built anew on each call, so a reply shows the current state. The C++ type of a
    // value decides its D-Bus type: `0` goes out as `i` and `0u` as `u`, and the empty PixmapList
    // still carries `a(iiay)`. Changing a literal can therefore break the declared signature.
    return {
        {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
        {QStringLiteral("Id"), id},
        {QStringLiteral("Title"), toolTipWithheld ? QString() : title},
        {QStringLiteral("Status"), statusText(status)},
        {QStringLiteral("WindowId"), 0},
        {QStringLiteral("IconName"), QString()},
        {QStringLiteral("IconPixmap"), QVariant::fromValue(icon)},
        {QStringLiteral("OverlayIconName"), QString()},
        {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(PixmapList{})},
        {QStringLiteral("AttentionIconName"), QString()},
        {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(PixmapList{})},
        {QStringLiteral("AttentionMovieName"), QString()},
        {QStringLiteral("ToolTip"), QVariant::fromValue(tip)},
        {QStringLiteral("ItemIsMenu"), false},
        {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(menuPath)))},
        {QStringLiteral("IconThemePath"), QString()},
        {QStringLiteral("XAyatanaLabel"), label},
        {QStringLiteral("XAyatanaLabelGuide"), labelGuide},
        {QStringLiteral("XAyatanaOrderingIndex"), 0u},
    };
}

// Searches depth first and returns the first item with the id, or null when there is none. Id 0
// means the menu's root, which has no StatusMenuItem, so it gives null too and callers treat it
// separately. The pointer leads into `menu` and is good only until setMenu() replaces that vector.
const StatusMenuItem* StatusNotifierItem::State::findItem(int itemId) const
{
    // Held in a std::function, not in `auto`, because the lambda has to call itself and cannot
    // name a variable whose type is still being deduced.
    std::function<const StatusMenuItem*(const std::vector<StatusMenuItem>&)> search =
        [&](const std::vector<StatusMenuItem>& items) -> const StatusMenuItem* {
        for (const StatusMenuItem& item : items) {
            if (item.id == itemId) {
                return &item;
            }
            if (const auto* found = search(item.children)) {
                return found;
            }
        }
        return nullptr;
    };
    return itemId == 0 ? nullptr : search(menu);
}

// Writes down only what departs from the protocol's defaults, so an enabled, visible, plain item
// yields nothing but its label. A host reads a missing `enabled` or `visible` as true.
QVariantMap StatusNotifierItem::State::menuItemProperties(const StatusMenuItem& item, const QStringList& names) const
{
    QVariantMap p;
    if (item.isSeparator) {
        p.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        p.insert(QStringLiteral("label"), escapedMenuTitle(item.title));
    }
    if (!item.enabled) {
        p.insert(QStringLiteral("enabled"), false);
    }
    if (!item.visible) {
        p.insert(QStringLiteral("visible"), false);
    }
    // Unset means the item is not checkable and gets no toggle properties. A value that is set but
    // false still gives a checkmark item, with toggle-state 0.
    if (item.checked) {
        p.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
        p.insert(QStringLiteral("toggle-state"), *item.checked ? 1 : 0);
    }
    if (!item.shortcut.isEmpty()) {
        // Goes out as the registered Shortcut type, a list of string lists, which is `aas` on the
        // wire.
        p.insert(QStringLiteral("shortcut"), QVariant::fromValue(Shortcut{item.shortcut}));
    }
    if (!item.children.empty()) {
        p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    // An empty list of names asks for all properties. Otherwise those not named are removed:
    // asking for `enabled` alone on an enabled item gives an empty map, which the host reads as
    // the default.
    if (!names.isEmpty()) {
        for (auto it = p.begin(); it != p.end();) {
            // erase() returns the next element, so the iterator moves on exactly once per round
            // and the erased one is never used again.
            it = names.contains(it.key()) ? std::next(it) : p.erase(it);
        }
    }
    return p;
}

// The root has no item to take properties from, but hosts need to be told that it has children to
// show.
QVariantMap StatusNotifierItem::State::rootProperties() const
{
    return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
}

// Builds the tree below one item to a given depth. Depth 0 gives the node alone, a negative depth
// the whole subtree, and a positive one counts down by level: from the root with depth 1 come the
// root and its direct children, whose own child lists stay empty. An unknown id gives a node with
// that id and nothing else.
MenuLayout StatusNotifierItem::State::layout(int itemId, int depth, const QStringList& names) const
{
    MenuLayout node;
    node.id = itemId;
    const std::vector<StatusMenuItem>* children = &menu;
    if (itemId == 0) {
        node.properties = rootProperties();
    } else if (const auto* item = findItem(itemId)) {
        node.properties = menuItemProperties(*item, names);
        children = &item->children;
    } else {
        return node;
    }
    if (depth != 0) {
        for (const StatusMenuItem& child : *children) {
            // Children are handed on by id and looked up again through findItem(), so ids have to
            // be unique across the whole tree, not just among siblings, and 0 is reserved for the
            // root. Any negative depth is passed on as -1, so it never counts up or down.
            node.children << layout(child.id, depth < 0 ? -1 : depth - 1, names);
        }
    }
    return node;
}

// --- the object at /StatusNotifierItem ------------------------------------------------------

class StatusNotifierItem::ItemObject final : public QDBusVirtualObject {
public:
    explicit ItemObject(StatusNotifierItem& owner) : owner_(owner) {}

    QString introspect(const QString&) const override { return QString::fromLatin1(itemIntrospection); }

    // Returns true when the call was dealt with here, reply included; false lets Qt answer that
    // there is no such method. Replies are sent by hand because a virtual object gets the raw
    // message.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const auto& s = *owner_.state_;
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (message.interface() == propertiesInterface) {
            if (member == QLatin1String("GetAll")) {
                connection.send(message.createReply(QVariant::fromValue(s.itemProperties())));
                return true;
            }
            // Get brings an interface name and a property name; the second alone picks the value.
            if (member == QLatin1String("Get") && args.size() == 2) {
                const auto props = s.itemProperties();
                const QString name = args.at(1).toString();
                if (!props.contains(name)) {
                    connection.send(message.createErrorReply(QDBusError::UnknownProperty, name));
                    return true;
                }
                connection.send(message.createReply(QVariant::fromValue(variant(props.value(name)))));
                return true;
            }
            // Set ends up here, as does a Get without exactly two arguments: no property can be
            // written from the bus.
            connection.send(message.createErrorReply(QDBusError::PropertyReadOnly, member));
            return true;
        }
        // A D-Bus caller may leave the interface out, so an empty one is accepted and the member
        // name decides.
        if (message.interface() != itemInterface && !message.interface().isEmpty()) {
            return false;
        }
        // Missing coordinates become the point (0, 0), so a call without them still counts as a
        // click.
        const auto point = [&] {
            return args.size() >= 2 ? QPoint(args.at(0).toInt(), args.at(1).toInt()) : QPoint();
        };
        QPointer<StatusNotifierItem> owner(&owner_);
        if (member == QLatin1String("Activate")) {
            // The reply goes out before the signal, here and in the branches below. Slots run
            // inside the emit, and one that takes its time, by opening a window for instance,
            // would otherwise keep the host waiting.
            connection.send(message.createReply());
            emit owner_.activated(point());
            return true;
        }
        if (member == QLatin1String("SecondaryActivate")) {
            connection.send(message.createReply());
            emit owner_.secondaryActivated(point());
            return true;
        }
        if (member == QLatin1String("ContextMenu")) {
            connection.send(message.createReply());
            emit owner_.contextMenuRequested(point());
            return true;
        }
        if (member == QLatin1String("ProvideXdgActivationToken")) {
            connection.send(message.createReply());
            if (!args.isEmpty()) {
                // The token is passed on and not stored, so a listener that needs it for a later
                // activation has to keep it.
                emit owner_.activationTokenProvided(args.at(0).toString());
            }
            return true;
        }
        if (member == QLatin1String("Scroll")) {
            // Scrolling is acknowledged, so the host gets no error, but nothing is emitted for it.
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
    StatusNotifierItem& owner_;
};

// --- the object at /MenuBar -----------------------------------------------------------------

class StatusNotifierItem::MenuObject final : public QDBusVirtualObject {
public:
    explicit MenuObject(StatusNotifierItem& owner) : owner_(owner) {}

    QString introspect(const QString&) const override { return QString::fromLatin1(menuIntrospection); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        auto& s = *owner_.state_;
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (message.interface() == propertiesInterface) {
            // Fixed values, independent of the menu's content. Version is written as `3u` because
            // the property is declared as `u`.
            const QVariantMap props{{QStringLiteral("Version"), 3u},
                                    {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
                                    {QStringLiteral("Status"), QStringLiteral("normal")},
                                    {QStringLiteral("IconThemePath"), QStringList{}}};
            if (member == QLatin1String("GetAll")) {
                connection.send(message.createReply(QVariant::fromValue(props)));
            } else if (member == QLatin1String("Get") && args.size() == 2 && props.contains(args.at(1).toString())) {
                connection.send(message.createReply(QVariant::fromValue(variant(props.value(args.at(1).toString())))));
            } else {
                connection.send(message.createErrorReply(QDBusError::InvalidArgs, member));
            }
            return true;
        }
        if (message.interface() != menuInterface && !message.interface().isEmpty()) {
            return false;
        }
        if (member == QLatin1String("GetLayout") && args.size() == 3) {
            const MenuLayout l = s.layout(args.at(0).toInt(), args.at(1).toInt(), args.at(2).toStringList());
            QDBusMessage reply = message.createReply();
            // Revision and layout are taken from the state in one go, without returning to the
            // event loop between them, so the number always belongs to the tree sent with it.
            reply << s.menuRevision << QVariant::fromValue(l);
            connection.send(reply);
            return true;
        }
        if (member == QLatin1String("GetGroupProperties") && args.size() == 2) {
            ItemPropertiesList list;
            for (int itemId : qdbus_cast<QList<int>>(args.at(0))) {
                // The root is answered separately because findItem() gives null for 0. Ids that
                // are not in the menu are left out, so the reply can be shorter than the request.
                if (itemId == 0) {
                    list << ItemProperties{0, s.rootProperties()};
                } else if (const auto* item = s.findItem(itemId)) {
                    list << ItemProperties{itemId, s.menuItemProperties(*item, args.at(1).toStringList())};
                }
            }
            connection.send(message.createReply(QVariant::fromValue(list)));
            return true;
        }
        if (member == QLatin1String("GetProperty") && args.size() == 2) {
            const auto* item = s.findItem(args.at(0).toInt());
            const QVariantMap p = item ? s.menuItemProperties(*item, {}) : QVariantMap{};
            connection.send(message.createReply(QVariant::fromValue(variant(p.value(args.at(1).toString())))));
            return true;
        }
        // Only the item id and the event name are used; the event's data and timestamp are not
        // passed on.
        if (member == QLatin1String("Event") && args.size() == 4) {
            connection.send(message.createReply());
            handleEvent(args.at(0).toInt(), args.at(1).toString());
            return true;
        }
        // Works in three steps: decode the whole array, reply with the unknown ids, then run the
        // events in their order. With items 5 and 99 sent and only 5 in the menu, the reply is
        // [99] and handleEvent() runs for 5. Decoding first keeps slots from changing the menu
        // while ids are still being checked against it.
        if (member == QLatin1String("EventGroup") && args.size() == 1) {
            QList<int> errors;
            std::vector<std::pair<int, QString>> events;
            const QDBusArgument arg = args.at(0).value<QDBusArgument>();
            arg.beginArray();
            while (!arg.atEnd()) {
                int itemId = 0;
                QString eventId;
                QDBusVariant data;
                uint timestamp = 0;
                arg.beginStructure();
                // The fields have to be read in the order of the declared signature `(isvu)`,
                // including the two that are not used, or the next structure would be read from
                // the wrong place.
                arg >> itemId >> eventId >> data >> timestamp;
                arg.endStructure();
                // Id 0 is let through although findItem() does not know it, since `opened` is sent
                // for the root.
                if (itemId != 0 && !s.findItem(itemId)) {
                    errors << itemId;
                } else {
                    events.emplace_back(itemId, eventId);
                }
            }
            arg.endArray();
            connection.send(message.createReply(QVariant::fromValue(errors)));
            for (const auto& [itemId, eventId] : events) {
                handleEvent(itemId, eventId);
            }
            return true;
        }
        // Gives the application its chance to refresh the menu before it opens. Directly connected
        // slots run inside the emit, so a setMenu() in one of them has already raised the revision
        // when it is compared: from 4 to 5 answers true, still 4 answers false. A queued slot
        // would run too late to be counted.
        if (member == QLatin1String("AboutToShow") && args.size() == 1) {
            const quint32 before = s.menuRevision;
            QPointer<StatusNotifierItem> owner(&owner_);
            if (args.at(0).toInt() == 0) {
                emit owner_.menuAboutToShow();
            }
            // The pointer is null if a slot deleted the item, and the state is then not read.
            const bool changed = owner && owner->state_->menuRevision != before;
            connection.send(message.createReply(QVariant(changed)));
            return true;
        }
        // The same for several ids at once. Only the root can be reported as updated, since a
        // changed menu is announced as a whole; the second list, the ids in error, is sent empty.
        if (member == QLatin1String("AboutToShowGroup") && args.size() == 1) {
            const QList<int> ids = qdbus_cast<QList<int>>(args.at(0));
            const quint32 before = s.menuRevision;
            QPointer<StatusNotifierItem> owner(&owner_);
            if (ids.contains(0)) {
                emit owner_.menuAboutToShow();
            }
            QList<int> updates;
            if (owner && owner->state_->menuRevision != before) {
                updates << 0;
            }
            QDBusMessage reply = message.createReply();
            reply << QVariant::fromValue(updates) << QVariant::fromValue(QList<int>{});
            connection.send(reply);
            return true;
        }
        return false;
    }

private:
    void handleEvent(int itemId, const QString& eventId)
    {
        // A host may announce the root menu by this event as well as by AboutToShow, so the same
        // signal can come twice for one opening. The slot has to cope with that; a setMenu() with
        // unchanged items does nothing.
        if (eventId == QLatin1String("opened") && itemId == 0) {
            emit owner_.menuAboutToShow();
            return;
        }
        if (eventId != QLatin1String("clicked")) {
            return;
        }
        // The id is looked up in the menu as it is now, because the host may still show an older
        // layout. A click on an item that has since gone, been disabled or been hidden is dropped.
        // After the emit `item` must not be used, since a slot may have replaced the menu; the
        // signal carries the id instead.
        const auto* item = owner_.state_->findItem(itemId);
        if (item && item->enabled && item->visible && !item->isSeparator) {
            emit owner_.menuItemTriggered(itemId);
        }
    }

    StatusNotifierItem& owner_;
};

// --- the item -------------------------------------------------------------------------------

StatusNotifierItem::StatusNotifierItem(QDBusConnection connection, QString id, QString title, QObject* parent)
    : StatusItem(parent), state_(std::make_unique<State>(std::move(connection)))
{
    registerTypes();
    auto& s = *state_;
    s.id = std::move(id);
    s.title = std::move(title);
    s.itemObject = std::make_unique<ItemObject>(*this);
    s.menuObject = std::make_unique<MenuObject>(*this);
    // Evaluated from left to right: without a connection nothing is registered, and the menu is
    // tried only once the item's own object is in place.
    s.serving = s.connection.isConnected()
        && s.connection.registerVirtualObject(QString::fromLatin1(itemPath), s.itemObject.get())
        && s.connection.registerVirtualObject(QString::fromLatin1(menuPath), s.menuObject.get());
    // The item stays usable as a plain object after this: setters store their values, busName() is
    // empty and it never counts as shown.
    if (!s.serving) {
        qCWarning(lcStatusNotifier) << "the tray item could not be served on the session bus";
        return;
    }
    // Has to come before watcherAppeared() can run, as that sends the name to the watcher.
    claimBusName();
    const QString watcher = QString::fromLatin1(watcherService);
    s.serviceWatcher = new QDBusServiceWatcher(watcher, s.connection,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(s.serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { watcherAppeared(); });
    connect(s.serviceWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { watcherVanished(); });
    // The watcher announces hosts coming and going; follow them from whichever process owns it.
    s.connection.connect(QString(), QString::fromLatin1(watcherPath), QString::fromLatin1(watcherService),
                         QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(readHostRegistered()));
    s.connection.connect(QString(), QString::fromLatin1(watcherPath), QString::fromLatin1(watcherService),
                         QStringLiteral("StatusNotifierHostUnregistered"), this, SLOT(readHostRegistered()));
    // The service watcher reports only later changes, so one that is already running is handled
    // here. Checking after subscribing leaves no gap in which a starting watcher is missed. Should
    // both paths fire, the item is registered twice and the generation number drops the earlier
    // reply.
    if (s.connection.interface() && s.connection.interface()->isServiceRegistered(watcher)) {
        watcherAppeared();
    }
}

StatusNotifierItem::~StatusNotifierItem()
{
    auto& s = *state_;
    if (!s.serving) {
        return;
    }
    // The name goes first: every host drops the item as its owner goes, before its objects
    // stop answering. The reply is not awaited.
    if (s.ownsBusName) {
        QDBusMessage release = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("ReleaseName"));
        release << s.busName;
        s.connection.send(release);
    }
    // Both objects are taken off the connection while they still exist; the State that owns them
    // is destroyed only after this body.
    s.connection.unregisterObject(QString::fromLatin1(itemPath));
    s.connection.unregisterObject(QString::fromLatin1(menuPath));
}

QString StatusNotifierItem::busName() const
{
    return state_->busName;
}

// Settles the name for the item's lifetime: an own well-known name if the bus grants it, else the
// connection's unique name. This call waits for the bus, so `busName` is final on return.
void StatusNotifierItem::claimBusName()
{
    // The protocol's own form: the process and a count of the items it made, so an item made
    // again after one was taken away never meets the name of the one before.
    static std::atomic<int> made = 0;
    auto& s = *state_;
    // The third item made by process 1234 asks for `org.kde.StatusNotifierItem-1234-3`.
    const QString name
        = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++made);
    if (QDBusConnectionInterface* bus = s.connection.interface()) {
        // Without queueing, a name that is already taken fails at once instead of being granted at
        // some later moment, when the item would already be registered under the other one.
        // Refusing replacement keeps the name until it is released.
        const auto reply = bus->registerService(
            name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        s.ownsBusName = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    }
    if (!s.ownsBusName) {
        qCWarning(lcStatusNotifier)
            << "the tray item's bus name could not be had; it is registered under the connection's";
    }
    s.busName = s.ownsBusName ? name : s.connection.baseService();
}

bool StatusNotifierItem::isServing() const
{
    return state_->serving;
}

// True only while the watcher has accepted the item and a host is there to draw it; being
// registered is not enough.
bool StatusNotifierItem::isShownByPanel() const
{
    return state_->shown;
}

bool StatusNotifierItem::hostShowsLabel() const
{
    return state_->hostShowsLabel;
}

bool StatusNotifierItem::hostTakesLargestPicture() const
{
    return state_->hostTakesLargestPicture;
}

bool StatusNotifierItem::takesLargestPicture(const QString& watcherProcess)
{
    // XFCE's tray runs in the panel's plugin wrapper, which names its process
    // "panel-<id>-systray" (cut to the kernel's 15 characters), or in the panel itself.
    static const QRegularExpression wrapper(QStringLiteral("^panel-[0-9]+-systr"));
    return watcherProcess == QLatin1String("xfce4-panel") || wrapper.match(watcherProcess).hasMatch();
}

bool StatusNotifierItem::drawsLabels(const QString& watcherProcess)
{
    // GNOME's AppIndicator extension runs inside the shell and draws `XAyatanaLabel` beside
    // the icon; Plasma's and XFCE's hosts ignore it.
    return watcherProcess == QLatin1String("gnome-shell");
}

// Finds out which desktop is drawing the tray. It asks the bus for the process id behind the
// watcher's name, reads that process's name from /proc and derives the two host flags from it. The
// answer comes later, so both flags keep their old values until then.
void StatusNotifierItem::readWatcherProcess()
{
    auto& s = *state_;
    const quint64 generation = s.watcherGeneration;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetConnectionUnixProcessID"));
    call << QString::fromLatin1(watcherService);
    auto* pending = new QDBusPendingCallWatcher(s.connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        auto& st = *state_;
        const QDBusMessage reply = w->reply();
        // A stale, failed or empty reply leaves the flags as they are.
        if (generation != st.watcherGeneration || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return;
        }
        QFile comm(QStringLiteral("/proc/%1/comm").arg(reply.arguments().at(0).toUInt()));
        // The kernel ends the name with a newline, which has to go before the exact comparisons.
        // If the file cannot be opened the name is empty, matches neither test, and both flags
        // become false.
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
        const bool shows = drawsLabels(name);
        // The value is stored before the signal, so a slot that asks hostShowsLabel() gets the new
        // answer, and nothing is emitted when it has not changed.
        if (shows != st.hostShowsLabel) {
            st.hostShowsLabel = shows;
            emit hostShowsLabelChanged(shows);
        }
        const bool largest = takesLargestPicture(name);
        if (largest != st.hostTakesLargestPicture) {
            st.hostTakesLargestPicture = largest;
            emit hostTakesLargestPictureChanged(largest);
        }
    });
}

// Registers the item with a watcher that has just started or was found running. A desktop shell
// that restarts its watcher brings us here again, which is how the icon returns.
void StatusNotifierItem::watcherAppeared()
{
    auto& s = *state_;
    const quint64 generation = ++s.watcherGeneration;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(watcherService),
        QString::fromLatin1(watcherPath), QString::fromLatin1(watcherService), QStringLiteral("RegisterStatusNotifierItem"));
    call << s.busName;
    // The item is the parent of the pending call and the context of the connection, so the lambda
    // cannot run once the item is gone.
    auto* pending = new QDBusPendingCallWatcher(s.connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        auto& st = *state_;
        if (generation != st.watcherGeneration) {
            return;
        }
        if (w->isError()) {
            qCWarning(lcStatusNotifier) << "the tray watcher refused the item:" << w->error().name();
            setShown(false, st.hostRegistered);
            return;
        }
        // The host flag is still the last one known, false on a first start. So the item normally
        // becomes registered but not shown here, and turns to shown when readHostRegistered() gets
        // its answer.
        setShown(true, st.hostRegistered);
        readHostRegistered();
        readWatcherProcess();
    });
}

// Undoes what the watcher's replies had set. Raising the generation comes first, so that answers
// still under way cannot mark the item as shown again.
void StatusNotifierItem::watcherVanished()
{
    auto& s = *state_;
    ++s.watcherGeneration;
    setShown(false, false);
    if (s.hostShowsLabel) {
        s.hostShowsLabel = false;
        emit hostShowsLabelChanged(false);
    }
    if (s.hostTakesLargestPicture) {
        s.hostTakesLargestPicture = false;
        emit hostTakesLargestPictureChanged(false);
    }
}

// Asks the watcher whether a host is present, after each accepted registration and again when it
// announces one coming or going. It only notes the generation and does not raise it, since asking
// twice does not make the first answer invalid.
void StatusNotifierItem::readHostRegistered()
{
    auto& s = *state_;
    const quint64 generation = s.watcherGeneration;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(watcherService),
        QString::fromLatin1(watcherPath), propertiesInterface, QStringLiteral("Get"));
    call << QString::fromLatin1(watcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(s.connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        auto& st = *state_;
        if (generation != st.watcherGeneration) {
            return;
        }
        const QDBusMessage reply = w->reply();
        // A watcher that cannot say is taken to have a host: it accepted the item.
        bool host = true;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            // Properties.Get wraps its answer, so the boolean has to be taken out of a variant
            // held in the argument.
            host = reply.arguments().at(0).value<QDBusVariant>().variant().toBool();
        }
        // The registration flag is read when the reply arrives, not when the question was sent. A
        // host announced before the item was accepted is remembered but does not yet make it
        // shown.
        setShown(st.registered, host);
    });
}

// The one place that writes these three flags, which keeps `shown` equal to both others combined.
// Listeners hear only of changes in that result: going from (true, false) to (false, false) emits
// nothing.
void StatusNotifierItem::setShown(bool registered, bool hostRegistered)
{
    auto& s = *state_;
    s.registered = registered;
    s.hostRegistered = hostRegistered;
    const bool shown = registered && hostRegistered;
    if (shown != s.shown) {
        s.shown = shown;
        emit shownByPanelChanged(shown);
    }
}

// Most of these signals say only that something changed, and the host then reads the property
// back. A setter therefore has to store the new value before calling this.
void StatusNotifierItem::emitItemSignal(const char* name, const QVariantList& arguments)
{
    auto& s = *state_;
    if (!s.serving) {
        return;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(itemPath), itemInterface, QString::fromLatin1(name));
    signal.setArguments(arguments);
    s.connection.send(signal);
}

void StatusNotifierItem::setIcon(const std::vector<StatusIconPixmap>& pixmaps)
{
    PixmapList list;
    for (const auto& p : pixmaps) {
        list << Pixmap{p.width, p.height, p.argb};
    }
    auto& s = *state_;
    // The sizes are compared first because this form of std::equal reads as many elements from the
    // second list as the first one has. Skipping an identical icon spares hosts from fetching the
    // pictures again.
    const bool same = list.size() == s.icon.size()
        && std::equal(list.begin(), list.end(), s.icon.begin(), [](const Pixmap& a, const Pixmap& b) {
               return a.width == b.width && a.height == b.height && a.data == b.data;
           });
    if (same) {
        return;
    }
    s.icon = list;
    emitItemSignal("NewIcon");
}

void StatusNotifierItem::setToolTip(const QString& title, const QString& text)
{
    auto& s = *state_;
    if (s.toolTipTitle == title && s.toolTipText == text) {
        return;
    }
    s.toolTipTitle = title;
    s.toolTipText = text;
    const bool withheld = title.isEmpty() && text.isEmpty();
    // The Title property depends on the tooltip being empty, so NewTitle is sent when that flips.
    // Going from `Syncing` to two empty texts sends both signals and blanks the Title; going from
    // `Syncing` to `Done` sends NewToolTip alone.
    const bool titleChanged = withheld != s.toolTipWithheld;
    s.toolTipWithheld = withheld;
    emitItemSignal("NewToolTip");
    if (titleChanged) {
        emitItemSignal("NewTitle");
    }
}

void StatusNotifierItem::setLabel(const QString& label, const QString& guide)
{
    auto& s = *state_;
    if (s.label == label && s.labelGuide == guide) {
        return;
    }
    s.label = label;
    s.labelGuide = guide;
    // Unlike the icon and tooltip signals this one carries the new values, in the order label and
    // guide that the introspection declares.
    emitItemSignal("XAyatanaNewLabel", {label, guide});
}

void StatusNotifierItem::setStatus(StatusItemStatus status)
{
    auto& s = *state_;
    if (s.status == status) {
        return;
    }
    s.status = status;
    // Sends the same text that the Status property returns, as both come from statusText().
    emitItemSignal("NewStatus", {statusText(status)});
}

// Replaces the whole menu unless the new one is equal. Pointers from findItem() into the old menu
// are invalid afterwards. The revision rises even when nothing is served, and it has to rise
// before the signal that carries it.
void StatusNotifierItem::setMenu(const std::vector<StatusMenuItem>& items)
{
    auto& s = *state_;
    if (s.menu == items) {
        return;
    }
    s.menu = items;
    ++s.menuRevision;
    if (s.serving) {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(menuPath), menuInterface,
                                                         QStringLiteral("LayoutUpdated"));
        // The 0 names the root as the parent whose layout changed, so hosts fetch the whole tree
        // again, not one submenu.
        signal << s.menuRevision << 0;
        s.connection.send(signal);
    }
}

// Makes plain text survive a host that renders the tooltip as markup: `R&D <1>` becomes `R&amp;D
// &lt;1&gt;` and is shown as it was written.
QString StatusNotifierItem::escapedToolTip(const QString& text)
{
    return text.toHtmlEscaped();
}

// In this menu protocol a single underscore marks the access key and is not drawn, while a doubled
// one stands for a real underscore. `my_file` therefore goes out as `my__file`, and no title can
// set an access key.
QString StatusNotifierItem::escapedMenuTitle(const QString& title)
{
    QString out = title;
    out.replace(QLatin1Char('_'), QStringLiteral("__"));
    return out;
}

} // namespace Platform
