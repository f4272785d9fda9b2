/*
 * Tests a tray item end to end over a private D-Bus, with the application and the panel as two
 * connections in one process. The item is served on appBus; the fixture's call, property and
 * layout helpers query it from panelBus as a panel would, and the fake watcher on panelBus records
 * its registrations. Signals are collected in SignalSink and compared with the setter calls that
 * caused them. Both ends share one thread, so a test must run the event loop, mostly through
 * waitUntil, before it can see an effect.
 */
#include "Platform/StatusNotifier/StatusNotifierItem.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/FakeStatusNotifierWatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <functional>
#include <memory>

using Platform::StatusIconPixmap;
using Platform::StatusItemStatus;
using Platform::StatusMenuItem;
using Platform::StatusNotifierItem;

namespace {

using TestSupport::PrivateBus;
using TestSupport::waitUntil;

const QString watcherService = TestSupport::FakeStatusNotifierWatcher::service;
const QString watcherPath = TestSupport::FakeStatusNotifierWatcher::path;
using FakeWatcher = TestSupport::FakeStatusNotifierWatcher;

/// Records the signals a panel receives from the item.
class SignalSink : public QObject {
    Q_OBJECT
public:
    QStringList members;
    // Grows together with members, so one index gives a signal's name and its arguments.
    QList<QVariantList> arguments;
public slots:
    // Taking the whole message lets one slot serve signals with different arguments.
    void record(const QDBusMessage& message)
    {
        members << message.member();
        arguments << message.arguments();
    }
};

// One (width, height, bytes) entry of the icon array as it comes off the bus.
struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray data;
};

// Reads one array of pixmaps and leaves the argument's cursor just past it. The argument is const,
// yet reading moves that cursor, so a second read would not start from the beginning. An empty
// array gives an empty vector.
std::vector<Pixmap> readPixmaps(const QDBusArgument& argument)
{
    std::vector<Pixmap> out;
    argument.beginArray();
    while (!argument.atEnd()) {
        Pixmap p;
        argument.beginStructure();
        argument >> p.width >> p.height >> p.data;
        argument.endStructure();
        out.push_back(p);
    }
    argument.endArray();
    return out;
}

using Node = TestSupport::MenuNode;

class StatusNotifierItemTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on both
    // connections.
    void SetUp() override
    {
        ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start";
        // Two named connections make the item and the panel separate peers, so their messages go
        // through the bus daemon.
        appBus = bus.connect(QStringLiteral("app"));
        panelBus = bus.connect(QStringLiteral("panel"));
        ASSERT_TRUE(appBus.isConnected());
        ASSERT_TRUE(panelBus.isConnected());
    }

    // Registers the object before the name, so whoever reacts to the name appearing finds
    // something that answers. A failed ASSERT leaves this helper only; the test itself goes on.
    void startWatcher()
    {
        ASSERT_TRUE(panelBus.registerVirtualObject(watcherPath, &watcher));
        ASSERT_TRUE(panelBus.registerService(watcherService));
    }
    // The name goes first, the reverse of startWatcher, so nobody finds a named watcher without
    // its object. The watcher object itself stays, and its record of registrations with it.
    void stopWatcher()
    {
        panelBus.unregisterService(watcherService);
        panelBus.unregisterObject(watcherPath);
    }

    // Sends a method call from the panel to the application's unique connection name, so it works
    // whatever extra bus name the item owns.
    QDBusMessage call(const QString& path, const QString& interface, const QString& member, const QVariantList& args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(appBus.baseService(), path, interface, member);
        m.setArguments(args);
        // Both ends live on this thread: wait while the event loop serves the item.
        QDBusPendingCall pending = panelBus.asyncCall(m, 5000);
        // The result is not checked here: if the wait runs out, reply() returns an invalid
        // message, which the callers' type checks report.
        waitUntil([&] { return pending.isFinished(); });
        return pending.reply();
    }
    // Get wraps its result in a D-Bus variant, which is unwrapped here. Arrays and structures come
    // back as a QDBusArgument for the caller to read. On an error the check fails but the test
    // goes on with an empty QVariant.
    QVariant property(const QString& name)
    {
        const auto reply = call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
                                QStringLiteral("Get"), {QStringLiteral("org.kde.StatusNotifierItem"), name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    // Asks for the tree from the root (0) to full depth (-1), with an empty name list meaning no
    // filter on properties. The reply holds a revision and then the root node, hence argument 1.
    Node layout()
    {
        const auto reply = call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                                QStringLiteral("GetLayout"), {0, -1, QStringList{}});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return Node::read(reply.arguments().value(1).value<QDBusArgument>());
    }

    // Members are destroyed in reverse order, so the bus outlives the connections and the watcher
    // that use it.
    PrivateBus bus;
    // An empty name gives an unconnected placeholder, which SetUp replaces.
    QDBusConnection appBus{QString()};
    QDBusConnection panelBus{QString()};
    FakeWatcher watcher;
};

} // namespace

// A panel reads back what the application set: pixmaps, tooltip (escaped), label, status.
TEST_F(StatusNotifierItemTest, PanelReadsTheItem)
{
    startWatcher();
    StatusNotifierItem item(appBus, QStringLiteral("app.quarnel.brenlowe"), QStringLiteral("Quarnel Brenlowe"));
    ASSERT_TRUE(item.isServing());
    ASSERT_TRUE(waitUntil([&] { return item.isShownByPanel(); }));
    // Comparing the whole list also proves that the item registered once and under its own bus
    // name.
    EXPECT_EQ(watcher.registered, QStringList { item.busName() });

    // Four bytes a pixel: 44 * 18 * 4 = 3168. The second picture is twice as wide and as high, so
    // it takes 88 * 36 * 4 = 12672.
    QByteArray wide(44 * 18 * 4, '\0');
    wide[0] = char(0xFF); // first pixel: opaque black, A first
    item.setIcon({StatusIconPixmap{44, 18, wide}, StatusIconPixmap{88, 36, QByteArray(88 * 36 * 4, '\x7f')}});
    item.setToolTip(QStringLiteral("Quarnel Brenlowe"), QStringLiteral("120 mg/dL <b>Steady</b> & in range"));
    item.setLabel(QStringLiteral("120 \u2197"), QStringLiteral("888 \u2197"));
    item.setStatus(StatusItemStatus::needsAttention);

    const auto pixmaps = readPixmaps(property(QStringLiteral("IconPixmap")).value<QDBusArgument>());
    ASSERT_EQ(pixmaps.size(), 2u);
    EXPECT_EQ(pixmaps[0].width, 44); // kept wide: no letterboxing to a square
    EXPECT_EQ(pixmaps[0].height, 18);
    EXPECT_EQ(pixmaps[0].data, wide);
    EXPECT_EQ(pixmaps[1].width, 88);

    const QDBusArgument tip = property(QStringLiteral("ToolTip")).value<QDBusArgument>();
    QString iconName, title, text;
    // The structure must be read in order: icon name, icon pixmaps, title, text.
    tip.beginStructure();
    tip >> iconName;
    // The pixmaps are thrown away, but reading them is what moves the cursor on to the title.
    readPixmaps(tip);
    tip >> title >> text;
    tip.endStructure();
    EXPECT_EQ(title, QStringLiteral("Quarnel Brenlowe"));
    // The angle brackets and the ampersand come back as entities, so a panel that renders markup
    // shows the text as it was given.
    EXPECT_EQ(text, QStringLiteral("120 mg/dL &lt;b&gt;Steady&lt;/b&gt; &amp; in range"));

    EXPECT_EQ(property(QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("120 \u2197"));
    EXPECT_EQ(property(QStringLiteral("XAyatanaLabelGuide")).toString(), QStringLiteral("888 \u2197"));
    EXPECT_EQ(property(QStringLiteral("Status")).toString(), QStringLiteral("NeedsAttention"));
    EXPECT_EQ(property(QStringLiteral("Id")).toString(), QStringLiteral("app.quarnel.brenlowe"));
    EXPECT_EQ(property(QStringLiteral("Menu")).value<QDBusObjectPath>().path(), QStringLiteral("/MenuBar"));
    EXPECT_FALSE(property(QStringLiteral("ItemIsMenu")).toBool());

    // GetAll answers too, and Introspect declares the label.
    const auto all = call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
                          QStringLiteral("GetAll"), {QStringLiteral("org.kde.StatusNotifierItem")});
    ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage);
    const auto introspection = call(QStringLiteral("/StatusNotifierItem"),
                                    QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    EXPECT_TRUE(introspection.arguments().value(0).toString().contains(QStringLiteral("XAyatanaLabel")));
}

// Changes are announced with the protocol's signals, and a repeated value is not.
TEST_F(StatusNotifierItemTest, AnnouncesChanges)
{
    startWatcher();
    StatusNotifierItem item(appBus, QStringLiteral("id"), QStringLiteral("Title"));
    SignalSink sink;
    for (const QString& name : {QStringLiteral("NewIcon"), QStringLiteral("NewToolTip"), QStringLiteral("NewStatus"),
                                QStringLiteral("XAyatanaNewLabel")}) {
        // Subscribes to the application's unique name, which is the sender the bus puts on the
        // item's signals.
        ASSERT_TRUE(panelBus.connect(appBus.baseService(), QStringLiteral("/StatusNotifierItem"),
                                     QStringLiteral("org.kde.StatusNotifierItem"), name, &sink,
                                     SLOT(record(QDBusMessage))));
    }
    // Seven setter calls follow but four signals are expected: the second label, the status that
    // is already active and the second icon change nothing.
    item.setLabel(QStringLiteral("120"), QStringLiteral("888"));
    item.setLabel(QStringLiteral("120"), QStringLiteral("888"));
    item.setStatus(StatusItemStatus::active); // already active
    item.setStatus(StatusItemStatus::passive);
    item.setToolTip(QStringLiteral("t"), QStringLiteral("x"));
    item.setIcon({StatusIconPixmap{1, 1, QByteArray(4, '\xff')}});
    item.setIcon({StatusIconPixmap{1, 1, QByteArray(4, '\xff')}});
    ASSERT_TRUE(waitUntil([&] { return sink.members.size() >= 4; }));
    // Four signals have come; these extra rounds let a surplus fifth one arrive, which the exact
    // comparison below would then catch.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The order follows the setter calls, which is why arguments 0 and 1 below belong to the label
    // and the status.
    EXPECT_EQ(sink.members, (QStringList{QStringLiteral("XAyatanaNewLabel"), QStringLiteral("NewStatus"),
                                         QStringLiteral("NewToolTip"), QStringLiteral("NewIcon")}));
    // The label signal carries both the text and its guide, so a panel needs no further read.
    EXPECT_EQ(sink.arguments.value(0), (QVariantList{QStringLiteral("120"), QStringLiteral("888")}));
    EXPECT_EQ(sink.arguments.value(1), (QVariantList{QStringLiteral("Passive")}));
}

// An empty tooltip means none at all: the Title (which XFCE's panel shows in its place) is
// withheld until a tooltip comes back, and each switch is announced.
TEST_F(StatusNotifierItemTest, EmptyToolTipWithholdsTheTitle)
{
    startWatcher();
    StatusNotifierItem item(appBus, QStringLiteral("id"), QStringLiteral("Quarnel Brenlowe"));
    EXPECT_EQ(property(QStringLiteral("Title")).toString(), QStringLiteral("Quarnel Brenlowe")); // before any tooltip
    SignalSink sink;
    // Only NewTitle is subscribed to, so the tooltip's own signals don't disturb the count.
    ASSERT_TRUE(panelBus.connect(appBus.baseService(), QStringLiteral("/StatusNotifierItem"),
                                 QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("NewTitle"), &sink,
                                 SLOT(record(QDBusMessage))));
    // The title is already visible at this point, so this first tooltip must not announce it.
    item.setToolTip(QStringLiteral("Quarnel Brenlowe"), QStringLiteral("120 mg/dL"));
    EXPECT_EQ(property(QStringLiteral("Title")).toString(), QStringLiteral("Quarnel Brenlowe"));
    item.setToolTip(QString(), QString()); // the popover opened
    EXPECT_EQ(property(QStringLiteral("Title")).toString(), QString());
    item.setToolTip(QStringLiteral("Quarnel Brenlowe"), QStringLiteral("121 mg/dL")); // it closed
    EXPECT_EQ(property(QStringLiteral("Title")).toString(), QStringLiteral("Quarnel Brenlowe"));
    ASSERT_TRUE(waitUntil([&] { return sink.members.size() >= 2; }));
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Three tooltip calls, two switches: withheld once and restored once.
    EXPECT_EQ(sink.members.size(), 2);
}

// The context menu as a panel sees it: titles escaped, separators, shortcuts, disabled first
// line; a click comes back as the item's id, and opening asks for fresh titles.
TEST_F(StatusNotifierItemTest, MenuLayoutAndEvents)
{
    startWatcher();
    StatusNotifierItem item(appBus, QStringLiteral("id"), QStringLiteral("Title"));
    item.setMenu({
        StatusMenuItem::action(1, QStringLiteral("120 mg/dL \u00B7 Steady"), false),
        StatusMenuItem::separator(2),
        StatusMenuItem::action(3, QStringLiteral("Refresh Now"), true, {QStringLiteral("Control"), QStringLiteral("R")}),
        StatusMenuItem::action(4, QStringLiteral("Show_Widget")),
        [] {
            // The check mark is set afterwards as a separate field; an item that leaves it unset
            // is sent without any toggle properties.
            auto person = StatusMenuItem::action(5, QStringLiteral("Alex"));
            person.checked = true;
            return person;
        }(),
    });
    // Children keep the order given to setMenu, so index 0 holds id 1 and index 4 holds id 5.
    const Node root = layout();
    ASSERT_EQ(root.children.size(), 5u);
    EXPECT_EQ(root.children[4].properties.value(QStringLiteral("toggle-type")).toString(), QStringLiteral("checkmark"));
    EXPECT_EQ(root.children[4].properties.value(QStringLiteral("toggle-state")).toInt(), 1);
    EXPECT_FALSE(root.children[3].properties.contains(QStringLiteral("toggle-type"))) << "a plain item has no check";
    EXPECT_EQ(root.children[0].properties.value(QStringLiteral("label")).toString(), QStringLiteral("120 mg/dL \u00B7 Steady"));
    // A missing "enabled" counts as true, the protocol's default, so this passes only if false was
    // really sent.
    EXPECT_FALSE(root.children[0].properties.value(QStringLiteral("enabled"), true).toBool());
    EXPECT_EQ(root.children[1].properties.value(QStringLiteral("type")).toString(), QStringLiteral("separator"));
    // In dbusmenu labels a single underscore marks an access key, so a literal one has to be
    // doubled.
    EXPECT_EQ(root.children[3].properties.value(QStringLiteral("label")).toString(), QStringLiteral("Show__Widget"));
    const QDBusArgument shortcut = root.children[2].properties.value(QStringLiteral("shortcut")).value<QDBusArgument>();
    // A shortcut is a list of key presses, each a list of key names; here there is one press with
    // two names.
    QList<QStringList> keys;
    shortcut >> keys;
    EXPECT_EQ(keys, (QList<QStringList>{{QStringLiteral("Control"), QStringLiteral("R")}}));

    QList<int> triggered;
    int opening = 0;
    QObject::connect(&item, &StatusNotifierItem::menuItemTriggered, &item, [&](int id) { triggered << id; });
    QObject::connect(&item, &StatusNotifierItem::menuAboutToShow, &item, [&] { ++opening; });
    // Replaces the menu while the AboutToShow call is still being handled, as an application would
    // to show fresh values.
    QObject::connect(&item, &StatusNotifierItem::menuAboutToShow, &item, [&] {
        item.setMenu({StatusMenuItem::action(1, QStringLiteral("121 mg/dL"), false)});
    });
    const auto about = call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                            QStringLiteral("AboutToShow"), {0});
    EXPECT_EQ(opening, 1);
    // The reply's flag tells the panel to fetch the layout again, so it must already reflect a
    // change made by the slot above.
    EXPECT_TRUE(about.arguments().value(0).toBool()) << "the menu changed while opening";
    EXPECT_EQ(layout().children.at(0).properties.value(QStringLiteral("label")).toString(), QStringLiteral("121 mg/dL"));

    // Gives the click loop one disabled item (1) and one enabled item (3); 99 belongs to no item.
    item.setMenu({StatusMenuItem::action(1, QStringLiteral("Off"), false), StatusMenuItem::action(3, QStringLiteral("Refresh Now"))});
    for (int id : {1, 3, 99}) {
        // An Event takes an id, an event name, a variant of data and an unsigned timestamp, hence
        // 0u rather than 0.
        call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
             {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    }
    EXPECT_EQ(triggered, QList<int>{3}) << "a disabled or unknown item triggers nothing";
}

TEST_F(StatusNotifierItemTest, ActivationComesBackWithThePosition)
{
    startWatcher();
    StatusNotifierItem item(appBus, QStringLiteral("id"), QStringLiteral("Title"));
    QList<QPoint> activated;
    int context = 0;
    QObject::connect(&item, &StatusNotifierItem::activated, &item, [&](QPoint p) { activated << p; });
    QObject::connect(&item, &StatusNotifierItem::contextMenuRequested, &item, [&] { ++context; });
    // call() returns after the reply, and the signal has been delivered by then, so no extra wait
    // is needed.
    call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"), {640, 24});
    // The position sent here is not passed on: the slot merely counts requests.
    call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("ContextMenu"), {10, 20});
    EXPECT_EQ(activated, QList<QPoint>{QPoint(640, 24)});
    EXPECT_EQ(context, 1);
}

// Taking the item away takes it off the panel: its bus name of its own loses its owner, which
// is what a watcher follows, while the connection stays for everything else. An item made
// again is listed once, under a new name.
TEST_F(StatusNotifierItemTest, TakenAwayItLeavesThePanelAndComesBackOnce)
{
    startWatcher();
    // Held by pointer so that it can be destroyed halfway through while appBus lives on.
    auto item = std::make_unique<StatusNotifierItem>(appBus, QStringLiteral("id"), QStringLiteral("Title"));
    ASSERT_TRUE(waitUntil([&] { return item->isShownByPanel(); }));
    const QString first = item->busName();
    // Expects the process id and then a further part after the dash: for process 4242 the name
    // starts with "org.kde.StatusNotifierItem-4242-". That last part is what lets a second item in
    // the same process have another name.
    EXPECT_TRUE(
        first.startsWith(QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid())))
        << first.toStdString();
    EXPECT_EQ(watcher.items, QStringList { first });
    // The panel reads the item under that name.
    QDBusMessage get = QDBusMessage::createMethodCall(first, QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Built by hand because call() addresses the connection's unique name, and here the item's own
    // name is under test.
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Id");
    QDBusPendingCall pending = panelBus.asyncCall(get, 5000);
    ASSERT_TRUE(waitUntil([&] { return pending.isFinished(); }));
    EXPECT_EQ(pending.reply().arguments().value(0).value<QDBusVariant>().variant().toString(), QStringLiteral("id"));

    item.reset();
    ASSERT_TRUE(waitUntil([&] { return watcher.items.isEmpty(); })) << watcher.items.join(u' ').toStdString();
    // Asks the bus daemon itself, so the result doesn't depend on what the fake watcher has
    // noticed.
    EXPECT_FALSE(panelBus.interface()->isServiceRegistered(first));
    EXPECT_TRUE(panelBus.interface()->isServiceRegistered(appBus.baseService())) << "the connection stays";

    StatusNotifierItem again(appBus, QStringLiteral("id"), QStringLiteral("Title"));
    ASSERT_TRUE(waitUntil([&] { return again.isShownByPanel(); }));
    EXPECT_NE(again.busName(), first);
    // The exact list shows both that the old name is gone and that the new one is listed once.
    EXPECT_EQ(watcher.items, QStringList { again.busName() });
}

// A panel that starts after the application, goes away and comes back: the item registers each
// time the watcher appears, and says when no panel shows it (so another surface can stand in).
TEST_F(StatusNotifierItemTest, FollowsTheWatcherComingAndGoing)
{
    // Made before any watcher exists, so registration has to come from noticing the watcher's name
    // later.
    StatusNotifierItem item(appBus, QStringLiteral("id"), QStringLiteral("Title"));
    ASSERT_TRUE(item.isServing());
    int shown = 0;
    QObject::connect(&item, &StatusNotifierItem::shownByPanelChanged, &item, [&] { ++shown; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(item.isShownByPanel()) << "no watcher yet";

    startWatcher();
    ASSERT_TRUE(waitUntil([&] { return item.isShownByPanel(); }));
    // The fake keeps its record across stopWatcher, so this count goes on from 1 to 2 and then 3.
    EXPECT_EQ(watcher.registered.size(), 1);

    stopWatcher();
    ASSERT_TRUE(waitUntil([&] { return !item.isShownByPanel(); }));

    startWatcher();
    ASSERT_TRUE(waitUntil([&] { return item.isShownByPanel(); }));
    EXPECT_EQ(watcher.registered.size(), 2) << "registered again with the new watcher";
    // Shown, hidden, shown again: one signal for each change.
    EXPECT_EQ(shown, 3);

    // A watcher without a host (no panel draws items) does not count as showing the item.
    stopWatcher();
    ASSERT_TRUE(waitUntil([&] { return !item.isShownByPanel(); }));
    // Must be set before the watcher starts, so the item finds no host when it registers.
    watcher.hostRegistered = false;
    startWatcher();
    // Waiting for the third registration makes sure the item has met the watcher; otherwise the
    // check below could pass merely by being early.
    ASSERT_TRUE(waitUntil([&] { return watcher.registered.size() == 3; }));
    // Lets a mistaken change to "shown" arrive before the check.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_FALSE(item.isShownByPanel());
}

// Which hosts are told apart by the watcher's process name: GNOME's shell draws the label;
// XFCE's tray (in the panel's plugin wrapper, its name cut to 15 characters, or in the panel
// itself) takes the largest picture whatever its icon size.
TEST(StatusNotifierHosts, KnownByTheWatchersProcess)
{
    struct Case {
        const char* process;
        bool label;
        bool largest;
    };
    // "panel-6-systray" is exactly 15 characters and stays whole, while "panel-12-systray" has 16
    // and loses its last letter. "panel-6-clock" has the wrapper's form but another plugin's name,
    // so the prefix alone must not match.
    for (const Case& c : {Case{"gnome-shell", true, false}, Case{"panel-6-systray", false, true},
                          Case{"panel-12-systra", false, true}, Case{"xfce4-panel", false, true},
                          Case{"plasmashell", false, false}, Case{"panel-6-clock", false, false},
                          Case{"", false, false}}) {
        // The process name is added to the message because a failure in the loop would not tell
        // which case it was.
        EXPECT_EQ(StatusNotifierItem::drawsLabels(QString::fromLatin1(c.process)), c.label) << c.process;
        EXPECT_EQ(StatusNotifierItem::takesLargestPicture(QString::fromLatin1(c.process)), c.largest) << c.process;
    }
}

#include "StatusNotifierItemTests.moc"
