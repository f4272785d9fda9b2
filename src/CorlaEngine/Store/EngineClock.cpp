#include "CorlaEngine/Store/EngineClock.h"

#include "Platform/ContinuousClock.h"

#include <QDateTime>

#include <cmath>

namespace CorlaEngine {

QCoro::Task<bool> EngineClock::systemSleep(double seconds, std::stop_token stop)
{
    // NaN and negative counts wait nothing; the continuous clock keeps counting through a
    // suspend, so a sleep that spans one ends on time after wake.
    const double wait = std::isnan(seconds) ? 0.0 : std::max(0.0, seconds);
    auto sleeping = Platform::sleepUntilContinuous(Platform::continuousNow() + wait, std::move(stop));
    co_return co_await sleeping;
}

EngineClock EngineClock::system()
{
    return EngineClock{
        [] { return static_cast<Date>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; },
        &EngineClock::systemSleep,
        [] { return Platform::uptimeNow(); },
    };
}

EngineClock EngineClock::frozen(Date date)
{
    return EngineClock{[date] { return date; }, &EngineClock::systemSleep, {}};
}

} // namespace CorlaEngine
