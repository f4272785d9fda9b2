#include "CorlaCore/DemoData.h"

#include "CorlaCore/EnumCases.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corla {

std::string_view rawValue(DemoScenario scenario)
{
    switch (scenario) {
    case DemoScenario::steady:
        return "steady";
    case DemoScenario::risingHigh:
        return "risingHigh";
    case DemoScenario::fallingLow:
        return "fallingLow";
    case DemoScenario::urgentLow:
        return "urgentLow";
    case DemoScenario::veryHigh:
        return "veryHigh";
    case DemoScenario::stale:
        return "stale";
    case DemoScenario::signalLoss:
        return "signalLoss";
    }
    return "steady";
}

std::optional<DemoScenario> demoScenarioFromRawValue(std::string_view text)
{
    return caseWithRawValue(allDemoScenarios, text);
}

namespace demo {

namespace {

// The instants of the generator are counted in seconds since 2001-01-01T00:00:00Z, so that the
// grid marks and the curve's slow waves fall where the demo has always put them.

/// The current reading's instant in reference seconds: now minus the scenario's age, cut to a
/// whole second.
double currentReferenceSeconds(DemoScenario scenario, Date now)
{
    return std::floor(referenceSeconds(now) - profile(scenario).currentAge);
}

/// The pulse x·e^(1−x), scaled; 0 before its start.
double bump(double x, double amplitude)
{
    return amplitude * x * std::exp(1 - x);
}

} // namespace

ScenarioProfile profile(DemoScenario scenario)
{
    switch (scenario) {
    case DemoScenario::steady:
        return {40, 112, 0.2, TrendArrow::stable};
    case DemoScenario::risingHigh:
        return {50, 198, 1.5, TrendArrow::rising};
    case DemoScenario::fallingLow:
        return {30, 66, -1.4, TrendArrow::falling};
    case DemoScenario::urgentLow:
        return {20, 49, -2.4, TrendArrow::fallingQuickly};
    case DemoScenario::veryHigh:
        return {45, 286, 2.3, TrendArrow::risingQuickly};
    case DemoScenario::stale:
        return {540, 118, 0.3, TrendArrow::stable};
    case DemoScenario::signalLoss:
        return {2820, 131, 1.1, TrendArrow::rising};
    }
    return {40, 112, 0.2, TrendArrow::stable};
}

const Patient& patient()
{
    static const Patient demoPatient{
        .id = "demo-patient",
        .firstName = "Aurane",
        .lastName = "Pellevoix",
        .targetRange = TargetRange::standard,
        .accountUnit = GlucoseUnit::mgdL,
        .sensor = SensorInfo{.serialNumber = "5QX0917KB3",
                             .activatedAt = std::nullopt,
                             .lifetime = 1'209'600,
                             .warmup = 3'600},
    };
    return demoPatient;
}

GlucoseFeed feed(DemoScenario scenario, Date now, const LocalCalendar& calendar)
{
    return sessionFeed(scenario, now, now, calendar);
}

GlucoseFeed sessionFeed(DemoScenario scenario, Date sessionStart, Date now, const LocalCalendar& calendar)
{
    Patient person = patient();
    if (person.sensor) {
        person.sensor->activatedAt = sessionStart - sensorAge;
    }
    const ScenarioProfile shown = profile(scenario);
    // A lost signal brings no new reading: the last one is dated from the session's start. A
    // clock set back before that start dates it from the clock, so it is never in the future.
    const Date readingNow = scenario == DemoScenario::signalLoss ? std::min(sessionStart, now) : now;
    const Date end = dateFromReferenceSeconds(currentReferenceSeconds(scenario, readingNow));
    return GlucoseFeed{
        .patient = std::move(person),
        .current = GlucoseReading{.date = end, .mgdL = shown.currentValue, .trend = shown.trend},
        .history = readings(scenario, end, feedHistorySpan, readingSpacing, calendar),
        .fetchedAt = now,
        .serverClockOffset = std::nullopt,
    };
}

std::vector<GlucoseReading> history(DemoScenario scenario, double days, Date now,
                                    const LocalCalendar& calendar)
{
    const Date end = dateFromReferenceSeconds(currentReferenceSeconds(scenario, now));
    return readings(scenario, end, days * 86'400, readingSpacing, calendar);
}

std::vector<GlucoseReading> readings(DemoScenario scenario, Date end, TimeInterval span,
                                     TimeInterval spacing, const LocalCalendar& calendar)
{
    // The count is checked as a double before it becomes an integer: a span or spacing that
    // is negative, zero or not a number gives no readings, and a huge one keeps the newest
    // readings up to the cap instead of asking for more memory than exists.
    const double wanted = std::trunc(span / spacing);
    if (!(wanted >= 1) || !(spacing > 0)) {
        return {};
    }
    const std::int64_t count =
        wanted >= static_cast<double>(maximumReadingCount) ? maximumReadingCount : static_cast<std::int64_t>(wanted);

    const ScenarioProfile shown = profile(scenario);
    const double endReference = referenceSeconds(end);
    const double base = std::floor(endReference / spacing) * spacing;

    std::vector<GlucoseReading> result;
    result.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = count - 1; i >= 0; --i) {
        const double pointReference = base - static_cast<double>(i) * spacing;
        const Date point = dateFromReferenceSeconds(pointReference);
        const double minutesBefore = (endReference - pointReference) / 60;
        const double curve = baseline(point, calendar);
        double value = curve;
        if (minutesBefore < 150) {
            // Smootherstep from the daily curve into a straight approach to the current value.
            const double s = minutesBefore / -150 + 1;
            const double weight = ((6 * s - 15) * s + 10) * (s * s * s);
            const double anchor = shown.currentValue - std::min(20.0, minutesBefore) * shown.approachRate;
            value = weight * anchor + curve * (1 - weight);
        }
        value = std::clamp(value, 40.0, 400.0);
        result.push_back(GlucoseReading{.date = point, .mgdL = std::round(value), .trend = std::nullopt});
    }
    return result;
}

double baseline(Date at, const LocalCalendar& calendar)
{
    const std::optional<CalendarComponents> local = calendar ? calendar(at) : std::nullopt;
    const double h = local ? local->hour + local->minute / 60.0 : 0.0;
    const double d = local ? static_cast<double>(local->day) : 1.0;
    const double t = referenceSeconds(at);

    double morning = 0;
    if (const double x = h - (0.2 * std::sin(d) + 7.6); x > 0) {
        morning = bump(x, 10 * std::sin(1.7 * d) + 58);
    }
    double midday = 0;
    if (const double y = h - 12.7; y > 0) {
        midday = bump(y / 1.25, 14 * std::cos(1.3 * d) + 74);
    }
    double evening = 0;
    if (const double y = h - (0.3 * std::cos(d) + 19.6); y > 0) {
        evening = bump(y / 1.45, 18 * std::sin(0.9 * d) + 86);
    }
    const double wave = 12 * std::sin(((h - 5) / 24) * 2 * std::numbers::pi) + 106;
    const double z = (h - 3.3) / 0.75;
    const double dip = -30 * std::exp(-z * z);
    const double drift = 4.5 * std::sin((t / 60) / 17);
    const double ripple = 2.5 * std::sin((t / 60) / 7.3 + d);
    return (ripple + drift) + ((((wave + morning) + midday) + evening) + dip);
}

} // namespace demo

} // namespace corla
