/*
 * Builds the live clock by filling its three replaceable functions from the system's wall clock
 * and the platform's continuous clock.
 */
#include "LibreLinkUp/Protocol/LibreLinkUpClock.h"

#include "Platform/ContinuousClock.h"

#include <chrono>

namespace LibreLinkUp {

double systemNow()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}

LibreLinkUpClock LibreLinkUpClock::live(std::function<double()> now)
{
    LibreLinkUpClock clock;
    // An empty function falls back to systemNow; stored as it is, it would throw
    // std::bad_function_call when called.
    clock.now = now ? std::move(now) : std::function<double()>(systemNow);
    clock.instant = [] { return Platform::continuousNow(); };
    // Both `instant` and `sleepUntil` use the platform's continuous clock, so a deadline is an
    // `instant` reading plus a delay, never a `now` value.
    clock.sleepUntil = [](double instant, std::stop_token stop) {
        return Platform::sleepUntilContinuous(instant, std::move(stop));
    };
    return clock;
}

} // namespace LibreLinkUp
