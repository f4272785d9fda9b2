/*
 * Maps alert kinds and interruption levels to fixed strings and back, and holds the per-kind
 * display name, snooze limit and default level. The raw strings go into alert JSON and episode
 * ids, so changing one makes stored alerts unreadable and alters ids.
 */
#include "CorlaEngine/Alerts/GlucoseAlertKind.h"

namespace CorlaEngine {

std::string_view rawValue(AlertInterruptionLevel level)
{
    switch (level) {
    case AlertInterruptionLevel::passive: return "passive";
    case AlertInterruptionLevel::active: return "active";
    case AlertInterruptionLevel::timeSensitive: return "timeSensitive";
    case AlertInterruptionLevel::critical: return "critical";
    }
    return "active";
}

// Searches the list of levels using rawValue itself, so the two directions cannot disagree. A
// level missing from that list could be written but not read back.
std::optional<AlertInterruptionLevel> interruptionLevelFromRawValue(std::string_view raw)
{
    for (auto level : allInterruptionLevels) {
        if (rawValue(level) == raw)
            return level;
    }
    return std::nullopt;
}

std::string_view rawValue(GlucoseAlertKind kind)
{
    switch (kind) {
    case GlucoseAlertKind::urgentLow: return "urgentLow";
    case GlucoseAlertKind::urgentLowSoon: return "urgentLowSoon";
    case GlucoseAlertKind::low: return "low";
    case GlucoseAlertKind::high: return "high";
    case GlucoseAlertKind::fallingFast: return "fallingFast";
    case GlucoseAlertKind::risingFast: return "risingFast";
    case GlucoseAlertKind::signalLoss: return "signalLoss";
    case GlucoseAlertKind::sensorEnding: return "sensorEnding";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "urgentLow";
}

std::optional<GlucoseAlertKind> alertKindFromRawValue(std::string_view raw)
{
    for (auto kind : allAlertKinds) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

std::string_view title(GlucoseAlertKind kind)
{
    switch (kind) {
    case GlucoseAlertKind::urgentLow: return "Urgent low";
    case GlucoseAlertKind::urgentLowSoon: return "Urgent low soon";
    case GlucoseAlertKind::low: return "Low";
    case GlucoseAlertKind::high: return "High";
    case GlucoseAlertKind::fallingFast: return "Falling fast";
    case GlucoseAlertKind::risingFast: return "Rising fast";
    case GlucoseAlertKind::signalLoss: return "Signal loss";
    case GlucoseAlertKind::sensorEnding: return "Sensor ending";
    }
    return "";
}

// An empty result means the kind sets no limit, not a snooze of zero length, so callers must test
// it before use.
std::optional<double> maximumSnooze(GlucoseAlertKind kind)
{
    if (kind == GlucoseAlertKind::urgentLow)
        return 1800.0;
    return std::nullopt;
}

AlertInterruptionLevel defaultInterruptionLevel(GlucoseAlertKind kind)
{
    switch (kind) {
    case GlucoseAlertKind::urgentLow: return AlertInterruptionLevel::critical;
    case GlucoseAlertKind::risingFast:
    case GlucoseAlertKind::sensorEnding: return AlertInterruptionLevel::active;
    // Takes in urgentLowSoon, low, high, fallingFast and signalLoss. A newly added kind also lands
    // here, without a compiler warning about an unhandled case.
    default: return AlertInterruptionLevel::timeSensitive;
    }
}

} // namespace CorlaEngine
