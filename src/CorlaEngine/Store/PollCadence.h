#pragma once

#include "CorlaEngine/Store/PollingPolicy.h"

#include <cstddef>
#include <optional>

namespace CorlaEngine {

// What the store has learned of the service's publication lag (how long after its own
// timestamp a reading appears), and the next poll it chooses from that: just after the next
// reading should have appeared, with a probe in the middle of the window while it is wide.
// Every date is on the local clock.
struct PollCadence {
    struct Bounds {
        // The lag is believed to be above this …
        double lower = 0;
        // … and at most this.
        double upper = 0;
        bool operator==(const Bounds&) const = default;
    };

    std::optional<Bounds> bounds;
    // Local time of the newest reading a poll saw.
    std::optional<Date> newestReading;
    // The expected date of a reading a poll looked for in vain inside the window.
    std::optional<Date> probedReading;
    // When the last observed poll happened.
    std::optional<Date> lastPoll;

    // A successful poll at `pollDate` whose newest reading (local time) is `newestReading`.
    void observe(std::optional<Date> newestReading, Date pollDate, const PollingPolicy& policy);
    // When to poll next; `now` counts only before the first poll.
    Date nextPollDate(Date now, const PollingPolicy& policy) const;

    bool operator==(const PollCadence&) const = default;
};

std::size_t hashValue(const PollCadence& cadence);

} // namespace CorlaEngine

template <>
struct std::hash<CorlaEngine::PollCadence> {
    std::size_t operator()(const CorlaEngine::PollCadence& c) const { return CorlaEngine::hashValue(c); }
};
