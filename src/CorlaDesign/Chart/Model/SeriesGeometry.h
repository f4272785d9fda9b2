#pragma once

#include "CorlaDesign/Chart/Model/ChartProxy.h"
#include "CorlaDesign/Chart/Model/GlucoseChartModel.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <map>
#include <optional>
#include <vector>

namespace corla {

/// How overlay coordinates map to device pixels: the overlay's top-left corner in window
/// coordinates (points) and the display scale (pixels per point). Every hairline of the
/// chart is snapped with it.
struct PixelGrid {
    QPointF origin;
    double scale = 1;

    /// A width in points made a whole number of device pixels, at least one.
    double lineWidth(double width) const;
    /// A coordinate across which a line of `lineWidth` runs, aligned to the pixels: odd
    /// pixel widths on a pixel centre, even ones (and line ends, width 0) on a boundary.
    double snapX(double x, double lineWidth) const;
    double snapY(double y, double lineWidth) const;

    friend bool operator==(const PixelGrid&, const PixelGrid&) = default;
};

/// A chart's positions for one render, in overlay coordinates: the smoothed line of each
/// run of readings, the readings' own positions, the thresholds, guides and gridlines.
struct SeriesGeometry {
    struct Latest {
        GlucoseChartModel::Point point;
        QPointF position;
    };
    struct Thresholds {
        double veryLow = 0;
        double low = 0;
        double high = 0;
        double veryHigh = 0;
    };
    struct PlacedGuide {
        GlucoseChartModel::Guide guide;
        double y = 0;
    };

    QRectF plot;
    /// Positions of the drawn line samples, one list per model segment (may be empty).
    std::vector<std::vector<QPointF>> segments;
    std::optional<Latest> latest;
    bool latestIsFresh = false;
    Thresholds thresholdY;
    std::vector<PlacedGuide> guides;
    std::vector<double> gridX;
    std::vector<double> gridY;
    std::optional<double> topReferenceY;
    /// Reading date → position of the reading's own value.
    std::map<Date, QPointF> positions;
    /// Reading date → where the drawn, smoothed line passes at that reading.
    std::map<Date, QPointF> drawn;

    /// Keep a value that stands out from both neighbours by at least this, mg/dL.
    static constexpr double keepThresholdMgdL = 2;
    /// Height of the arch that rounds a flat peak or trough, mg/dL.
    static constexpr double archHeightMgdL = 0.5;

    SeriesGeometry() = default;
    SeriesGeometry(const GlucoseChartModel& model, const ChartProxy& proxy, const QRectF& plot);

    /// Smoothing passes for a plot width and window: more where five minutes take few points.
    static int smoothingPasses(double plotWidth, TimeInterval window);
    /// The values of one segment after `passes` passes; `keep` is the threshold in the unit.
    static std::vector<double> smooth(std::vector<double> values, double keep, int passes);
    /// The line samples of one smoothed segment, flat peaks and troughs arched by `arch`.
    static std::vector<GlucoseChartModel::LineSample> lineSamples(const std::vector<double>& smoothed, double arch);
};

/// One cubic Bézier piece of a series curve.
struct CubicPiece {
    QPointF control1;
    QPointF control2;
    QPointF end;
};

/// The monotone cubic pieces through three or more positions (none for fewer): the curve
/// passes through every position and never overshoots between two equal neighbours.
std::vector<CubicPiece> monotoneCubicPieces(const std::vector<QPointF>& positions);

/// The curve through a run of positions: empty for none, a lone move for one, a straight
/// line for two, a monotone cubic curve for more.
QPainterPath seriesPath(const std::vector<QPointF>& positions);

/// The positions a drawn line needs at a tolerance (points): the first and the last, and
/// every position that leaves the line between its kept neighbours by more than the
/// tolerance (Douglas–Peucker), so peaks and troughs stay. A day of minute readings puts
/// several positions on one device pixel; stroking all of them costs much and shows nothing.
std::vector<QPointF> simplifiedPositions(const std::vector<QPointF>& positions, double tolerance);

} // namespace corla
