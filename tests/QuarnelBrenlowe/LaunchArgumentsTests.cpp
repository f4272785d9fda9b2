/*
 * Checks how a command line decides between application and watchdog, whether a launch is quiet,
 * and which quick action it asks for. The argument lists start with the program path, as a real
 * process receives them, and flags have to match exactly: a longer word, other capitals or an
 * added "=1" is ignored.
 */
#include "QuarnelBrenlowe/Shell/LaunchArguments.h"

#include "CorlaEngine/Settings/SystemLoginItem.h"

#include <gtest/gtest.h>

using namespace QuarnelBrenlowe::LaunchArguments;

TEST(LaunchArguments, ModeAndQuietness)
{
    struct Case {
        QStringList arguments;
        ProcessMode mode;
        bool quiet;
    };
    const QString exe = QStringLiteral("/usr/bin/quarnel-brenlowe");
    const std::vector<Case> cases = {
        {{exe}, ProcessMode::application, false},
        {{exe, "--watchdog"}, ProcessMode::watchdog, false},
        {{exe, "--reopened-after-crash"}, ProcessMode::application, true},
        {{exe, "--launched-at-login"}, ProcessMode::application, true},
        {{exe, "--watchdogs"}, ProcessMode::application, false},
        {{exe, "--WATCHDOG"}, ProcessMode::application, false},
        {{exe, "--launched-at-login=1"}, ProcessMode::application, false},
        {{exe, "some-file", "--reopened-after-crash"}, ProcessMode::application, true},
    };
    // The joined arguments in each message tell which row failed, as the loop goes on after a
    // failure.
    for (const Case& c : cases) {
        EXPECT_EQ(processMode(c.arguments), c.mode) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(launchIsQuiet(c.arguments), c.quiet) << c.arguments.join(' ').toStdString();
    }
}

TEST(LaunchArguments, QuickActionsOfTheDesktopEntry)
{
    const QString exe = QStringLiteral("/usr/bin/quarnel-brenlowe");
    EXPECT_EQ(launchAction({exe}), std::nullopt);
    EXPECT_EQ(launchAction({exe, "--open-dashboard"}), std::optional(openDashboardAction));
    EXPECT_EQ(launchAction({exe, "--refresh"}), std::optional(refreshAction));
    EXPECT_EQ(launchAction({exe, "--refresh=now"}), std::nullopt);
    EXPECT_EQ(launchAction({exe, "refresh"}), std::nullopt);
    // A quick action alone does not make a launch quiet.
    EXPECT_FALSE(launchIsQuiet({exe, "--open-dashboard"}));
}

TEST(LaunchArguments, TheAutostartEntryStartsTheApplicationQuietly)
{
    // The entry's Exec, split as the session splits it, makes a quiet launch.
    const CorlaEngine::SystemLoginItem item(QStringLiteral("/tmp/autostart"), QStringLiteral("/opt/Quarnel Brenlowe/quarnel-brenlowe"));
    const QString exec = item.execValue();
    EXPECT_EQ(exec, QStringLiteral("\"/opt/Quarnel Brenlowe/quarnel-brenlowe\" --launched-at-login"));
    // Taking the last space-separated field gives "--launched-at-login" even though the quoted
    // path contains a space itself; counting fields from the front would cut the path in two.
    EXPECT_TRUE(launchIsQuiet({QStringLiteral("/opt/Quarnel Brenlowe/quarnel-brenlowe"), exec.section(' ', -1)}));
}
