/*
 * Converts dates and display values to plot offsets, and x offsets back to dates, without
 * clamping: input outside a domain lands outside the plot.
 */
#include "CorlaDesign/Chart/Model/ChartProxy.h"

#include <cmath>

namespace corla {

std::optional<double> ChartProxy::positionForX(Date date) const
{
    const double span = xDomain.upper - xDomain.lower;
    // The negated comparison also rejects a NaN span.
    if (!(span > 0) || !std::isfinite(date) || !std::isfinite(span)) {
        return std::nullopt;
    }
    return (date - xDomain.lower) / span * plotFrame.width();
}

std::optional<double> ChartProxy::positionForY(double value) const
{
    const double span = yDomain.upper - yDomain.lower;
    if (!(span > 0) || !std::isfinite(value) || !std::isfinite(span)) {
        return std::nullopt;
    }
    // Measured down from the upper bound, which lies at offset 0.
    return (yDomain.upper - value) / span * plotFrame.height();
}

std::optional<Date> ChartProxy::dateAtX(double x) const
{
    const double span = xDomain.upper - xDomain.lower;
    // A span of 0 passes here: x then gives the domain's single date.
    if (!(span >= 0) || !std::isfinite(x) || !(plotFrame.width() > 0)) {
        return std::nullopt;
    }
    return xDomain.lower + x / plotFrame.width() * span;
}

} // namespace corla
