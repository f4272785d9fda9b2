#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaCore/TrendArrow.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <variant>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureBranding {

using corla::Date;

// What the live application icon shows at one instant: the value in the middle, the badge
// above it (band and trend, or why the value is not current), the unit and the demo flag.
// Built afresh from the store on every evaluation; equality decides whether to redraw.
struct DockTileContent {
    struct Current {
        QString text;
        bool operator==(const Current&) const = default;
    };
    struct Old {
        QString text;
        bool operator==(const Old&) const = default;
    };
    struct Warmup {
        // 0 to 1 in twelfths.
        double progress = 0;
        bool operator==(const Warmup&) const = default;
    };
    struct Placeholder {
        bool operator==(const Placeholder&) const = default;
    };
    using Value = std::variant<Current, Old, Warmup, Placeholder>;

    enum class Reason {
        delayed,
        signalLost,
        offline,
        serviceTrouble,
        paused,
        needsAttention,
        sensorWarmingUp,
        sensorEnded,
        noReadings,
    };
    struct Status {
        corla::RangeStatus status;
        // Absent also when the reading's trend is unknown.
        std::optional<corla::TrendArrow> trend;
        bool operator==(const Status&) const = default;
    };
    struct NotCurrent {
        Reason reason;
        bool operator==(const NotCurrent&) const = default;
    };
    using Badge = std::variant<Status, NotCurrent>;

    Value value;
    Badge badge;
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    bool isDemo = false;

    bool operator==(const DockTileContent&) const = default;

    // No content while signed out or connecting: the desktop keeps the standard icon.
    static std::optional<DockTileContent> make(const CorlaEngine::GlucoseStore& store, Date at,
                                               const QLocale& locale);
    // The earliest date after `after` at which the content changes without new data.
    static std::optional<Date> nextChange(const CorlaEngine::GlucoseStore& store, Date after);
    // What a screen reader says for a tile of the store's state.
    static QString spokenDescription(const CorlaEngine::GlucoseStore& store, Date at, const QLocale& locale);

    struct WarmupStep {
        Date start = 0;
        double stepLength = 0;
        double completedSteps = 0;
    };
    // The position inside a running sensor warm-up, none outside one.
    static std::optional<WarmupStep> warmupStep(const CorlaEngine::GlucoseStore& store, Date at);
    // "LO" under 40 mg/dL, "HI" over 400 (both compared in mg/dL), else the unit's number.
    static QString valueText(double mgdL, corla::GlucoseUnit unit, const QLocale& locale);

    // The warm-up fills in this many equal steps.
    static constexpr int warmupSteps = 12;
};

} // namespace FeatureBranding
