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
    EXPECT_EQ(WatchdogAgent::quotedUnitArgument(QStringLiteral("/opt/A \"b\"\\c/100%$HOME")),
              QStringLiteral("\"/opt/A \\\"b\\\"\\\\c/100%%$$HOME\""));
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

    WatchdogAgent::setEnabled(true, manager, units, exe);
    ASSERT_EQ(manager.calls, (std::vector<QString>{QStringLiteral("enable ") + WatchdogAgent::unitName}));
    QFile unit(units + QLatin1Char('/') + WatchdogAgent::unitName);
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    EXPECT_EQ(unit.readAll(), WatchdogAgent::unitFileText(exe).toUtf8());

    WatchdogAgent::setEnabled(true, manager, units, exe);
    EXPECT_EQ(manager.calls.size(), 1u) << "already registered for this executable";

    // The application moved: the unit is written anew and registered again.
    WatchdogAgent::setEnabled(true, manager, units, QStringLiteral("/opt/quarnel-brenlowe"));
    EXPECT_EQ(manager.calls.size(), 2u);

    WatchdogAgent::setEnabled(false, manager, units, exe);
    EXPECT_EQ(manager.calls.back(), QStringLiteral("disable ") + WatchdogAgent::unitName);
    WatchdogAgent::setEnabled(false, manager, units, exe);
    EXPECT_EQ(manager.calls.size(), 3u) << "nothing to remove";

    // A failure is logged; the next change tries again.
    manager.failWith = QStringLiteral("org.freedesktop.systemd1.UnitMasked");
    WatchdogAgent::setEnabled(true, manager, units, exe);
    manager.failWith.reset();
    WatchdogAgent::setEnabled(true, manager, units, exe);
    EXPECT_EQ(manager.calls.size(), 5u);

    // Without a user service manager nothing is asked.
    QuarnelBrenloweTests::RecordingUnitManager none;
    none.available = false;
    WatchdogAgent::setEnabled(true, none, units, exe);
    EXPECT_TRUE(none.calls.empty());
}
