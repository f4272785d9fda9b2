#pragma once

#include <array>
#include <optional>
#include <string>

namespace CorlaEngine {

// The span of time a chart covers. Stored as its number of hours.
enum class ChartSpan { threeHours, sixHours, twelveHours, twentyFourHours };

inline constexpr std::array<ChartSpan, 4> allChartSpans{
    ChartSpan::threeHours, ChartSpan::sixHours, ChartSpan::twelveHours, ChartSpan::twentyFourHours};

// The hours the span covers; also its raw value and its identity.
constexpr long hours(ChartSpan span)
{
    switch (span) {
    case ChartSpan::threeHours: return 3;
    case ChartSpan::sixHours: return 6;
    case ChartSpan::twelveHours: return 12;
    case ChartSpan::twentyFourHours: return 24;
    }
    return 12;
}

constexpr long rawValue(ChartSpan span) { return hours(span); }
constexpr long id(ChartSpan span) { return hours(span); }

// Seconds.
constexpr double duration(ChartSpan span) { return static_cast<double>(hours(span)) * 3600.0; }

// "3 h", "24 h": not localised.
std::string shortTitle(ChartSpan span);
// "3 hours", "24 hours": not localised, "hours" for every span.
std::string title(ChartSpan span);

// Only 3, 6, 12 and 24 give a span.
constexpr std::optional<ChartSpan> chartSpanFromRawValue(long long raw)
{
    for (ChartSpan span : allChartSpans)
        if (hours(span) == raw)
            return span;
    return std::nullopt;
}

} // namespace CorlaEngine
