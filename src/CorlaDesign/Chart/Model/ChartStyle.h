#pragma once

#include <array>

namespace corla {

/// How much of the chart is drawn: the dashboard's full chart, the popover's compact one,
/// or a sparkline without axes.
enum class ChartStyle { full, compact, sparkline };

inline constexpr std::array<ChartStyle, 3> allChartStyles{ChartStyle::full, ChartStyle::compact,
                                                          ChartStyle::sparkline};

/// Whether the chart keeps a lane above its plot for its title and the callout of the
/// selected reading.
enum class ChartCalloutPlacement { lane, hidden };

/// The height of the lane above the plot, points: 52 (full) or 30 (compact) with a lane,
/// otherwise 0.
constexpr double chartLaneHeight(ChartStyle style, ChartCalloutPlacement callout)
{
    if (callout == ChartCalloutPlacement::hidden) {
        return 0;
    }
    switch (style) {
    case ChartStyle::full:
        return 52;
    case ChartStyle::compact:
        return 30;
    case ChartStyle::sparkline:
        return 0;
    }
    return 0;
}

} // namespace corla
