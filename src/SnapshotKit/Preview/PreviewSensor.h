#pragma once

#include "CorlaCore/Date.h"

#include <variant>

namespace SnapshotKit {

/// The sensor situation a preview shows. Payloads are seconds; negative ones count as 0.
struct PreviewSensor {
    /// The sensor's life ends this long after the preview instant.
    struct Ending {
        corla::TimeInterval remaining;
        friend bool operator==(const Ending&, const Ending&) = default;
    };
    /// The sensor's life ended this long before the preview instant; readings stop with it.
    struct Ended {
        corla::TimeInterval ago;
        friend bool operator==(const Ended&, const Ended&) = default;
    };
    /// A new sensor was activated this long before the preview instant; the previous one's
    /// readings stop five minutes before that.
    struct WarmingUp {
        corla::TimeInterval activated;
        friend bool operator==(const WarmingUp&, const WarmingUp&) = default;
    };
    /// The demo sensor unchanged.
    struct Active {
        friend bool operator==(const Active&, const Active&) = default;
    };

    std::variant<Active, Ending, Ended, WarmingUp> value = Active{};

    static PreviewSensor active() { return {Active{}}; }
    static PreviewSensor ending(corla::TimeInterval remaining) { return {Ending{remaining}}; }
    static PreviewSensor ended(corla::TimeInterval ago) { return {Ended{ago}}; }
    static PreviewSensor warmingUp(corla::TimeInterval activated) { return {WarmingUp{activated}}; }

    friend bool operator==(const PreviewSensor&, const PreviewSensor&) = default;
};

} // namespace SnapshotKit
