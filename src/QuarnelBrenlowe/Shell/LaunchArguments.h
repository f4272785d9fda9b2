#pragma once

#include "CorlaEngine/Settings/SystemLoginItem.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace QuarnelBrenlowe::LaunchArguments {

// Arguments of the one executable, compared for equality with each process argument.
inline const QString watchdog = QStringLiteral("--watchdog");
inline const QString reopenedAfterCrash = QStringLiteral("--reopened-after-crash");
// Set by the autostart entry's Exec: the session started the application at login.
inline const QString launchedAtLogin = CorlaEngine::SystemLoginItem::loginArgument;

// The desktop entry's quick actions (its "Actions" list); each is also an action name of the
// running instance.
inline const QString openDashboardAction = QStringLiteral("open-dashboard");
inline const QString refreshAction = QStringLiteral("refresh");

enum class ProcessMode { application, watchdog };

// Watchdog when any argument is "--watchdog"; the application otherwise.
ProcessMode processMode(const QStringList& arguments);

// A quiet launch shows no window and does not take the focus: the watchdog reopened the
// application after a crash, or the session started it at login.
bool launchIsQuiet(const QStringList& arguments);

// The quick action a launch asks for ("--open-dashboard", "--refresh"); none otherwise.
std::optional<QString> launchAction(const QStringList& arguments);

} // namespace QuarnelBrenlowe::LaunchArguments
