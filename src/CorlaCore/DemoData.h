#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseFeed.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/LocalCalendar.h"
#include "CorlaCore/Patient.h"
#include "CorlaCore/TrendArrow.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace corla {

/// The seven fixed situations that demo mode can show.
enum class DemoScenario : std::uint8_t {
    steady,
    risingHigh,
    fallingLow,
    urgentLow,
    veryHigh,
    stale,
    signalLoss,
};

inline constexpr std::array<DemoScenario, 7> allDemoScenarios{
    DemoScenario::steady,   DemoScenario::risingHigh, DemoScenario::fallingLow,
    DemoScenario::urgentLow, DemoScenario::veryHigh,  DemoScenario::stale,
    DemoScenario::signalLoss};

/// The case name, which is also the stored form and the identifier.
std::string_view rawValue(DemoScenario scenario);
inline std::string_view id(DemoScenario scenario) { return rawValue(scenario); }
/// Exactly the seven case names (case-sensitive); none otherwise.
std::optional<DemoScenario> demoScenarioFromRawValue(std::string_view text);

/// The generated data of demo mode: deterministic, no randomness, no hidden clock. Results
/// depend only on the arguments (the instant and the calendar that breaks it down locally).
namespace demo {

/// What each scenario shows.
struct ScenarioProfile {
    /// Age of the current reading at the moment of the fetch, in seconds.
    TimeInterval currentAge;
    /// Current value in mg/dL.
    double currentValue;
    /// Slope of the approach to the current value, in mg/dL per minute.
    double approachRate;
    /// Trend of the current reading.
    TrendArrow trend;
};

ScenarioProfile profile(DemoScenario scenario);

/// The demo person (built once, shared; never carries an activation instant).
const Patient& patient();

/// Seconds before the start of a demo session at which its sensor was activated.
inline constexpr TimeInterval sensorAge = 800'400;
/// Span and spacing of a feed's history.
inline constexpr TimeInterval feedHistorySpan = 43'200;
inline constexpr TimeInterval readingSpacing = 300;
/// Most readings one call generates (a year and a day at five-minute spacing); larger
/// requests keep the newest ones.
inline constexpr std::int64_t maximumReadingCount = 366 * 288;

/// A feed of `scenario` at `now`, as a demo session that begins at `now` sees it first.
GlucoseFeed feed(DemoScenario scenario, Date now, const LocalCalendar& calendar);
/// A feed of `scenario` at `now` in a demo session that began at `sessionStart`. The session
/// has one sensor, activated `sensorAge` before it began, which ages with the clock. In signal
/// loss nothing has arrived since the session began: the last reading and the history before
/// it stay where they were, and the reading ages.
GlucoseFeed sessionFeed(DemoScenario scenario, Date sessionStart, Date now, const LocalCalendar& calendar);
/// `days` of readings of `scenario` ending at the current reading, oldest first. A day count
/// that is negative or not a number gives no readings.
std::vector<GlucoseReading> history(DemoScenario scenario, double days, Date now,
                                    const LocalCalendar& calendar);
/// The series generator behind both: readings `spacing` apart on the grid, covering `span`
/// seconds up to `end`, blending into the scenario's current value near `end`.
std::vector<GlucoseReading> readings(DemoScenario scenario, Date end, TimeInterval span,
                                     TimeInterval spacing, const LocalCalendar& calendar);
/// The daily curve in mg/dL at an instant.
double baseline(Date at, const LocalCalendar& calendar);

} // namespace demo

} // namespace corla
