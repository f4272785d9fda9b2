#include "CorlaDesign/Chart/Model/BandGradient.h"

#include <algorithm>
#include <array>

namespace corla::BandGradient {

std::vector<Stop> stops(const QRectF& plot, const SeriesGeometry::Thresholds& t)
{
    const double height = plot.height();
    const auto loc = [&](double y) { return height > 0 ? std::clamp((plot.bottom() - y) / height, 0.0, 1.0) : 0.0; };
    const double f = height > 0 ? feather / height : 0;
    // The band edges, kept in order: a value below 54 is urgent low whatever the target's
    // low bound, and one above 250 very high whatever its high bound, so a bound beyond
    // those thresholds empties its band rather than turning the bands around.
    const double veryLow = loc(t.veryLow);
    const double low = std::max(loc(t.low), veryLow);
    const double veryHigh = std::max(loc(t.veryHigh), low);
    const double high = std::clamp(loc(t.high), low, veryHigh);
    const std::array<double, 6> edges{0, veryLow, low, high, veryHigh, 1};

    std::vector<Stop> result;
    result.reserve(10);
    for (std::size_t i = 0; i < allRangeStatuses.size(); ++i) {
        const double start = edges[i];
        const double end = edges[i + 1];
        const double first = i == 0 ? 0 : std::min(start + f, end);
        const double second = i + 1 == allRangeStatuses.size() ? 1 : std::max(end - f, first);
        result.push_back({first, allRangeStatuses[i]});
        result.push_back({second, allRangeStatuses[i]});
    }
    return result;
}

} // namespace corla::BandGradient
