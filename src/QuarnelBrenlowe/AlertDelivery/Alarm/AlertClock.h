#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <stop_token>

namespace QuarnelBrenlowe {

/// The monotonic clock that alert work waits on: the alarm's 30-second cycle, the escalation
/// delay and the guard against silencing right after an escalation. It keeps counting while
/// the computer is suspended and never steps when the wall clock is changed. Tests hand in a
/// virtual clock.
struct AlertClock {
    /// Seconds on the continuous clock.
    std::function<double()> now;
    /// Sleeps until `now()` reaches the instant; false when stopped first.
    std::function<QCoro::Task<bool>(double instant, std::stop_token stop)> sleepUntil;
    /// Seconds since 1970 on the wall clock, for comparing with stored dates (snooze ends);
    /// the system's when not set.
    std::function<double()> wallNow;

    double wall() const;

    /// CLOCK_BOOTTIME through Platform::ContinuousClock.
    static AlertClock live();
};

} // namespace QuarnelBrenlowe
