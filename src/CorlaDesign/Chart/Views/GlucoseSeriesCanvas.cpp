/*
 * Paints a prepared series geometry from back to front: target lines, grid, guides, the series
 * with its sparkline fill, then the latest and selected markers. Everything goes into a separate
 * layer that is composited onto the target at the end, because the markers erase what lies under
 * them and must not cut into what the target already holds. The sparkline fill gets a further
 * layer of its own for the same reason. Line and lone dots share one vertical gradient, so their
 * colour follows from their height in the plot.
 */
#include "CorlaDesign/Chart/Views/GlucoseSeriesCanvas.h"

#include "CorlaDesign/Chart/Model/BandGradient.h"
#include "CorlaDesign/Chart/Views/ChartLayer.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corla {

double GlucoseSeriesCanvas::lineWidth(ChartStyle style)
{
    switch (style) {
    case ChartStyle::full:
        return 2.5;
    case ChartStyle::compact:
        return 2.25;
    case ChartStyle::sparkline:
        return 2.0;
    }
    // Reached only by a value that none of the cases names; it gets the full style's width.
    return 2.5;
}

double GlucoseSeriesCanvas::dotRadius(ChartStyle style)
{
    switch (style) {
    case ChartStyle::full:
        return 2.25;
    case ChartStyle::compact:
        return 2.025;
    case ChartStyle::sparkline:
        return 1.8;
    }
    return 2.25;
}

double GlucoseSeriesCanvas::markerScale(ChartStyle style) { return style == ChartStyle::sparkline ? 0.8 : 1.0; }

namespace {

// Replaces the colour's own alpha instead of multiplying it, and clamps to the 0 to 1 range that
// `setAlphaF` takes.
QColor withAlpha(QColor c, double opacity)
{
    c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

// Erases a disc from the layer. DestinationOut looks only at the source's alpha, so black just
// means fully opaque; the restore brings back the normal mode for the drawing that follows.
void knockOut(QPainter& p, QPointF centre, double radius)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

void fillCircle(QPainter& p, QPointF centre, double radius, const QBrush& brush)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

} // namespace

void GlucoseSeriesCanvas::paint(QPainter& target) const
{
    const QRectF& plot = geometry.plot;
    const auto status = [this](RangeStatus s) { return GlucosePalette::color(GlucoseColorRole::fill, s, variant); };

    target.save();
    // Ten points of margin leave room for the largest marker, the 9 point halo, around a reading
    // on the plot's edge.
    const QRectF clip = plot.adjusted(-10, -10, 10, 10);
    target.setClipRect(clip, Qt::IntersectClip);
    ChartLayer layer(target, clip);
    QPainter& p = layer.painter();

    // The sparkline's target lines, fading in and out at both ends.
    if (style == ChartStyle::sparkline && plot.width() > 0) {
        const double lw = grid.lineWidth(1);
        // The 12 point fade as a fraction of the width: 0.1 on a 120 point plot. Below 24 points
        // the cap of 0.5 keeps the gradient stops in ascending order.
        const double fade = std::min(12 / plot.width(), 0.5);
        for (const auto& [y, band] : {std::pair{geometry.thresholdY.low, RangeStatus::low},
                                      std::pair{geometry.thresholdY.high, RangeStatus::high}}) {
            const QColor c = withAlpha(status(band), 0.6);
            QLinearGradient g(QPointF(plot.left(), 0), QPointF(plot.right(), 0));
            g.setStops({{0, withAlpha(c, 0)}, {fade, c}, {1 - fade, c}, {1, withAlpha(c, 0)}});
            const double sy = grid.snapY(y, lw);
            p.setPen(QPen(QBrush(g), lw, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(plot.left(), sy), QPointF(plot.right(), sy));
        }
    }

    // Gridlines: one device pixel at scales 1 and 2.
    if (!geometry.gridX.empty() || !geometry.gridY.empty()) {
        const double scale = grid.scale > 0 ? grid.scale : 1;
        // Half a point rounded to whole device pixels, but at least one, then turned back into
        // points. At scale 3, 1.5 rounds to 2 pixels, which is 2/3 point.
        const double lw = std::max(std::round(0.5 * scale), 1.0) / scale;
        QPainterPath path;
        for (double x : geometry.gridX) {
            const double sx = grid.snapX(x, lw);
            path.moveTo(sx, grid.snapY(plot.top(), 0));
            path.lineTo(sx, grid.snapY(plot.bottom(), 0));
        }
        for (double y : geometry.gridY) {
            const double sy = grid.snapY(y, lw);
            path.moveTo(grid.snapX(plot.left(), 0), sy);
            path.lineTo(grid.snapX(plot.right(), 0), sy);
        }
        p.setPen(QPen(gridColor, lw, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }

    // Guide lines at the target and consensus thresholds.
    {
        using Kind = GlucoseChartModel::Guide::Kind;
        const double lw = grid.lineWidth(1);
        const double x0 = grid.snapX(plot.left(), 0);
        const double x1 = grid.snapX(plot.right(), 0);
        for (const auto& placed : geometry.guides) {
            RangeStatus band = RangeStatus::low;
            bool dashed = false;
            switch (placed.guide.kind) {
            case Kind::targetLow:
                band = RangeStatus::low;
                break;
            case Kind::targetHigh:
                band = RangeStatus::high;
                break;
            case Kind::veryLow:
                band = RangeStatus::urgentLow;
                dashed = true;
                break;
            case Kind::veryHigh:
                band = RangeStatus::veryHigh;
                dashed = true;
                break;
            }
            QPen pen(status(band), lw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            // The two target guides stay solid. With a line width of 0.5 the pattern becomes 4 and
            // 6 pen widths, which is 2 and 3 points.
            if (dashed) {
                // 2 points on, 3 off (a dash pattern counts in pen widths).
                pen.setDashPattern({2 / lw, 3 / lw});
            }
            const double y = grid.snapY(placed.y, lw);
            p.setPen(pen);
            p.drawLine(QPointF(x0, y), QPointF(x1, y));
        }
    }

    // The band-coloured line, bottom to top.
    QLinearGradient shading(QPointF(plot.left(), plot.bottom()), QPointF(plot.left(), plot.top()));
    {
        QGradientStops stops;
        // The gradient starts at the plot's bottom, so location 0 is the bottom edge and 1 the
        // top. It is fixed to plot coordinates, not to each segment, so equal heights get equal
        // colours across gaps.
        for (const auto& s : BandGradient::stops(plot, geometry.thresholdY)) {
            stops.push_back({s.location, status(s.status)});
        }
        shading.setStops(stops);
    }
    {
        p.save();
        // Cuts the line exactly at the plot's sides but leaves 10 points above and below, so a
        // stroke along the top or bottom edge keeps its full width.
        p.setClipRect(QRectF(plot.left(), plot.top() - 10, plot.width(), plot.height() + 20), Qt::IntersectClip);
        const double width = lineWidth(style);
        QPen pen(QBrush(shading), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        for (const auto& positions : geometry.segments) {
            // An empty segment must be skipped before `front` and `back` are called on it.
            if (positions.empty()) {
                continue;
            }
            // One position has no length to stroke, so it is drawn as a dot in the line's colours.
            if (positions.size() == 1) {
                fillCircle(p, positions.front(), dotRadius(style), QBrush(shading));
                continue;
            }
            // A fifth of a device pixel: the stroke looks the same, at a fraction of the cost.
            const double scale = grid.scale > 0 ? grid.scale : 1;
            // At scale 2 the tolerance is 0.1 points. Only the path is simplified; the fill's
            // extent below is taken from all positions.
            const QPainterPath path = seriesPath(simplifiedPositions(positions, 0.2 / scale));
            if (style == ChartStyle::sparkline) {
                const QPointF first = positions.front();
                const QPointF last = positions.back();
                const double w = last.x() - first.x();
                double top = first.y();
                for (const QPointF& q : positions) {
                    top = std::min(top, q.y());
                }
                // Since y grows downwards, the smaller value is the higher edge: with the plot's
                // bottom at 200 and the low threshold at 150, the fill ends at 150. A segment
                // lying wholly at or below that edge gets no fill.
                const double bottom = std::min(plot.bottom(), geometry.thresholdY.low);
                if (w > 1 && top < bottom) {
                    // The mask and the channel below erase pixels. On the main layer they would
                    // also remove the grid, the target lines and earlier segments.
                    auto fill = layer.sibling();
                    QPainter& f = fill->painter();
                    QPainterPath under = path;
                    under.lineTo(last.x(), plot.bottom());
                    under.lineTo(first.x(), plot.bottom());
                    under.closeSubpath();
                    // The outline reaches down to the plot's bottom; the rectangle clip that
                    // follows cuts it off at `bottom`.
                    f.setClipPath(under);
                    f.setClipRect(QRectF(first.x(), plot.top() - 10, w, bottom - plot.top() + 10), Qt::IntersectClip);
                    const QColor c = status(RangeStatus::inRange);
                    QLinearGradient vertical(QPointF(first.x(), top), QPointF(first.x(), bottom));
                    vertical.setStops({{0, withAlpha(c, isDark(variant) ? 0.26 : 0.20)}, {1, withAlpha(c, 0)}});
                    f.fillRect(QRectF(first.x(), top, w, bottom - top), vertical);
                    // Fade the fill in and out over 12 points at both ends.
                    const double g = std::min(12 / w, 0.5);
                    QLinearGradient mask(QPointF(first.x(), 0), QPointF(last.x(), 0));
                    mask.setStops({{0, QColor(0, 0, 0, 0)}, {g, Qt::black}, {1 - g, Qt::black}, {1, QColor(0, 0, 0, 0)}});
                    // DestinationIn keeps the fill only as far as the mask is opaque, so the black
                    // stops leave it unchanged and the clear ends remove it.
                    f.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                    f.fillRect(QRectF(first.x(), plot.top() - 10, w, plot.height() + 20), mask);
                    f.setClipping(false);
                    // A channel around the line, so the fill stops short of it.
                    f.setCompositionMode(QPainter::CompositionMode_DestinationOut);
                    // Erases 2.5 points on each side of the line's centre. The sparkline's 2 point
                    // line covers 1 of them, which leaves a gap of 1.5.
                    f.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                    f.setBrush(Qt::NoBrush);
                    f.drawPath(path);
                    layer.drawLayer(*fill);
                }
            }
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        // Drops the clip at the plot's sides, so that the markers can reach past them.
        p.restore();
    }

    // The latest reading, unless it is the selected one.
    if (geometry.latest && !(selection && selection->point.date == geometry.latest->point.date)) {
        const double e = markerScale(style);
        const QPointF c = geometry.latest->position;
        const QColor colour = status(geometry.latest->point.status);
        // Fresh: a dot of radius 4 inside a halo from 5.5 to 9, with 1.5 points cleared between
        // them. At the sparkline's 0.8 these become 3.2, 4.4 and 7.2.
        if (geometry.latestIsFresh) {
            knockOut(p, c, 5.5 * e);
            QPainterPath ring;
            // With a winding fill the inner circle would be painted too, and the halo would cover
            // the cleared gap.
            ring.setFillRule(Qt::OddEvenFill);
            ring.addEllipse(c, 9 * e, 9 * e);
            ring.addEllipse(c, 5.5 * e, 5.5 * e);
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(colour, isDark(variant) ? 0.32 : 0.24));
            p.drawPath(ring);
            p.restore();
            fillCircle(p, c, 4 * e, colour);
        } else {
            // Otherwise a hollow ring: radius 3.5 with a 2 point pen covers 2.5 to 4.5, and
            // clearing to 5 leaves half a point free around it.
            knockOut(p, c, 5 * e);
            p.save();
            p.setPen(QPen(colour, 2 * e));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 3.5 * e, 3.5 * e);
            p.restore();
        }
    }
    // Drawn last, so it lies over the line and any nearby latest marker. Its size is the same in
    // every style: a dot of radius 5 in a cleared disc of 7.5.
    if (selection) {
        knockOut(p, selection->position, 7.5);
        fillCircle(p, selection->position, 5, status(selection->point.status));
    }

    // Must come before the restore, while the target's clip is still set.
    layer.composite();
    target.restore();
}

} // namespace corla
