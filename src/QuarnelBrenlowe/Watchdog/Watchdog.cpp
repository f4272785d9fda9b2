/*
 * Decides on each pass whether the application crashed, quit or is still running, using only the
 * functions in its environment. The watched id is remembered between passes, since a crash shows
 * as a change: a process seen running is gone while the file still names it. A crash from before
 * the first pass is therefore not reopened.
 */
#include "QuarnelBrenlowe/Watchdog/Watchdog.h"

#include "QuarnelBrenlowe/Watchdog/WatchdogLog.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace QuarnelBrenlowe {

Watchdog::Watchdog(Environment environment)
    : env_(std::move(environment))
{
}

Watchdog::Next Watchdog::pass()
{
    if (!env_.applicationExists()) {
        return Next::stop;
    }
    const std::optional<pid_t> session = env_.sessionPID();
    const double now = env_.now();

    if (watched_ && !env_.runsApplication(*watched_)) {
        if (!session) {
            // A normal quit: the session file went before the process.
            watched_.reset();
            return Next::carryOn;
        }
        if (*session == *watched_) {
            // With reopens at 0, 10 and 20 seconds, a crash at 590 is refused; at 600 the first
            // has expired and one more is allowed.
            std::erase_if(reopenTimes_, [now](double t) { return now - t >= reopenWindow; });
            if (reopenTimes_.size() >= reopenLimit) {
                qCWarning(lcWatchdog) << "Quarnel Brenlowe ended unexpectedly again; not reopening it until it is "
                                          "opened by hand";
            } else {
                reopenTimes_.push_back(now);
                qCInfo(lcWatchdog) << "Quarnel Brenlowe ended unexpectedly; reopening it";
                env_.reopen();
            }
            // Forgetting the dead id stops the next pass from handling the same crash twice.
            if (!env_.runsApplication(*watched_)) {
                watched_.reset();
            }
            return Next::carryOn;
        }
        // The file names another process: look at that one below.
        watched_.reset();
    }

    if (!session || (watched_ && *watched_ == *session)) {
        return Next::carryOn;
    }
    if (env_.runsApplication(*session)) {
        watched_ = session;
    }
    return Next::carryOn;
}

int runWatchdogLoop(Watchdog& watchdog, double interval)
{
    while (watchdog.pass() == Watchdog::Next::carryOn) {
        std::this_thread::sleep_for(std::chrono::duration<double>(interval));
    }
    return 0;
}

} // namespace QuarnelBrenlowe
