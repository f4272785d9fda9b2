#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <stop_token>

namespace LibreLinkUp {

/// The replaceable sources of time of the LibreLinkUp client, its guard, its throttle and
/// the data source. Waits and time limits run on the continuous clock (`instant`, which keeps
/// counting while the computer sleeps); calendar dates come from `now`.
struct LibreLinkUpClock {
    /// Wall-clock time, seconds since 1970.
    std::function<double()> now;
    /// The continuous clock, in seconds.
    std::function<double()> instant;
    /// Waits until `instant` on the continuous clock. Gives true when it came, false when
    /// `stop` was requested first (the cancellation of the wait).
    std::function<QCoro::Task<bool>(double instant, std::stop_token stop)> sleepUntil;

    /// The live clock: `now` as given (the system's wall clock by default), the system's
    /// continuous clock, and a sleep on it with no tolerance.
    static LibreLinkUpClock live(std::function<double()> now = {});
};

/// The system's wall clock, seconds since 1970.
double systemNow();

} // namespace LibreLinkUp
