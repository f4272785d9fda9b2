/*
 * Turns a chart model into the coordinates a renderer draws, and those coordinates into curves.
 * The SeriesGeometry constructor smooths the values of each segment, rounds flat peaks and
 * troughs, and only then asks the proxy for positions, so smoothing works on glucose values and
 * not on pixels. The proxy's results are relative to the plot, so the plot's left or top edge is
 * added to them. The free functions work on finished positions: simplifiedPositions thins them,
 * and seriesPath builds a path from the pieces of monotoneCubicPieces. PixelGrid stands apart and
 * aligns hairlines to device pixels.
 */
#include "CorlaDesign/Chart/Model/SeriesGeometry.h"

#include <algorithm>
#include <cmath>

namespace corla {

// std::round rounds halves away from zero, as every rounding here does.

double PixelGrid::lineWidth(double width) const
{
    // Written as a negation so that a NaN scale is caught along with zero and negative ones.
    if (!(scale > 0)) {
        return width;
    }
    // The minimum of one pixel keeps thin lines visible: 0.2 points at scale 2 is 0.4 pixels,
    // which rounds to 0, is raised to 1 and comes back as 0.5 points.
    return std::max(std::round(width * scale), 1.0) / scale;
}

namespace {

// Rounds in window pixels, which is why the origin is added before and taken off after. With c
// 10.3, width 0.5, origin 0 and scale 2, the line is one pixel wide, so o is 0.5 and 20.6 becomes
// 20.5, giving 10.25. The width is not raised to one pixel here, so a width that rounds to 0
// pixels lands on a boundary.
double snap(double c, double lineWidth, double origin, double scale)
{
    if (!(scale > 0)) {
        return c;
    }
    const double pixels = std::round(lineWidth * scale);
    const double o = std::fmod(pixels, 2.0) == 1.0 ? 0.5 : 0.0;
    return (std::round((c + origin) * scale - o) + o) / scale - origin;
}

} // namespace

double PixelGrid::snapX(double x, double w) const { return snap(x, w, origin.x(), scale); }
double PixelGrid::snapY(double y, double w) const { return snap(y, w, origin.y(), scale); }

int SeriesGeometry::smoothingPasses(double plotWidth, TimeInterval window)
{
    double w = plotWidth;
    // Dividing by the number of five-minute steps leaves the points one step takes. A 300-point
    // plot of six hours has 72 steps of about 4.2 points and gets 2 passes. A window shorter than
    // one step keeps the full width.
    const double k = window / 300;
    if (k >= 1) {
        w /= k;
    }
    if (w < 3.5) {
        return 3;
    }
    if (w < 4.5) {
        return 2;
    }
    return 1;
}

std::vector<double> SeriesGeometry::smooth(std::vector<double> z, double keep, int passes)
{
    const std::size_t n = z.size();
    if (n < 3) {
        return z;
    }
    // Each pass reads only `z` and writes only `out`, so a value smoothed earlier in the pass
    // never feeds its neighbour. The swap then makes the result the next pass's input.
    std::vector<double> out(n);
    for (int pass = 0; pass < passes; ++pass) {
        // The end values have a neighbour on one side only and stay as they are in every pass.
        out.front() = z.front();
        out.back() = z.back();
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const double prev = z[i - 1];
            const double next = z[i + 1];
            const double v = z[i];
            // Judged anew in each pass on the current values. With keep 2, the middle of 100, 103,
            // 100 stays at 103, while that of 100, 101, 100 becomes 100.5.
            if (v - std::max(prev, next) >= keep || std::min(prev, next) - v >= keep) {
                out[i] = v; // a sharp peak or dip survives
            } else if (i == 1 || i == n - 2) {
                out[i] = (2 * v + prev + next) / 4;
            } else {
                // Five-point Savitzky–Golay weights for a quadratic fit. They add up to 35, so a
                // constant run is unchanged, and the negative outer weights flatten broad peaks
                // less than a plain average would.
                out[i] = (17 * v + 12 * (prev + next) - 3 * (z[i - 2] + z[i + 2])) / 35;
            }
        }
        std::swap(z, out);
    }
    return z;
}

std::vector<GlucoseChartModel::LineSample> SeriesGeometry::lineSamples(const std::vector<double>& s, double h)
{
    std::vector<GlucoseChartModel::LineSample> samples;
    const std::size_t n = s.size();
    samples.reserve(n + n / 2);
    std::size_t a = 0;
    while (a < n) {
        std::size_t i = a;
        // Compared with the first value of the run, not the previous one, so a slow drift cannot
        // stretch a run without limit.
        while (i + 1 < n && std::abs(s[i + 1] - s[a]) <= 0.02 * h) {
            ++i;
        }
        int c = 0;
        // Only a run of at least two values with a neighbour on both sides can be a flat peak or
        // trough. Runs touching an end, and steps on a slope, keep c at 0 and are copied
        // unchanged.
        if (a > 0 && i < n - 1 && i > a) {
            if (s[a] > s[a - 1] && s[a] > s[i + 1]) {
                c = 1;
            } else if (s[a] < s[a - 1] && s[a] < s[i + 1]) {
                c = -1;
            }
        }
        if (c != 0) {
            const double m = (static_cast<double>(a) + static_cast<double>(i)) / 2;
            const double half = (static_cast<double>(i) - static_cast<double>(a)) / 2;
            for (std::size_t j = a; j <= i; ++j) {
                // g goes from -1 to 1 across the run, so the arch adds nothing at its ends and the
                // full h in the middle.
                const double g = (static_cast<double>(j) - m) / half;
                samples.push_back({static_cast<double>(j), s[a] + c * h * (1 - g * g)});
                // A run with an even count has no sample at its middle. For indices 4 and 5 both
                // samples sit at the arch's ends, so without the extra one at 4.5 the arch would
                // not show.
                if (m == static_cast<double>(j) + 0.5) {
                    samples.push_back({m, s[a] + c * h});
                }
            }
        } else {
            for (std::size_t j = a; j <= i; ++j) {
                samples.push_back({static_cast<double>(j), s[j]});
            }
        }
        a = i + 1;
    }
    return samples;
}

SeriesGeometry::SeriesGeometry(const GlucoseChartModel& model, const ChartProxy& proxy, const QRectF& plotRect)
    : plot(plotRect)
{
    const double keep = valueFromMgdL(model.unit, keepThresholdMgdL);
    const double arch = valueFromMgdL(model.unit, archHeightMgdL);
    const int passes = smoothingPasses(plot.width(), model.window);
    const double x0 = plot.left();
    const double y0 = plot.top();

    segments.reserve(model.segments.size());
    std::vector<double> values;
    for (const auto& segment : model.segments) {
        for (const auto& p : segment) {
            const auto x = proxy.positionForX(p.date);
            const auto y = proxy.positionForY(p.value);
            // Readings the proxy cannot place get no entry, so lookups by date must expect a miss.
            // For a repeated date the first entry stays.
            if (x && y) {
                positions.emplace_hint(positions.end(), p.date, QPointF(x0 + *x, y0 + *y));
            }
        }
        values.clear();
        values.reserve(segment.size());
        for (const auto& p : segment) {
            values.push_back(p.value);
        }
        const auto samples = lineSamples(smooth(values, keep, passes), arch);
        const std::size_t n = segment.size();
        std::vector<QPointF> line;
        line.reserve(samples.size());
        for (const auto& sample : samples) {
            // The arch's middle sample may have a fractional index, so its date is interpolated:
            // index 4.5 lies halfway between the dates of readings 4 and 5. The minimum keeps J
            // inside the segment at the last reading.
            const double H = std::floor(sample.index);
            const double f = sample.index - H;
            const auto h = static_cast<std::size_t>(H);
            const std::size_t J = std::min(h + 1, n - 1);
            const Date date = segment[h].date + (segment[J].date - segment[h].date) * f;
            const auto x = proxy.positionForX(date);
            const auto y = proxy.positionForY(sample.value);
            if (!x || !y) {
                continue;
            }
            const QPointF position(x0 + *x, y0 + *y);
            line.push_back(position);
            // Only whole indices belong to a reading; an added arch middle is part of the line but
            // has no entry in `drawn`.
            if (f == 0) {
                drawn.emplace_hint(drawn.end(), segment[h].date, position);
            }
        }
        // Added even when empty, so that indices here match those of model.segments.
        segments.push_back(std::move(line));
    }

    if (const auto latestPoint = model.latestPoint()) {
        const auto it = positions.find(latestPoint->date);
        if (it != positions.end()) {
            latest = Latest{*latestPoint, it->second};
        }
    }
    latestIsFresh = model.latestIsFresh();

    // A value without a position falls back to the plot's top edge.
    const auto yOf = [&](double value) { return y0 + proxy.positionForY(value).value_or(0); };
    thresholdY.veryLow = yOf(model.displayValue(TargetRange::urgentLowThreshold));
    thresholdY.low = yOf(model.displayValue(model.targetRange.low));
    thresholdY.high = yOf(model.displayValue(model.targetRange.high));
    thresholdY.veryHigh = yOf(model.displayValue(TargetRange::veryHighThreshold));

    if (model.style != ChartStyle::sparkline) {
        for (const auto& g : model.guides) {
            guides.push_back({g, yOf(model.displayValue(g.mgdL))});
        }
    }
    for (Date tick : model.hourTicks) {
        if (const auto x = proxy.positionForX(tick)) {
            gridX.push_back(x0 + *x);
        }
    }
    if (model.topReference) {
        // topReference goes to the proxy without displayValue, unlike the thresholds, because it
        // is already in the shown unit.
        if (const auto y = proxy.positionForY(*model.topReference)) {
            topReferenceY = y0 + *y;
            gridY.push_back(*topReferenceY);
        }
    }
}

std::vector<CubicPiece> monotoneCubicPieces(const std::vector<QPointF>& p)
{
    const std::size_t n = p.size();
    std::vector<CubicPiece> pieces;
    if (n < 3) {
        return pieces;
    }
    std::vector<double> dx(n - 1);
    std::vector<double> m(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        dx[k] = p[k + 1].x() - p[k].x();
        // Points that share an x, or step backwards, get slope 0 instead of a division by zero.
        m[k] = dx[k] > 0 ? (p[k + 1].y() - p[k].y()) / dx[k] : 0;
    }
    std::vector<double> t(n);
    t[0] = m[0];
    t[n - 1] = m[n - 2];
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const double sum = dx[k - 1] + dx[k];
        // Where the slope changes sign or is zero the tangent is 0, so the curve turns exactly at
        // the point. Otherwise the two slopes are averaged, the one of the shorter interval
        // weighing more.
        t[k] = m[k - 1] * m[k] > 0 && sum > 0 ? (m[k - 1] * dx[k] + m[k] * dx[k - 1]) / sum : 0;
    }
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (m[k] == 0) {
            t[k] = 0;
            t[k + 1] = 0;
            continue;
        }
        const double alpha = t[k] / m[k];
        const double beta = t[k + 1] / m[k];
        const double r = alpha * alpha + beta * beta;
        // Fritsch–Carlson limit: tangents within a circle of radius 3, relative to the slope, keep
        // the piece monotone. With slope 1 and tangents 4 and 3, r is 25 and tau 0.6, giving 2.4
        // and 1.8. Scaling only shrinks t[k], so the piece before it stays within its limit.
        if (r > 9) {
            const double tau = 3 / std::sqrt(r);
            t[k] = tau * alpha * m[k];
            t[k + 1] = tau * beta * m[k];
        }
    }
    pieces.reserve(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // A cubic Bézier has its control points a third of the interval from each end, along the
        // tangents there.
        const double third = dx[k] / 3;
        pieces.push_back({QPointF(p[k].x() + third, p[k].y() + t[k] * third),
                          QPointF(p[k + 1].x() - third, p[k + 1].y() - t[k + 1] * third), p[k + 1]});
    }
    return pieces;
}

std::vector<QPointF> simplifiedPositions(const std::vector<QPointF>& positions, double tolerance)
{
    const std::size_t n = positions.size();
    if (n < 3 || !(tolerance > 0)) {
        return positions;
    }
    std::vector<char> keep(n, 0);
    keep.front() = 1;
    keep.back() = 1;
    // An explicit stack: a long flat run must not recurse deeply.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, n - 1}};
    // Distances are compared squared, which saves a square root for each position.
    const double limit = tolerance * tolerance;
    while (!stack.empty()) {
        const auto [first, last] = stack.back();
        stack.pop_back();
        if (last <= first + 1) {
            continue;
        }
        const QPointF a = positions[first];
        const QPointF d = positions[last] - a;
        const double length = d.x() * d.x() + d.y() * d.y();
        double farthest = -1;
        std::size_t index = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const QPointF v = positions[i] - a;
            double squared = 0;
            // The cross product squared over the squared length is the squared distance from the
            // line through both ends. When the ends coincide there is no line, so the distance to
            // that point is used.
            if (length > 0) {
                const double cross = v.x() * d.y() - v.y() * d.x();
                squared = cross * cross / length;
            } else {
                squared = v.x() * v.x() + v.y() * v.y();
            }
            if (squared > farthest) {
                farthest = squared;
                index = i;
            }
        }
        // A position exactly at the tolerance is dropped. Keeping the farthest one splits the
        // span, and both halves are then tested against their own, closer lines.
        if (farthest > limit) {
            keep[index] = 1;
            stack.push_back({first, index});
            stack.push_back({index, last});
        }
    }
    std::vector<QPointF> result;
    result.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (keep[i]) {
            result.push_back(positions[i]);
        }
    }
    return result;
}

QPainterPath seriesPath(const std::vector<QPointF>& positions)
{
    QPainterPath path;
    if (positions.empty()) {
        return path;
    }
    path.moveTo(positions.front());
    // monotoneCubicPieces returns nothing for two positions, so the straight line is drawn here.
    if (positions.size() == 2) {
        path.lineTo(positions[1]);
        return path;
    }
    for (const CubicPiece& piece : monotoneCubicPieces(positions)) {
        path.cubicTo(piece.control1, piece.control2, piece.end);
    }
    return path;
}

} // namespace corla
