#pragma once

#include "CorlaCore/GlucoseStatistics.h"

#include <vector>

namespace corla {

/// The segments of the time-in-range bar: one per band with a share above 0, in band order,
/// proportional to the shares, a band too small to see widened to a minimum that the larger
/// segments give back. The segments and the gaps between them never run past the width.
struct BarLayout {
    struct Segment {
        RangeStatus status = RangeStatus::inRange;
        /// Sum of the normalised shares of the segments before this one.
        double start = 0;
        /// The band's share of all shown shares.
        double share = 0;
        double x = 0;
        double width = 0;
        bool isFirst = false;
        bool isLast = false;

        friend bool operator==(const Segment&, const Segment&) = default;
    };

    std::vector<Segment> segments;
    double width = 0;

    BarLayout() = default;
    BarLayout(const TimeInRange& timeInRange, double width, double minimumSegment, double gap);

    /// Where a cumulative fraction (a goal boundary) falls on the laid-out bar, in step with
    /// widened segments: in a segment's proportion, or in the middle of the gap after a
    /// segment that ends exactly there.
    double position(double boundary) const;
};

} // namespace corla
