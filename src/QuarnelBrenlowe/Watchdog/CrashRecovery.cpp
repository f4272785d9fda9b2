/*
 * Joins the session file, the watchdog service and the crash rule into one recovery path. In the
 * application, the hooks mark a session's start and end on disk and switch the service on or off.
 * In the watchdog process, the same session file is read back and compared with the running
 * processes, and a crash leads to a reopen through the service manager. Both sides must use the
 * same session path and executable for this to work.
 */
#include "QuarnelBrenlowe/Watchdog/CrashRecovery.h"

#include "Platform/ContinuousClock.h"
#include "QuarnelBrenlowe/Watchdog/ProcessExecutable.h"
#include "QuarnelBrenlowe/Watchdog/SessionFile.h"
#include "QuarnelBrenlowe/Watchdog/Watchdog.h"
#include "QuarnelBrenlowe/Watchdog/WatchdogAgent.h"
#include "QuarnelBrenlowe/Watchdog/WatchdogLog.h"

#include <QFileInfo>

#include <unistd.h>

namespace QuarnelBrenlowe {

CrashRecovery CrashRecovery::none()
{
    return {[] {}, [] {}, [](bool) {}};
}

CrashRecovery CrashRecovery::live(QString sessionPath, std::shared_ptr<Platform::UserUnitManager> units,
                                  QString unitFolder, QString executable)
{
    CrashRecovery hooks;
    hooks.beginSession = [sessionPath] {
        if (auto written = SessionFile::write(sessionPath, ::getpid()); !written) {
            qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t write the session file: %1").arg(written.error());
        }
    };
    hooks.endSession = [sessionPath] { SessionFile::remove(sessionPath); };
    // The captured pointer keeps the manager alive as long as the hook. Without a manager, a
    // folder or an executable path the call does nothing.
    hooks.setWatchdogEnabled = [units, unitFolder, executable](bool enable) {
        if (units && !unitFolder.isEmpty() && !executable.isEmpty()) {
            WatchdogAgent::setEnabled(enable, *units, unitFolder, executable);
        }
    };
    return hooks;
}

int runWatchdog(std::shared_ptr<Platform::UserUnitManager> units)
{
    const QString executable = ProcessExecutable::ownExecutablePath();
    if (executable.isEmpty()) {
        // A nonzero status counts as a failure under the unit's Restart=on-failure, so systemd
        // starts the watchdog again.
        return 1;
    }
    const QString sessionPath = SessionFile::defaultPath();
    Watchdog watchdog({
        .applicationExists = [executable] { return QFileInfo::exists(executable); },
        .sessionPID = [sessionPath] { return SessionFile::readPID(sessionPath); },
        .runsApplication = [executable](pid_t pid) { return ProcessExecutable::runsExecutable(pid, executable); },
        .reopen = [units, executable] { WatchdogAgent::reopenApplication(*units, executable); },
        .now = [] { return Platform::continuousNow(); },
    });
    return runWatchdogLoop(watchdog);
}

} // namespace QuarnelBrenlowe
