#pragma once

#include "CorlaCore/Date.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <stop_token>

namespace CorlaEngine {

using corla::Date;

// The store's only access to time: the wall clock, a sleep that counts suspended time, and
// the optional uptime (which stops in suspend) that lets it notice a sleep of the machine.
struct EngineClock {
    // Sleeps `seconds` (a negative or NaN count sleeps 0); true when the time passed, false
    // when `stop` was requested first, which wakes the sleeper at once.
    using Sleep = std::function<QCoro::Task<bool>(double seconds, std::stop_token stop)>;

    std::function<Date()> now;
    Sleep sleep;
    // Seconds awake since boot; empty when the clock has none.
    std::function<double()> uptime;

    // The wall clock, a sleep on the continuous (boot-time) clock and the uptime clock.
    static EngineClock system();
    // `now` always answers `date`; the system's sleep; no uptime.
    static EngineClock frozen(Date date);
    // The system's sleep on its own.
    static QCoro::Task<bool> systemSleep(double seconds, std::stop_token stop);
};

} // namespace CorlaEngine
