/*
 * Checks how the LCD graph turns readings into lit dots. A reading's date picks a column and its
 * value a row; the readings of one column become a span of rows, and litRows then joins spans of
 * neighbouring columns. The outlines sort the resulting grid into lit, band and ghost dots. The
 * static steps are tested on their own, the rest on graphs with a fixed present.
 */
#include "CorlaDesign/LCD/LCDGraph.h"

#include <gtest/gtest.h>

using namespace corla;

namespace {

constexpr Date graphMoment = 1'768'816'800;
using Span = LCDGraph::Span;
using Spans = std::vector<std::optional<Span>>;

// With the defaults the window is 12 hours over 12 columns, so a column stands for 3600 s; the
// expected columns below count on that.
LCDGraph graph(std::vector<GlucoseReading> readings, int columns = 12, int rows = 10, double window = 43'200)
{
    return LCDGraph(std::move(readings), TargetRange::standard, window, graphMoment, columns, rows, LCDStyle::lemon(),
                    GlucoseUnit::mgdL);
}

RenderContext graphContext(double serviceClockOffset = 0)
{
    RenderContext c;
    c.now = graphMoment;
    c.serviceClockOffset = serviceClockOffset;
    return c;
}

} // namespace

TEST(LCDGraph, ValuesFallOnRowsOfTheFixedScale)
{
    // Ten rows divide 40 to 300 into steps of 26, so 65.9 is still in row 0 and 66 starts row 1.
    // Values outside the scale are held in the bottom or top row.
    const std::vector<std::pair<double, int>> cases{{20, 0}, {40, 0}, {65.9, 0}, {66, 1}, {299, 9}, {300, 9}, {400, 9}};
    for (auto [mgdL, row] : cases) {
        EXPECT_EQ(LCDGraph::row(mgdL, 10), row) << mgdL;
    }
    // The middles of the returned rows lie inside the band: with ten rows, row 4 has its middle at
    // 157, while that of row 5, at 183, is already past 180.
    EXPECT_EQ(LCDGraph::rowRange(10, 70, 180), (Span{1, 4}));
    EXPECT_EQ(LCDGraph::rowRange(20, 70, 180), (Span{2, 10}));
    EXPECT_GE(LCDGraph::rowRange(10, 300, 350).first, 10) << "a band above the scale has no row in the grid";
    EXPECT_EQ(LCDGraph::rowRange(10, 20, 30), (Span{0, 0}));
}

TEST(LCDGraph, ReadingsFillColumnSpansInsideTheWindow)
{
    const double column = 43'200.0 / 12;
    // The window is open at its start and reaches a little past the present. In column 10 the
    // values 100 and 160 fall on rows 2 and 4, which gives the span 2 to 4.
    const LCDGraph g = graph({
        {graphMoment - 43'200, 120},            // exactly at the start: left out
        {graphMoment - 43'199, 200},            // first column
        {graphMoment - 2 * column + 10, 100},   // column 10, with the next one
        {graphMoment - 2 * column + 600, 160},
        {graphMoment + 30, 250},                // a minute ahead: the last column
        {graphMoment + 90, 300},                // further ahead: left out
    });
    const Spans spans = g.columnSpans(graphMoment);
    ASSERT_EQ(spans.size(), 12);
    EXPECT_EQ(spans[0], (Span{6, 6}));
    EXPECT_EQ(spans[10], (Span{2, 4}));
    EXPECT_EQ(spans[11], (Span{8, 8}));
    for (int i = 1; i < 10; ++i) {
        EXPECT_FALSE(spans[static_cast<std::size_t>(i)]) << i;
    }
    // The summary takes every reading from the window's start on, ahead of the drawing too.
    EXPECT_EQ(g.accessibilitySummary(graphMoment, graphContext()),
              "Last 12 hours. Lowest 100 milligrams per deciliter, highest 300 milligrams per deciliter");
}

TEST(LCDGraph, StepsBetweenNeighbouringColumnsAreBridged)
{
    struct Case {
        const char* name;
        Spans spans;
        Spans lit;
    };
    // The later column is the one extended, up to the row next to the earlier span: a climb from 2
    // to 7 lights 3 to 7 there, a fall from 7 to 2 lights 2 to 6. An empty column in between stops
    // this.
    const std::vector<Case> cases{
        {"climb", {Span{2, 2}, Span{7, 7}}, {Span{2, 2}, Span{3, 7}}},
        {"fall", {Span{7, 7}, Span{2, 2}}, {Span{7, 7}, Span{2, 6}}},
        {"gap breaks the line", {Span{2, 2}, std::nullopt, Span{7, 7}}, {Span{2, 2}, std::nullopt, Span{7, 7}}},
        {"adjacent rows need no bridge", {Span{2, 3}, Span{4, 5}}, {Span{2, 3}, Span{4, 5}}},
        {"overlap", {Span{2, 6}, Span{4, 8}}, {Span{2, 6}, Span{4, 8}}},
        {"bridges from the raw span, not the widened one", {Span{0, 0}, Span{5, 5}, Span{9, 9}},
         {Span{0, 0}, Span{1, 5}, Span{6, 9}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LCDGraph::litRows(c.spans), c.lit) << c.name;
    }
}

TEST(LCDGraph, InitialiserMinimumsAndSummaryHours)
{
    const LCDGraph small({}, TargetRange::standard, 3600, graphMoment, 1, 2, LCDStyle::night(), GlucoseUnit::mgdL);
    EXPECT_EQ(small.columns, 2);
    EXPECT_EQ(small.rows, 3);
    EXPECT_EQ(small.accessibilitySummary(graphMoment, graphContext()), "No readings");
    EXPECT_EQ(small.accessibility(graphContext()).label, "Glucose graph");

    // One reading is needed here, since an empty graph says "No readings" and names no hours. A
    // window of 5400 s is 1.5 hours and is announced as 2.
    const std::vector<GlucoseReading> one{{graphMoment - 60, 72}};
    EXPECT_TRUE(graph(one, 12, 10, 10'800).accessibilitySummary(graphMoment, graphContext()).startsWith("Last 3 hours."));
    EXPECT_TRUE(graph(one, 12, 10, 5'400).accessibilitySummary(graphMoment, graphContext()).startsWith("Last 2 hours."));
}

// Reading dates are the service's: with its clock 90 s ahead, the newest reading is dated
// 90 s after the local drawing time and must still be drawn and counted.
TEST(LCDGraph, ServiceClockAheadStillShowsTheNewestReading)
{
    const double offset = 90;
    const LCDGraph g = graph({{graphMoment - 43'000 + offset, 100}, {graphMoment + offset, 220}});
    const Spans spans = g.columnSpans(graphMoment, offset);
    EXPECT_EQ(spans.back(), (Span{6, 6}));
    EXPECT_EQ(spans.front(), (Span{2, 2}));
    EXPECT_FALSE(g.columnSpans(graphMoment, 0).back()) << "judged on the service clock it would be lost";
    EXPECT_EQ(g.accessibilitySummary(graphMoment, graphContext(offset)),
              "Last 12 hours. Lowest 100 milligrams per deciliter, highest 220 milligrams per deciliter");

    const QRectF rect(0, 0, 240, 100);
    const LCDGraph::Geometry geo = g.geometry(rect);
    // The middle of the newest dot, in column 11 and row 6. Rows count from the bottom while y
    // grows downwards, so rows 9, 8 and 7 lie above it.
    const QPointF newestDot(geo.margin + geo.gutter + geo.gutterGap + 11.5 * geo.columnPitch,
                            geo.margin + (9 - 6 + 0.5) * geo.rowPitch);
    EXPECT_TRUE(g.outlines(rect, graphMoment, offset).lit.contains(newestDot)) << "the newest dot is lit";
    EXPECT_FALSE(g.outlines(rect, graphMoment, 0).lit.contains(newestDot));
}

TEST(LCDGraph, OutlinesSortEveryDotAndAddFourTicks)
{
    const LCDGraph g = graph({}, 24, 10);
    const QRectF rect(0, 0, 200, 100);
    const LCDGraph::Outlines o = g.outlines(rect, graphMoment, 0);
    const LCDGraph::Geometry geo = g.geometry(rect);
    EXPECT_NEAR(geo.margin, 4, 1e-9);
    EXPECT_NEAR(geo.gutter, 5, 1e-9);
    EXPECT_NEAR(geo.gutterGap, 2.4, 1e-9);
    EXPECT_NEAR(geo.columnPitch, (200 - 8 - 2 * 7.4) / 24, 1e-9);
    EXPECT_NEAR(geo.rowPitch, 9.2, 1e-9);
    // No readings: only the ticks are lit; four band rows, six ghost rows.
    const QRectF ticks = o.lit.boundingRect();
    EXPECT_NEAR(ticks.left(), 4, 1e-9);
    EXPECT_NEAR(ticks.right(), 196, 1e-9);
    const double thickness = std::max(0.16 * 9.2, 1.0);
    EXPECT_NEAR(ticks.top(), 4 + (1 - 140.0 / 260) * 92 - thickness / 2, 1e-9);
    EXPECT_NEAR(ticks.bottom(), 4 + (1 - 30.0 / 260) * 92 + thickness / 2, 1e-9);
    // A rectangle in a QPainterPath takes five elements, a move and four lines, so dividing by 5
    // counts the dots. Band and ghost together make 96 + 144 = 240, the whole grid; another dot
    // shape would need another divisor.
    EXPECT_EQ(o.band.elementCount() / 5, 24 * 4);
    EXPECT_EQ(o.ghost.elementCount() / 5, 24 * 6);
}
