#pragma once

#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/Chart/Model/SeriesGeometry.h"

#include <QRectF>

#include <vector>

namespace corla {

/// The colour stops of the glucose line: along the plot's height, bottom (0) to top (1),
/// each band's colour from its lower threshold to its upper one, blended over 0.6 points on
/// either side of a threshold.
namespace BandGradient {

struct Stop {
    double location = 0;
    RangeStatus status = RangeStatus::inRange;

    friend bool operator==(const Stop&, const Stop&) = default;
};

inline constexpr double feather = 0.6;

/// Ten stops, two per band, in ascending order for every target range: a target low at or
/// below 54 mg/dL leaves the low band empty (values there are urgent low), a target high at
/// or above 250 mg/dL leaves the high band empty.
std::vector<Stop> stops(const QRectF& plot, const SeriesGeometry::Thresholds& thresholdY);

} // namespace BandGradient
} // namespace corla
