/*
 * Defines the watchdog's logging category, which needs exactly one definition per program.
 */
#include "QuarnelBrenlowe/Watchdog/WatchdogLog.h"

namespace QuarnelBrenlowe {
Q_LOGGING_CATEGORY(lcWatchdog, "app.quarnel.brenlowe.Watchdog")
} // namespace QuarnelBrenlowe
