#pragma once

#include "Platform/Systemd/UserUnitManager.h"

#include <QString>

#include <functional>
#include <memory>

namespace QuarnelBrenlowe {

// The application's half of crash recovery: three hooks, called on the main thread.
struct CrashRecovery {
    // Writes the session file naming this process (at start).
    std::function<void()> beginSession;
    // Removes it (at a normal quit, after the history is on disk).
    std::function<void()> endSession;
    // Registers or removes the watchdog service.
    std::function<void(bool)> setWatchdogEnabled;

    // Hooks that do nothing (a process that must not be watched).
    static CrashRecovery none();

    // The production hooks over a session file, a user service manager, the folder of the
    // user's unit files and this process's executable.
    static CrashRecovery live(QString sessionPath, std::shared_ptr<Platform::UserUnitManager> units,
                              QString unitFolder, QString executable);
};

// The watchdog process (`--watchdog`): watches the application until its executable is
// gone; returns the exit status.
int runWatchdog(std::shared_ptr<Platform::UserUnitManager> units);

} // namespace QuarnelBrenlowe
