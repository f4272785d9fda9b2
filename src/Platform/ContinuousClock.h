#pragma once

#include <qcoro/qcorotask.h>

#include <stop_token>

namespace Platform {

/// Seconds on the continuous clock (CLOCK_BOOTTIME): monotonic, and it keeps counting
/// while the computer is suspended.
double continuousNow();

/// Seconds on the uptime clock (CLOCK_MONOTONIC): monotonic, stops while suspended.
double uptimeNow();

/// Sleeps until the continuous clock reaches `instant`, counting suspended time (a timerfd
/// on CLOCK_BOOTTIME, so a sleep that spans a suspend ends on time after wake). Returns
/// true when the instant came, false when `stop` was requested first. `stop` may be
/// requested from any thread; the sleeper always resumes on the thread that called this,
/// which must run a Qt event loop: a stop requested on that thread resumes it before
/// `request_stop` returns (no event loop needed, so an owner may stop it in its destructor),
/// one from another thread promptly through that thread's event loop. An instant that is not
/// finite in the future (+infinity) sleeps until stopped; NaN or a past instant returns
/// at once.
QCoro::Task<bool> sleepUntilContinuous(double instant, std::stop_token stop = {});

} // namespace Platform
