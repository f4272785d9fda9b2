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

} // namespace QuarnelBrenlowe::LaunchArguments
