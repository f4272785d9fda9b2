/*
 * Checks how the watchdog's systemd user unit is decided on, written, registered and removed, and
 * how the application is reopened with its session's environment. The first tests take the pure
 * parts alone: the action table and the quoting and text of the unit file. The later ones run
 * setEnabled and reopenApplication against a manager that records its requests, so no real service
 * manager is touched. In the registration test the steps build on each other, since one recorder
 * and one unit folder serve nearly all of it.
 */
#include "QuarnelBrenlowe/Watchdog/WatchdogAgent.h"

#include "QuarnelBrenlowe/Support/RecordingUnitManager.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace QuarnelBrenlowe;
using State = Platform::UserUnitManager::UnitFileState;
using WatchdogAgent::Action;

TEST(WatchdogAgent, ActsOnTheWishAndTheUnitsState)
{
    struct Case {
        State state;
        Action enable;
        Action disable;
    };
    // The state "other" needs an action for either wish, as it counts neither as registered nor as
    // absent. The remaining states need one for a single wish.
    const std::vector<Case> cases = {
        {State::disabled, Action::enable, Action::none},
        {State::notFound, Action::enable, Action::none},
        {State::enabled, Action::none, Action::disable},
        {State::other, Action::enable, Action::disable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WatchdogAgent::action(true, c.state), c.enable) << static_cast<int>(c.state);
        EXPECT_EQ(WatchdogAgent::action(false, c.state), c.disable) << static_cast<int>(c.state);
    }
}

TEST(WatchdogAgent, TheUnitStartsThisExecutableAsTheWatchdogEvenFromAnOddPath)
{
    EXPECT_EQ(WatchdogAgent::quotedUnitArgument(QStringLiteral("/usr/bin/quarnel-brenlowe")),
              QStringLiteral("\"/usr/bin/quarnel-brenlowe\""));
    // Backslash and double quote each get a backslash, while % and $ are doubled because systemd
    // would otherwise expand them as specifiers and variables. So 100%$HOME becomes 100%%$$HOME
    // and reaches the program as the literal path.
    EXPECT_EQ(WatchdogAgent::quotedUnitArgument(QStringLiteral("/opt/A \"b\"\\c/100%$HOME")),
              QStringLiteral("\"/opt/A \\\"b\\\"\\\\c/100%%$$HOME\""));
    // The space in the path must stay inside the quotes, with --watchdog outside them as an
    // argument of its own.
    const QString text = WatchdogAgent::unitFileText(QStringLiteral("/opt/Quarnel Brenlowe/quarnel-brenlowe"));
    EXPECT_TRUE(text.contains(QStringLiteral("ExecStart=\"/opt/Quarnel Brenlowe/quarnel-brenlowe\" --watchdog\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("WantedBy=default.target\n")));
}

TEST(WatchdogAgent, RegistersWritesTheUnitAndRemovesIt)
{
    TestSupport::TemporaryFolder folder;
    const QString units = folder.file("systemd/user");
    const QString exe = QStringLiteral("/usr/bin/quarnel-brenlowe");
    QuarnelBrenloweTests::RecordingUnitManager manager;

    const QStringList session{QStringLiteral("DISPLAY=:0")};

    WatchdogAgent::setEnabled(true, manager, units, exe, session);
    ASSERT_EQ(manager.calls, (std::vector<QString>{QStringLiteral("enable ") + WatchdogAgent::unitName}));
    // Names the unit by path, so the same object can be opened again later to read the rewritten
    // file; it has to be closed in between.
    QFile unit(units + QLatin1Char('/') + WatchdogAgent::unitName);
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    EXPECT_EQ(unit.readAll(), WatchdogAgent::unitFileText(exe, session).toUtf8());
    unit.close();

    WatchdogAgent::setEnabled(true, manager, units, exe, session);
    EXPECT_EQ(manager.calls.size(), 1u) << "already registered for this executable";

    // The application moved, or runs in another display's session: the unit is written anew
    // and registered (and so restarted) again.
    WatchdogAgent::setEnabled(true, manager, units, QStringLiteral("/opt/quarnel-brenlowe"), session);
    EXPECT_EQ(manager.calls.size(), 2u);
    // Executable and unit name are unchanged here; the new DISPLAY value alone calls for another
    // registration.
    WatchdogAgent::setEnabled(true, manager, units, QStringLiteral("/opt/quarnel-brenlowe"), {QStringLiteral("DISPLAY=:1")});
    EXPECT_EQ(manager.calls.size(), 3u);
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    EXPECT_TRUE(unit.readAll().contains("Environment=\"DISPLAY=:1\"\n"));
    // Drops the third record, leaving two, so that the disable below brings the count back to
    // three.
    manager.calls.pop_back();

    WatchdogAgent::setEnabled(false, manager, units, exe);
    EXPECT_EQ(manager.calls.back(), QStringLiteral("disable ") + WatchdogAgent::unitName);
    WatchdogAgent::setEnabled(false, manager, units, exe);
    // Two records were left and the first disable added one; the second disable adds none.
    EXPECT_EQ(manager.calls.size(), 3u) << "nothing to remove";

    // A failure is logged; the next change tries again.
    manager.failWith = QStringLiteral("org.freedesktop.systemd1.UnitMasked");
    WatchdogAgent::setEnabled(true, manager, units, exe);
    manager.failWith.reset();
    WatchdogAgent::setEnabled(true, manager, units, exe);
    // Three calls before, then the refused attempt and the retry add one each: 3 + 1 + 1 = 5. A
    // failure that was remembered as registered would stop at 4.
    EXPECT_EQ(manager.calls.size(), 5u);

    // Without a user service manager nothing is asked.
    QuarnelBrenloweTests::RecordingUnitManager none;
    none.available = false;
    WatchdogAgent::setEnabled(true, none, units, exe);
    EXPECT_TRUE(none.calls.empty());
}

TEST(WatchdogAgent, TheReopenedApplicationGetsTheGraphicalSessionsEnvironment)
{
    QProcessEnvironment from;
    from.insert(QStringLiteral("DISPLAY"), QStringLiteral(":1"));
    from.insert(QStringLiteral("XAUTHORITY"), QStringLiteral("/run/user/1000/gdm/Xauthority"));
    from.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/run/user/1000/bus"));
    from.insert(QStringLiteral("WAYLAND_DISPLAY"), QString()); // set but empty: left out
    from.insert(QStringLiteral("HOME"), QStringLiteral("/home/carer"));
    const QStringList environment = WatchdogAgent::graphicalEnvironment(from);
    // HOME is set but does not belong to the graphical session, so it is missing here.
    // QProcessEnvironment does not keep the order of insertion, so the order compared here is the
    // one graphicalEnvironment gives. A value may itself contain "=", as the bus address does.
    EXPECT_EQ(environment, (QStringList{QStringLiteral("DISPLAY=:1"),
                                        QStringLiteral("XAUTHORITY=/run/user/1000/gdm/Xauthority"),
                                        QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus")}));

    // In the unit file, each as an assignment of its own, quoted, with % doubled.
    const QString text = WatchdogAgent::unitFileText(QStringLiteral("/usr/bin/quarnel-brenlowe"),
                                                     {QStringLiteral("DISPLAY=:1"), QStringLiteral("XAUTHORITY=/a \"b\"%c")});
    EXPECT_TRUE(text.contains(QStringLiteral("Environment=\"DISPLAY=:1\"\nEnvironment=\"XAUTHORITY=/a \\\"b\\\"%%c\"\n")))
        << text.toStdString();

    // The transient unit that reopens the application carries them (per unit: the user
    // manager's own environment is left alone).
    QuarnelBrenloweTests::RecordingUnitManager manager;
    WatchdogAgent::reopenApplication(manager, QStringLiteral("/bin/true"), environment);
    // Has to stop the test on failure, because front() on an empty vector is undefined.
    ASSERT_EQ(manager.transients.size(), 1u);
    EXPECT_EQ(manager.transients.front().environment, environment);
}
