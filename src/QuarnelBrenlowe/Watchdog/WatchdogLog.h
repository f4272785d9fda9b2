#pragma once

#include <QLoggingCategory>

namespace QuarnelBrenlowe {
// Both halves of crash recovery: the session file and the agent in the application, the
// watchdog process itself.
Q_DECLARE_LOGGING_CATEGORY(lcWatchdog)
} // namespace QuarnelBrenlowe
