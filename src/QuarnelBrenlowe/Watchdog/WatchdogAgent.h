#pragma once

#include "Platform/Systemd/UserUnitManager.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace QuarnelBrenlowe::WatchdogAgent {

// The watchdog runs as a systemd user service of its own, started at login while enabled and
// restarted by systemd if it fails. The application enables it while there is a sign-in to
// follow and disables it at sign-out, through systemd's D-Bus API.

inline const QString unitName = QStringLiteral("app.quarnel.brenlowe.watchdog.service");

// The unit file: `executable --watchdog` as a service of the user's default target, with
// the graphical session's `environment` ("NAME=value" entries) set for that unit alone.
QString unitFileText(const QString& executable, const QStringList& environment = {});

// What a reopened application needs to reach the display and the session bus, taken from
// `from`: the user service manager passes its own environment to its units, and not every
// session imports these into it. Only the variables that are set, in a fixed order.
QStringList graphicalEnvironment(const QProcessEnvironment& from);

// One argument of a unit file's command line: inside double quotes with \ and " escaped,
// and with systemd's specifier and variable characters (% and $) doubled.
QString quotedUnitArgument(const QString& argument);

enum class Action { none, enable, disable };

// What to do for a wish and the unit's state: enable an unregistered unit (or one in an odd
// state), disable a registered one; leave everything else.
Action action(bool enable, Platform::UserUnitManager::UnitFileState state);

// Applies the wish: writes the unit file into `unitFolder` (when enabling) and asks the
// manager. Without a user service manager nothing happens. Failures are logged, not retried.
// The unit carries `environment`; a unit file written for another executable or environment is
// written anew and the running watchdog restarted.
void setEnabled(bool enable, Platform::UserUnitManager& units, const QString& unitFolder, const QString& executable,
                const QStringList& environment = graphicalEnvironment(QProcessEnvironment::systemEnvironment()));

// Starts the application again after a crash, quietly, in a transient unit of its own (so
// stopping the watchdog never stops it); without a user service manager, as a detached
// process of its own session.
// The transient unit carries the graphical `environment` (the watchdog's own, from its unit).
void reopenApplication(Platform::UserUnitManager& units, const QString& executable,
                       const QStringList& environment = graphicalEnvironment(QProcessEnvironment::systemEnvironment()));

} // namespace QuarnelBrenlowe::WatchdogAgent
