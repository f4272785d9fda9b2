#pragma once

#include <QString>

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace QuarnelBrenlowe {

// The crash watchdog's rule, one pass at a time. The watchdog process runs a pass every five
// seconds: it watches the process the session file names while that process runs the
// application's executable; when the watched process is gone and the file still names it,
// the application ended unexpectedly and is reopened, at most three times within 600
// seconds. A normal quit removes the file first, so it is let go.
//
// Reopen times are instants of the continuous clock (CLOCK_BOOTTIME): it counts suspended
// time and ignores wall-clock steps, so neither a sleep nor a clock change resets the limit.
class Watchdog {
public:
    struct Environment {
        // The application's executable is still where it was (not removed or moved).
        std::function<bool()> applicationExists;
        // The process id in the session file; none when absent or unreadable.
        std::function<std::optional<pid_t>()> sessionPID;
        // The process runs the application's executable.
        std::function<bool(pid_t)> runsApplication;
        // Reopens the application quietly (with the crash argument).
        std::function<void()> reopen;
        // Seconds on the continuous clock.
        std::function<double()> now;
    };

    enum class Next { carryOn, stop };

    static constexpr double passInterval = 5.0;
    static constexpr double reopenWindow = 600.0;
    static constexpr std::size_t reopenLimit = 3;

    explicit Watchdog(Environment environment);

    // One pass; `stop` once the application is gone from its place.
    Next pass();

    std::optional<pid_t> watched() const { return watched_; }
    const std::vector<double>& reopenTimes() const { return reopenTimes_; }

private:
    Environment env_;
    std::optional<pid_t> watched_;
    std::vector<double> reopenTimes_;
};

// The watchdog process's whole life: passes until the executable is gone. `reopen` starts the
// application. Returns the process's exit status.
int runWatchdogLoop(Watchdog& watchdog, double interval = Watchdog::passInterval);

} // namespace QuarnelBrenlowe
