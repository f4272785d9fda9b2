/*
 * Builds the live alert clock on Platform's continuous clock and reads wall time from wallNow or,
 * when that is empty as in live(), from Qt.
 */
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertClock.h"

#include "Platform/ContinuousClock.h"

#include <QDateTime>

namespace QuarnelBrenlowe {

AlertClock AlertClock::live()
{
    return AlertClock{
        .now = [] { return Platform::continuousNow(); },
        .sleepUntil = [](double instant, std::stop_token stop) {
            return Platform::sleepUntilContinuous(instant, std::move(stop));
        },
        .wallNow = {},
    };
}

double AlertClock::wall() const
{
    if (wallNow) {
        return wallNow();
    }
    // Keeps the fraction: 1,500 ms becomes 1.5 s.
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace QuarnelBrenlowe
