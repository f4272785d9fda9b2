#pragma once

#include "CorlaCore/Date.h"
#include "CorlaDesign/Chart/Model/GlucoseChartModel.h"

#include <QRectF>

#include <optional>

namespace corla {

/// The chart's two linear scales over one plot rectangle: dates run left to right over the
/// x domain, display values bottom to top over the y domain. Positions are relative to the
/// plot's top-left corner. A scale whose domain has no extent, or a coordinate that is not a
/// number, gives no position.
struct ChartProxy {
    GlucoseChartModel::DateDomain xDomain;
    GlucoseChartModel::ValueDomain yDomain;
    /// The plot rectangle in the overlay's coordinates.
    QRectF plotFrame;

    static ChartProxy forModel(const GlucoseChartModel& model, const QRectF& plotFrame)
    {
        return {model.xDomain, model.yDomain, plotFrame};
    }

    std::optional<double> positionForX(Date date) const;
    std::optional<double> positionForY(double value) const;
    /// The date at an x offset from the plot's left edge.
    std::optional<Date> dateAtX(double x) const;
};

} // namespace corla
