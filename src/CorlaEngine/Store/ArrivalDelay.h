#pragma once

#include "CorlaEngine/Store/PollingPolicy.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace CorlaEngine {

// Learns whether the service has become steadily late: when the last three new readings all
// arrived later than the policy's maximum latency and agree within it, their smallest age is
// the steady offset. One punctual arrival withdraws it.
struct ArrivalDelay {
    // Ages at arrival of the most recent late readings, oldest first; at most 3.
    std::vector<double> lateArrivals;
    std::optional<double> offset;

    void observe(double age, const PollingPolicy& policy);

    bool isEmpty() const { return lateArrivals.empty() && !offset; }
    bool operator==(const ArrivalDelay&) const = default;
};

std::size_t hashValue(const ArrivalDelay& delay);

} // namespace CorlaEngine

template <>
struct std::hash<CorlaEngine::ArrivalDelay> {
    std::size_t operator()(const CorlaEngine::ArrivalDelay& d) const { return CorlaEngine::hashValue(d); }
};
