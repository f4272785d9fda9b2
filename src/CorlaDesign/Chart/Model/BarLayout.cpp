/*
 * Turns band shares into segment positions and maps cumulative fractions onto them. The
 * constructor drops empty bands, normalises the rest, widens small ones, takes the excess from the
 * larger ones and places them left to right. position() reads those segments, so a marker follows
 * the widened bar instead of the plain proportion.
 */
#include "CorlaDesign/Chart/Model/BarLayout.h"

#include <algorithm>
#include <cmath>

namespace corla {

BarLayout::BarLayout(const TimeInRange& t, double w, double m, double g) : width(w)
{
    struct Kept {
        RangeStatus status;
        double fraction;
    };
    std::vector<Kept> kept;
    double sum = 0;
    for (RangeStatus s : allRangeStatuses) {
        const double f = t.fraction(s);
        if (f > 0 && std::isfinite(f)) {
            kept.push_back({s, f});
            sum += f;
        }
    }
    const std::size_t n = kept.size();
    // Leaves no segments, and position() then falls back to the plain proportion of the width.
    if (n == 0 || !(sum > 0) || !std::isfinite(sum)) {
        return;
    }
    const double safeWidth = std::isfinite(w) ? std::max(w, 0.0) : 0.0;
    const double gaps = static_cast<double>(n - 1);
    // A bar narrower than its gaps shrinks the gaps: nothing may run past the width.
    const double gap = gaps > 0 ? std::min(g, safeWidth / gaps) : g;
    const double available = safeWidth - gaps * gap;

    std::vector<double> raw(n);
    std::vector<double> widened(n);
    double o = 0;
    double flexible = 0;
    for (std::size_t i = 0; i < n; ++i) {
        raw[i] = kept[i].fraction / sum * available;
        // With width 100, minimum 10, gap 2 and shares 0.02 and 0.98, 98 is available: raw widths
        // 1.96 and 96.04 become 10 and 96.04. The excess of 8.04 comes off the second, leaving 10
        // and 88.
        widened[i] = std::max(m, raw[i]);
        o += widened[i];
        if (raw[i] > m) {
            flexible += widened[i];
        }
    }
    std::vector<double> finals = widened;
    if (flexible > 0) {
        for (std::size_t i = 0; i < n; ++i) {
            if (raw[i] > m) {
                // Never below zero: when the minimums take more than the flexible segments
                // can give back, the widths are scaled to fit below.
                finals[i] = std::max(widened[i] - widened[i] / flexible * (o - available), 0.0);
            }
        }
    }
    double total = 0;
    for (double f : finals) {
        total += f;
    }
    // Reached when minimums alone overfill the bar: four segments of minimum 10 with no gap in a
    // width of 20, shares 0.1, 0.1, 0.1 and 0.7, come to 10, 10, 10 and 0, and are scaled by 2/3.
    if (total > available && total > 0) {
        const double factor = std::max(available, 0.0) / total;
        for (double& f : finals) {
            f *= factor;
        }
    }

    double x = 0;
    double start = 0;
    segments.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double share = kept[i].fraction / sum;
        segments.push_back({kept[i].status, start, share, x, finals[i], i == 0, i + 1 == n});
        x += finals[i] + gap;
        start += share;
    }
}

double BarLayout::position(double b) const
{
    if (segments.empty()) {
        return b * width;
    }
    if (b <= segments.front().start) {
        return segments.front().x;
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const bool last = i + 1 == segments.size();
        // Shares are summed in floating point, so an exact comparison could miss the boundary. In
        // the 10 and 88 layout, 0.02 falls at 11, the middle of the gap.
        if (!last && std::abs(s.start + s.share - b) <= 1e-9) {
            const Segment& next = segments[i + 1];
            return s.x + s.width + (next.x - s.x - s.width) / 2;
        }
        if (last || s.start + s.share > b) {
            double t = s.share > 0 ? (b - s.start) / s.share : 0;
            t = std::clamp(t, 0.0, 1.0);
            // Keeps a boundary inside a segment 2 away from its edges, so it stays distinct from
            // one in the gap; a segment narrower than 4 uses its middle.
            const double inset = std::min(2.0, s.width / 2);
            return s.x + inset + (s.width - 2 * inset) * t;
        }
    }
    return b * width;
}

} // namespace corla
