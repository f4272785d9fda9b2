/*
 * Checks the systemd adapter against a fake manager on a private bus. The test calls the adapter
 * on the main thread, each call goes over D-Bus to FakeManager, which records it in its own thread
 * and replies, and the test then compares the records and the returned values. The same adapter
 * object is used before and after the manager appears, so its availability can't be fixed when it
 * is made. At the end the manager has to be taken off the bus and its thread stopped before it is
 * deleted.
 */
#include "Platform/Systemd/SystemdUserUnitManager.h"

#include "TestSupport/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

const QString systemd1 = QStringLiteral("org.freedesktop.systemd1");
const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");

/// systemd's manager as far as the application calls it, on a private session bus, running
/// in a thread of its own (the adapter's calls block). Records each call with its D-Bus
/// signature and the transient unit's command line.
class FakeManager final : public QDBusVirtualObject {
public:
    // Each entry is the method name, a space and the argument signature, so a wrongly typed
    // argument shows up as a different string.
    QStringList calls;
    // The executable path followed by the whole argument list, so the program appears twice.
    QStringList execStart;
    QStringList environment;
    // Sent as the reply to GetUnitFileState; left empty, it makes the fake answer with a
    // NoSuchUnit error instead.
    QString unitFileState = QStringLiteral("disabled");

    QString introspect(const QString&) const override { return {}; }

    // Runs in the manager's thread. Everything it records is stored before the reply goes out, so
    // the blocked caller can read it as soon as its call returns. Methods other than
    // GetUnitFileState are answered with a job path, and returning true marks the message as
    // handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        calls << member + QLatin1Char(' ') + message.signature();
        if (member == QLatin1String("GetUnitFileState")) {
            if (unitFileState.isEmpty()) {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"),
                                                         QStringLiteral("no")));
            } else {
                connection.send(message.createReply(unitFileState));
            }
            return true;
        }
        if (member == QLatin1String("StartTransientUnit")) {
            // a(sv): find ExecStart's a(sasb) and read its first command.
            const QDBusArgument properties = message.arguments().at(2).value<QDBusArgument>();
            properties.beginArray();
            while (!properties.atEnd()) {
                QString name;
                QDBusVariant value;
                properties.beginStructure();
                // Each property is read in full even if it isn't wanted, so the cursor reaches the
                // next one.
                properties >> name >> value;
                properties.endStructure();
                if (name == QLatin1String("ExecStart")) {
                    const QDBusArgument commands = value.variant().value<QDBusArgument>();
                    commands.beginArray();
                    QString path;
                    QStringList argv;
                    bool ignore = false;
                    // Opens the first command only; it is read as path, arguments and a flag, in
                    // that order.
                    commands.beginStructure();
                    commands >> path >> argv >> ignore;
                    commands.endStructure();
                    commands.endArray();
                    execStart = QStringList{path} + argv;
                } else if (name == QLatin1String("Environment")) {
                    environment = value.variant().toStringList();
                }
            }
            properties.endArray();
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/job/1")))));
        return true;
    }
};

} // namespace

TEST(SystemdUserUnitManager, SpeaksTheManagersAPIAndIsUnavailableWithoutIt)
{
    TestSupport::PrivateBus bus;
    ASSERT_TRUE(bus.isUp());
    SystemdUserUnitManager units(bus.connect(QStringLiteral("app")));
    EXPECT_FALSE(units.isAvailable()) << "nobody owns org.freedesktop.systemd1";
    EXPECT_FALSE(units.enableAndStart(QStringLiteral("x.service")));
    // With no manager to ask, the state is reported as notFound, the same as for an unknown unit.
    EXPECT_EQ(units.unitFileState(QStringLiteral("x.service")), UserUnitManager::UnitFileState::notFound);

    // The adapter's calls block the main thread: the manager answers from a thread of its own.
    QThread thread;
    // Has no parent, because Qt refuses to move an object with a parent to another thread; it is
    // deleted by hand at the end.
    auto* manager = new FakeManager;
    manager->moveToThread(&thread);
    thread.start();
    QDBusConnection managerConnection = bus.connect(QStringLiteral("manager"));
    ASSERT_TRUE(managerConnection.registerVirtualObject(managerPath, manager));
    ASSERT_TRUE(managerConnection.registerService(systemd1));
    ASSERT_TRUE(units.isAvailable());

    const QString unit = QStringLiteral("app.quarnel.brenlowe.watchdog.service");
    EXPECT_EQ(units.unitFileState(unit), UserUnitManager::UnitFileState::disabled);
    // Written from the main thread between calls. The adapter's calls block until the reply, so
    // the handler isn't reading the field at this moment.
    manager->unitFileState = QStringLiteral("enabled");
    EXPECT_EQ(units.unitFileState(unit), UserUnitManager::UnitFileState::enabled);
    // A state that is neither enabled nor disabled is reported as other.
    manager->unitFileState = QStringLiteral("masked");
    EXPECT_EQ(units.unitFileState(unit), UserUnitManager::UnitFileState::other);
    manager->unitFileState.clear();
    EXPECT_EQ(units.unitFileState(unit), UserUnitManager::UnitFileState::notFound);

    // Drops the GetUnitFileState entries, so the list below holds just the next three operations.
    manager->calls.clear();
    EXPECT_TRUE(units.enableAndStart(unit));
    EXPECT_TRUE(units.disableAndStop(unit));
    const QStringList argv{QStringLiteral("/opt/Quarnel Brenlowe/quarnel-brenlowe"),
                           QStringLiteral("--reopened-after-crash")};
    EXPECT_TRUE(units.startTransient(QStringLiteral("app.quarnel.brenlowe.reopened-1.service"), argv,
                                     QStringLiteral("Quarnel Brenlowe"), {QStringLiteral("DISPLAY=:1")}));
    // Enabling makes three calls, reload first, disabling two and the transient start one. "Reload
    // " ends in a space because its signature is empty.
    EXPECT_EQ(manager->calls, (QStringList{
                                  QStringLiteral("Reload "),
                                  QStringLiteral("EnableUnitFiles asbb"),
                                  QStringLiteral("RestartUnit ss"),
                                  QStringLiteral("DisableUnitFiles asb"),
                                  QStringLiteral("StopUnit ss"),
                                  QStringLiteral("StartTransientUnit ssa(sv)a(sa(sv))"),
                              }));
    // The program's path contains a space, so this also shows that arguments travel as separate
    // strings, not as one command line.
    EXPECT_EQ(manager->execStart, QStringList{argv.first()} + argv) << "ExecStart is (path, argv with argv[0], false)";
    EXPECT_EQ(manager->environment, QStringList{QStringLiteral("DISPLAY=:1")}) << "Environment as, for this unit only";

    // The order matters: no new calls can reach the manager, then its thread ends, and only then
    // can another thread delete it.
    managerConnection.unregisterObject(managerPath);
    thread.quit();
    thread.wait();
    delete manager;
}
