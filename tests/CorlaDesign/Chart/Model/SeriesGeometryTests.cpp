#include "CorlaDesign/Chart/Model/BandGradient.h"
#include "CorlaDesign/Chart/Model/SeriesGeometry.h"

#include "../ChartTestSupport.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace corla;
using namespace corla::ChartTest;
using Sample = GlucoseChartModel::LineSample;

namespace {
constexpr Date geometryNow = 1'768'816'800;
}

TEST(SeriesGeometry, SmoothingPassesFollowTheWidthOfFiveMinutes)
{
    EXPECT_EQ(SeriesGeometry::smoothingPasses(300, 3 * 3600), 1);  // 300 / 36 = 8.3 points
    EXPECT_EQ(SeriesGeometry::smoothingPasses(300, 24 * 3600), 3); // 300 / 288 ≈ 1
    EXPECT_EQ(SeriesGeometry::smoothingPasses(4 * 36, 3 * 3600), 2);
    EXPECT_EQ(SeriesGeometry::smoothingPasses(4.5 * 36, 3 * 3600), 1);
    EXPECT_EQ(SeriesGeometry::smoothingPasses(3, 120), 3); // under five minutes: the plain width
}

TEST(SeriesGeometry, SmoothingKeepsSharpPointsAndArchesFlatPeaks)
{
    // A point 10 above both neighbours survives.
    EXPECT_EQ(SeriesGeometry::smooth({110, 120, 110}, 2, 1), (std::vector<double>{110, 120, 110}));
    // A point 1 above them is pulled in.
    EXPECT_EQ(SeriesGeometry::smooth({110, 111, 110}, 2, 1), (std::vector<double>{110, 110.5, 110}));
    // Two values are never changed.
    EXPECT_EQ(SeriesGeometry::smooth({100, 200}, 2, 3), (std::vector<double>{100, 200}));
    // The inner formula: (17·z + 12·(prev + next) − 3·(prev2 + next2)) ÷ 35.
    const auto five = SeriesGeometry::smooth({100, 101, 102, 101, 100}, 2, 1);
    EXPECT_DOUBLE_EQ(five[2], (17 * 102 + 12 * (101 + 101) - 3 * (100 + 100)) / 35.0);

    const auto smoothed = SeriesGeometry::smooth({100, 120, 120, 100}, 2, 1);
    EXPECT_EQ(smoothed, (std::vector<double>{100, 115, 115, 100}));
    EXPECT_EQ(SeriesGeometry::lineSamples(smoothed, 0.5),
              (std::vector<Sample>{{0, 100}, {1, 115}, {1.5, 115.5}, {2, 115}, {3, 100}}));
    // A trough of three equal values dips in the middle.
    EXPECT_EQ(SeriesGeometry::lineSamples({110, 100, 100, 100, 110}, 0.5),
              (std::vector<Sample>{{0, 110}, {1, 100}, {2, 99.5}, {3, 100}, {4, 110}}));
    // A flat run touching an end is never arched.
    EXPECT_EQ(SeriesGeometry::lineSamples({100, 100, 110}, 0.5), (std::vector<Sample>{{0, 100}, {1, 100}, {2, 110}}));
    // A flat run on a slope is no peak.
    EXPECT_EQ(SeriesGeometry::lineSamples({90, 100, 100, 110}, 0.5),
              (std::vector<Sample>{{0, 90}, {1, 100}, {2, 100}, {3, 110}}));
}

TEST(SeriesGeometry, PixelSnapping)
{
    const PixelGrid two{QPointF(0, 0), 2};
    EXPECT_DOUBLE_EQ(two.lineWidth(1), 1);
    EXPECT_DOUBLE_EQ(two.lineWidth(0.5), 0.5);
    EXPECT_DOUBLE_EQ(two.lineWidth(0.1), 0.5); // at least one pixel
    // Two pixels wide: on a pixel boundary; one pixel wide: on a pixel centre.
    EXPECT_DOUBLE_EQ(two.snapY(10.3, 1), 10.5);
    EXPECT_DOUBLE_EQ(two.snapY(10.3, 0.5), 10.25);
    EXPECT_DOUBLE_EQ(two.snapX(10.1, 0), 10.0);
    // The origin is the overlay's place in the window: lines land on the window's pixels.
    const PixelGrid shifted{QPointF(0.25, 0.3), 2};
    EXPECT_DOUBLE_EQ(shifted.snapX(10.3, 1) + 0.25, 10.5);
    const PixelGrid three{QPointF(0, 0), 3};
    EXPECT_DOUBLE_EQ(three.lineWidth(1), 1);
    EXPECT_DOUBLE_EQ(std::fmod(three.snapY(5.1, 1) * 3, 1.0), 0.5); // three pixels: a centre
    const PixelGrid none{QPointF(3, 3), 0};
    EXPECT_DOUBLE_EQ(none.snapX(10.37, 1), 10.37);
    EXPECT_DOUBLE_EQ(none.snapY(10.37, 1), 10.37);
}

TEST(SeriesGeometry, SeriesPathShapes)
{
    EXPECT_TRUE(seriesPath({}).isEmpty());
    const QPainterPath one = seriesPath({QPointF(1, 2)});
    EXPECT_EQ(one.elementCount(), 1);
    const QPainterPath two = seriesPath({QPointF(0, 0), QPointF(10, 5)});
    ASSERT_EQ(two.elementCount(), 2);
    EXPECT_TRUE(two.elementAt(1).isLineTo());

    // Through every position, monotone: the curve between two equal values stays flat.
    const std::vector<QPointF> points{{0, 10}, {10, 20}, {20, 20}, {30, 0}};
    const auto pieces = monotoneCubicPieces(points);
    ASSERT_EQ(pieces.size(), 3U);
    EXPECT_EQ(pieces[2].end, QPointF(30, 0));
    EXPECT_DOUBLE_EQ(pieces[1].control1.y(), 20);
    EXPECT_DOUBLE_EQ(pieces[1].control2.y(), 20);
    // No overshoot anywhere: every control point lies within its piece's two values.
    const std::vector<QPointF> steep{{0, 0}, {1, 100}, {2, 101}, {3, 300}, {4, 300}};
    const auto steepPieces = monotoneCubicPieces(steep);
    for (std::size_t k = 0; k < steepPieces.size(); ++k) {
        const double lo = std::min(steep[k].y(), steep[k + 1].y());
        const double hi = std::max(steep[k].y(), steep[k + 1].y());
        for (const QPointF& c : {steepPieces[k].control1, steepPieces[k].control2}) {
            EXPECT_GE(c.y(), lo - 1e-9) << k;
            EXPECT_LE(c.y(), hi + 1e-9) << k;
        }
    }
}

TEST(SeriesGeometry, SimplifiedPositionsKeepEndsAndPeaksWithinTheTolerance)
{
    // A dense gentle curve with one sharp peak: many positions go, the peak and ends stay.
    std::vector<QPointF> dense;
    for (int i = 0; i <= 400; ++i) {
        const double x = i * 0.25;
        dense.emplace_back(x, 50 + 10 * std::sin(x / 15) + (i == 200 ? -20 : 0));
    }
    const auto kept = simplifiedPositions(dense, 0.1);
    EXPECT_LT(kept.size(), dense.size() / 3);
    EXPECT_EQ(kept.front(), dense.front());
    EXPECT_EQ(kept.back(), dense.back());
    EXPECT_NE(std::find(kept.begin(), kept.end(), dense[200]), kept.end());
    // Every dropped position lies within the tolerance of the kept polyline.
    for (const QPointF& q : dense) {
        double best = 1e9;
        for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
            const QPointF a = kept[k];
            const QPointF d = kept[k + 1] - a;
            const double t = std::clamp(QPointF::dotProduct(q - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
            const QPointF foot = a + t * d;
            best = std::min(best, std::hypot(q.x() - foot.x(), q.y() - foot.y()));
        }
        EXPECT_LE(best, 0.1 + 1e-9);
    }
    // Short runs and a tolerance of 0 are left alone.
    EXPECT_EQ(simplifiedPositions({QPointF(0, 0), QPointF(1, 1)}, 1).size(), 2U);
    EXPECT_EQ(simplifiedPositions(dense, 0).size(), dense.size());
}

TEST(SeriesGeometry, PositionsThresholdsAndTheDrawnLine)
{
    const std::vector<GlucoseReading> readings{{geometryNow - 2900, 100, std::nullopt},
                                               {geometryNow - 2600, 120, std::nullopt},
                                               {geometryNow - 2300, 120, std::nullopt},
                                               {geometryNow - 2000, 100, std::nullopt},
                                               {geometryNow - 60, 150, std::nullopt}}; // after a gap: a dot
    const auto model = GlucoseChartModel::build(readings, TargetRange{70, 180}, GlucoseUnit::mgdL, 3 * 3600, geometryNow,
                                                ChartStyle::full, utcCalendar(), true);
    const QRectF plot(10, 20, 300, 160);
    const auto proxy = ChartProxy::forModel(model, plot);
    const SeriesGeometry g(model, proxy, plot);

    ASSERT_EQ(g.segments.size(), 2U);
    EXPECT_EQ(g.segments[0].size(), 5U); // four readings and the arch's middle
    EXPECT_EQ(g.segments[1].size(), 1U);
    const auto yOf = [&](double v) { return 20 + *proxy.positionForY(v); };
    // Positions are the readings' own values; the drawn line passes through the smoothed ones.
    EXPECT_DOUBLE_EQ(g.positions.at(geometryNow - 2600).y(), yOf(120));
    EXPECT_DOUBLE_EQ(g.drawn.at(geometryNow - 2600).y(), yOf(115));
    EXPECT_DOUBLE_EQ(g.segments[0][2].y(), yOf(115.5));
    EXPECT_DOUBLE_EQ(g.segments[0][2].x(), 10 + *proxy.positionForX(geometryNow - 2450));
    ASSERT_TRUE(g.latest);
    EXPECT_DOUBLE_EQ(g.latest->point.date, geometryNow - 60);
    EXPECT_TRUE(g.latestIsFresh);
    EXPECT_DOUBLE_EQ(g.thresholdY.low, yOf(70));
    EXPECT_DOUBLE_EQ(g.thresholdY.veryHigh, yOf(250));
    ASSERT_EQ(g.guides.size(), 3U);
    ASSERT_TRUE(g.topReferenceY);
    EXPECT_EQ(g.gridY, std::vector<double>{*g.topReferenceY});
    EXPECT_EQ(g.gridX.size(), model.hourTicks.size());

    // A sparkline has no guides; scales that give no positions place nothing.
    const auto spark = GlucoseChartModel::build(readings, TargetRange{70, 180}, GlucoseUnit::mgdL, 3 * 3600, geometryNow,
                                                ChartStyle::sparkline, utcCalendar(), true);
    EXPECT_TRUE(SeriesGeometry(spark, ChartProxy::forModel(spark, plot), plot).guides.empty());
    const SeriesGeometry empty(model, ChartProxy{{geometryNow, geometryNow}, model.yDomain, plot}, plot);
    EXPECT_TRUE(empty.positions.empty());
    EXPECT_TRUE(empty.segments[0].empty());
    EXPECT_FALSE(empty.latest);
}

TEST(BandGradient, StopsClimbThroughTheBandsForEveryTargetRange)
{
    const QRectF plot(0, 0, 300, 200);
    // Values 0 … 400 over the plot's height.
    const auto y = [&](double mgdL) { return 200 - mgdL / 2; };
    const auto stopsFor = [&](double low, double high) {
        return BandGradient::stops(plot, {y(54), y(low), y(high), y(250)});
    };
    const auto standard = stopsFor(70, 180);
    ASSERT_EQ(standard.size(), 10U);
    EXPECT_DOUBLE_EQ(standard[0].location, 0);
    EXPECT_DOUBLE_EQ(standard[9].location, 1);
    // The high band starts 0.6 points above the high threshold.
    EXPECT_EQ(standard[6].status, RangeStatus::high);
    EXPECT_NEAR(standard[6].location, 90.0 / 200 + 0.6 / 200, 1e-12);
    EXPECT_NEAR(standard[5].location, 90.0 / 200 - 0.6 / 200, 1e-12);

    for (const auto& [low, high] : std::vector<std::pair<double, double>>{
             {70, 180}, {54, 180}, {40, 180}, {70, 250}, {70, 300}, {40, 320}, {100, 110}, {60, 60}}) {
        const auto stops = stopsFor(low, high);
        for (std::size_t i = 1; i < stops.size(); ++i) {
            EXPECT_LE(stops[i - 1].location, stops[i].location) << low << "–" << high << " stop " << i;
        }
    }
    // A low target under 54: urgent low reaches 54, the low band is empty, and in range
    // starts right there.
    const auto under = stopsFor(40, 180);
    EXPECT_DOUBLE_EQ(under[2].location, under[3].location);
    EXPECT_NEAR(under[4].location, 27.0 / 200 + 0.6 / 200, 1e-12);

    // A plot of no height: every stop at 0 but the last.
    const auto none = BandGradient::stops(QRectF(0, 0, 300, 0), {0, 0, 0, 0});
    for (std::size_t i = 0; i + 1 < none.size(); ++i) {
        EXPECT_DOUBLE_EQ(none[i].location, 0);
    }
    EXPECT_DOUBLE_EQ(none.back().location, 1);
}
