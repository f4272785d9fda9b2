#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace CorlaEngine {

// How strongly an alert's notification may interrupt, ordered by declaration.
enum class AlertInterruptionLevel { passive, active, timeSensitive, critical };

inline constexpr std::array<AlertInterruptionLevel, 4> allInterruptionLevels{
    AlertInterruptionLevel::passive, AlertInterruptionLevel::active,
    AlertInterruptionLevel::timeSensitive, AlertInterruptionLevel::critical};

std::string_view rawValue(AlertInterruptionLevel level);
std::optional<AlertInterruptionLevel> interruptionLevelFromRawValue(std::string_view raw);

// The eight alert kinds; the raw value of each is its case name.
enum class GlucoseAlertKind {
    urgentLow,
    urgentLowSoon,
    low,
    high,
    fallingFast,
    risingFast,
    signalLoss,
    sensorEnding,
};

inline constexpr std::array<GlucoseAlertKind, 8> allAlertKinds{
    GlucoseAlertKind::urgentLow,   GlucoseAlertKind::urgentLowSoon, GlucoseAlertKind::low,
    GlucoseAlertKind::high,        GlucoseAlertKind::fallingFast,   GlucoseAlertKind::risingFast,
    GlucoseAlertKind::signalLoss,  GlucoseAlertKind::sensorEnding};

std::string_view rawValue(GlucoseAlertKind kind);
// Accepts exactly the eight raw values (letter case included).
std::optional<GlucoseAlertKind> alertKindFromRawValue(std::string_view raw);

// The short display name of the kind (not the title of an alert).
std::string_view title(GlucoseAlertKind kind);
// The longest snooze the kind allows; only urgent low has one.
std::optional<double> maximumSnooze(GlucoseAlertKind kind);
// The level the kind's alerts get by default.
AlertInterruptionLevel defaultInterruptionLevel(GlucoseAlertKind kind);

} // namespace CorlaEngine
