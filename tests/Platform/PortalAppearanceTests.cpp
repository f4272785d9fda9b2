/*
 * Checks that the appearance source follows the desktop portal over D-Bus. A fake portal on a
 * private bus answers the start-up reads from a map and sends change signals, while the source
 * under test listens on a second connection. Everything arrives asynchronously, so the tests wait
 * for a state before they compare. They cover both read methods, the filtering of signals by
 * sender, namespace and type, and the defaults that remain when no portal answers.
 */
#include "Platform/PortalAppearance.h"
#include "TestSupport/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace Platform;

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");

using TestSupport::PrivateBus;
using TestSupport::waitUntil;

/// The desktop portal's Settings interface: ReadOne (version 2) or only the older Read,
/// which wraps each value in one more variant.
class FakePortal final : public QDBusVirtualObject {
public:
    // When false, `ReadOne` is refused as an unknown method, which is what makes a client turn to
    // `Read`.
    bool hasReadOne = true;
    // Keyed by setting name within the appearance namespace alone; a key that is absent is
    // answered with the portal's not-found error.
    std::map<QString, QVariant> values;

    QString introspect(const QString&) const override { return {}; }

    // Returning true tells Qt that the message was answered here, error replies included; false
    // leaves the answer to Qt.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != settingsInterface) {
            return false;
        }
        const QList<QVariant> args = message.arguments();
        const bool readOne = message.member() == QStringLiteral("ReadOne") && hasReadOne;
        const bool read = message.member() == QStringLiteral("Read");
        if ((!readOne && !read) || args.size() != 2) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method")));
            return true;
        }
        // A request for another namespace is sent to `end()` as well, so it gets the same
        // not-found reply as an unknown key.
        const auto it = args[0].toString() == appearance ? values.find(args[1].toString()) : values.end();
        if (it == values.end()) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("no such setting")));
            return true;
        }
        // For a stored 1, `ReadOne` replies with variant(1) and `Read` with variant(variant(1)). A
        // client that unwraps only once after `Read` would hold a variant instead of a number.
        const QVariant value = readOne ? QVariant::fromValue(QDBusVariant(it->second))
                                       : QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(it->second))));
        connection.send(message.createReply(value));
        return true;
    }
};

// The value travels inside a variant, as the signal's third argument, so a test can send any type
// under a valid key.
QDBusMessage settingChanged(const QString& nameSpace, const QString& key, const QVariant& value)
{
    QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
    return signal;
}

class PortalAppearance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start";
        // Portal and client need separate connections: each gets its own unique bus name, and the
        // sender of a signal is told apart by that name.
        portalBus = bus.connect(QStringLiteral("fake-portal"));
        clientBus = bus.connect(QStringLiteral("appearance-client"));
        ASSERT_TRUE(portalBus.isConnected());
        ASSERT_TRUE(clientBus.isConnected());
    }

    // Left out of `SetUp` so that a test can fill `portal` first, or run with no portal at all.
    // The object is registered before the name, so whoever finds the name also finds something
    // that answers.
    void startPortal()
    {
        ASSERT_TRUE(portalBus.registerVirtualObject(portalPath, &portal));
        ASSERT_TRUE(portalBus.registerService(portalService));
    }

    // Declared before the connections and therefore destroyed after them. The connections begin as
    // unconnected placeholders, because `QDBusConnection` has no default constructor, and `SetUp`
    // replaces them.
    PrivateBus bus;
    QDBusConnection portalBus{QString()};
    QDBusConnection clientBus{QString()};
    FakePortal portal;
};

} // namespace

TEST_F(PortalAppearance, ReadsTheSchemeAndContrastAtStart)
{
    // Values are unsigned, as in the portal's protocol; 1 stands for dark in the first setting and
    // for increased in the second.
    portal.values = {{QStringLiteral("color-scheme"), QVariant::fromValue(1u)},
                     {QStringLiteral("contrast"), QVariant::fromValue(1u)}};
    startPortal();
    PortalAppearanceSource source(clientBus);
    // Both settings start at other values, so the wait cannot pass before a reply has been
    // handled. The scheme must be in place by the time the contrast is.
    ASSERT_TRUE(waitUntil([&] { return source.current().contrast == ColorSchemeContrast::increased; }));
    EXPECT_EQ(source.current().colorScheme, ColorScheme::dark);
}

TEST_F(PortalAppearance, FallsBackToTheOlderReadOfOldPortals)
{
    portal.hasReadOne = false;
    portal.values = {{QStringLiteral("color-scheme"), QVariant::fromValue(1u)}};
    startPortal();
    PortalAppearanceSource source(clientBus);
    ASSERT_TRUE(waitUntil([&] { return source.current().colorScheme == ColorScheme::dark; }));
    EXPECT_EQ(source.current().contrast, ColorSchemeContrast::standard) << "a missing setting keeps its default";
}

TEST_F(PortalAppearance, FollowsChangesFromThePortalOnly)
{
    // The start value 2 is not dark, so the first signal's 1 is a visible switch. It also leaves
    // the default as it is, so the start-up reads add nothing to `changes`.
    portal.values = {{QStringLiteral("color-scheme"), QVariant::fromValue(2u)}};
    startPortal();
    PortalAppearanceSource source(clientBus);
    int changes = 0;
    QObject::connect(&source, &AppearanceSource::changed, [&changes] { ++changes; });
    // Once the start-up reads are answered, the source also follows the portal's signals.
    ASSERT_TRUE(waitUntil([&] { return source.hasReadSettings(); }));

    portalBus.send(settingChanged(appearance, QStringLiteral("color-scheme"), QVariant::fromValue(1u)));
    ASSERT_TRUE(waitUntil([&] { return source.current().colorScheme == ColorScheme::dark; }));
    EXPECT_EQ(changes, 1);

    // Another client on the bus cannot change the appearance by sending the same signal.
    QDBusConnection intruder = bus.connect(QStringLiteral("intruder"));
    // If this were accepted, the 0 would turn the scheme back from dark, which the checks on the
    // scheme and on the count below would show.
    intruder.send(settingChanged(appearance, QStringLiteral("color-scheme"), QVariant::fromValue(0u)));
    // Nor do other namespaces or values of the wrong type.
    portalBus.send(settingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"),
                                  QVariant::fromValue(0u)));
    portalBus.send(settingChanged(appearance, QStringLiteral("color-scheme"), QStringLiteral("prefer-light")));
    // A last, valid change proves the ones before it were delivered and dropped.
    portalBus.send(settingChanged(appearance, QStringLiteral("contrast"), QVariant::fromValue(1u)));
    ASSERT_TRUE(waitUntil([&] { return source.current().contrast == ColorSchemeContrast::increased; }));
    EXPECT_EQ(source.current().colorScheme, ColorScheme::dark);
    // One change for the scheme and one for the contrast; each dropped signal must leave the count
    // alone.
    EXPECT_EQ(changes, 2);

    portalBus.send(settingChanged(appearance, QStringLiteral("color-scheme"), QVariant::fromValue(0u)));
    ASSERT_TRUE(waitUntil([&] { return source.current().colorScheme == ColorScheme::light; })) << "no preference is light";
}

TEST_F(PortalAppearance, WithoutAPortalTheAppearanceStaysLight)
{
    PortalAppearanceSource source(clientBus);
    int read = 0;
    // The replies are handled in the event loop, which has not turned since construction, so
    // connecting here is early enough to catch the signal.
    QObject::connect(&source, &PortalAppearanceSource::settingsRead, [&read] { ++read; });
    EXPECT_FALSE(source.hasReadSettings());
    ASSERT_TRUE(waitUntil([&] { return source.hasReadSettings(); })) << "failed reads count as answered";
    // The signal stands for the start-up reads as a whole, not for each setting, so two failed
    // reads still give one.
    EXPECT_EQ(read, 1);
    EXPECT_EQ(source.current(), AppearanceSettings{});

    // The switches the portal has no setting for are set by hand.
    int changes = 0;
    QObject::connect(&source, &AppearanceSource::changed, [&changes] { ++changes; });
    source.setReduceMotion(true);
    // Setting the same value again must not announce a change: three calls, two changes.
    source.setReduceMotion(true);
    source.setReduceTransparency(true);
    EXPECT_TRUE(source.current().reduceMotion);
    EXPECT_TRUE(source.current().reduceTransparency);
    EXPECT_EQ(changes, 2);
}
