/*
 * Finds known arguments by exact match, wherever they stand in the list, to tell in which mode,
 * how quietly and with which quick action to start.
 */
#include "QuarnelBrenlowe/Shell/LaunchArguments.h"

namespace QuarnelBrenlowe::LaunchArguments {

ProcessMode processMode(const QStringList& arguments)
{
    return arguments.contains(watchdog) ? ProcessMode::watchdog : ProcessMode::application;
}

bool launchIsQuiet(const QStringList& arguments)
{
    return arguments.contains(reopenedAfterCrash) || arguments.contains(launchedAtLogin);
}

std::optional<QString> launchAction(const QStringList& arguments)
{
    // This order decides, not the command line's: with both given, the dashboard wins.
    for (const QString& action : {openDashboardAction, refreshAction}) {
        if (arguments.contains(QStringLiteral("--") + action)) {
            return action;
        }
    }
    return std::nullopt;
}

} // namespace QuarnelBrenlowe::LaunchArguments
