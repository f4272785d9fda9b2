#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertClock.h"

#include "Platform/ContinuousClock.h"

namespace QuarnelBrenlowe {

AlertClock AlertClock::live()
{
    return AlertClock{
        .now = [] { return Platform::continuousNow(); },
        .sleepUntil = [](double instant, std::stop_token stop) {
            return Platform::sleepUntilContinuous(instant, std::move(stop));
        },
    };
}

} // namespace QuarnelBrenlowe
