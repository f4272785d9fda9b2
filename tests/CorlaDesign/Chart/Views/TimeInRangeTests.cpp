/*
 * Follows the shares of time in each glucose band from numbers to goals, texts and geometry.
 * ConsensusGoal turns shares into a shown percentage and a verdict, and BandSummary and
 * TimeInRangeSummary build their wording around those goals. BarLayout turns the same shares into
 * segment positions, and EqualColumns and the legend decide how the bands are set out in a given
 * width. Two rules run through the cases: a verdict must agree with the number on screen, and
 * missing or sparse readings give no verdict.
 */
#include "CorlaDesign/Chart/Model/BarLayout.h"
#include "CorlaDesign/Chart/Model/ConsensusGoal.h"
#include "CorlaDesign/Chart/Views/TimeInRangeBar.h"
#include "CorlaDesign/Chart/Views/TimeInRangeLegend.h"
#include "CorlaDesign/Chart/Model/TimeInRangeSummary.h"

#include "../ChartTestSupport.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace corla;

namespace {
using TestSupport::english;
using TestSupport::german;
const TargetRange standard{70, 180};

// Shares are fractions of 1, not percents, and go from the lowest band to the highest.
TimeInRange tir(double veryLow, double low, double inRange, double high, double veryHigh)
{
    return {veryLow, low, inRange, high, veryHigh};
}
} // namespace

TEST(ConsensusGoal, ShownPercentAndMetFollowWhatIsShown)
{
    // shown is the percentage the verdict rests on, judged is the text displayed for it, and met
    // is the verdict. Keeping the three in one row catches a rounding change that would let them
    // disagree.
    struct Case {
        const char* name;
        RangeStatus band;
        TimeInRange shares;
        double shown;
        QString judged;
        bool met;
    };
    // The goals for low and high add the outer band: 0.01 + 0.0296 is 3.96%, shown as 4.0, which
    // is not less than 4, while 0.0394 shows 3.9 and passes. A decimal appears close to the goal,
    // so 70.2% can be told from 70%, and 76% needs none. The comparison is strict, so landing
    // exactly on 70 or 5 is a miss.
    const std::vector<Case> cases{
        {"very low 0.003: <1%, counted as half", RangeStatus::urgentLow, tir(0.003, 0, 0.997, 0, 0), 0.5, "<1%", true},
        {"very low 0.006: near the goal", RangeStatus::urgentLow, tir(0.006, 0, 0.994, 0, 0), 0.6, "0.6%", true},
        {"very low 0.0096: shown 1.0, missed", RangeStatus::urgentLow, tir(0.0096, 0, 0.99, 0, 0), 1.0, "1.0%", false},
        {"below range 0.0396: 4.0, missed", RangeStatus::low, tir(0.01, 0.0296, 0.96, 0, 0), 4.0, "4.0%", false},
        {"below range 0.0394: 3.9, met", RangeStatus::low, tir(0.01, 0.0294, 0.96, 0, 0), 3.9, "3.9%", true},
        {"in range exactly 0.70: missed", RangeStatus::inRange, tir(0, 0, 0.70, 0.30, 0), 70.0, "70.0%", false},
        {"in range 0.702: met", RangeStatus::inRange, tir(0, 0, 0.702, 0.298, 0), 70.2, "70.2%", true},
        {"in range 0.76", RangeStatus::inRange, tir(0, 0, 0.76, 0.24, 0), 76, "76%", true},
        {"above range 0.26", RangeStatus::high, tir(0, 0, 0.74, 0.2, 0.06), 26, "26%", false},
        {"very high 0.05 exactly", RangeStatus::veryHigh, tir(0, 0, 0.95, 0, 0.05), 5.0, "5.0%", false},
    };
    for (const Case& c : cases) {
        const ConsensusGoal goal{c.band};
        // share() picks or adds up the bands the goal covers, and shownPercent() rounds the result
        // as it will be displayed. Testing them chained covers the number that isMet() has to
        // agree with.
        EXPECT_DOUBLE_EQ(goal.shownPercent(goal.share(c.shares)), c.shown) << c.name;
        EXPECT_EQ(goal.judgedText(c.shares, english), c.judged) << c.name;
        EXPECT_EQ(goal.isMet(c.shares), c.met) << c.name;
    }
    EXPECT_EQ(ConsensusGoal{RangeStatus::low}.judgedText(tir(0.01, 0.0294, 0.96, 0, 0), german), "3,9\u00A0%");
}

TEST(ConsensusGoal, Wording)
{
    std::vector<QString> comparisons;
    std::vector<QString> labels;
    // The expected lists below rely on allRangeStatuses running from the lowest band to the
    // highest.
    for (RangeStatus s : allRangeStatuses) {
        comparisons.push_back(ConsensusGoal{s}.comparison(english));
        labels.push_back(ConsensusGoal{s}.label(english));
    }
    EXPECT_EQ(comparisons, (std::vector<QString>{"less than 1%", "less than 4%", "more than 70%", "less than 25%",
                                                 "less than 5%"}));
    EXPECT_EQ(labels, (std::vector<QString>{"Goal <1%", "Goal <4%", "Goal >70%", "Goal <25%", "Goal <5%"}));
    EXPECT_EQ(ConsensusGoal{RangeStatus::low}.explanation(english),
              "Less than 4% of the time below range, very low included");
    EXPECT_EQ(ConsensusGoal{RangeStatus::inRange}.explanation(english), "More than 70% of the time in range");
}

TEST(BandSummary, TextsWithAndWithoutReadings)
{
    const auto shares = tir(0.01, 0.03, 0.70, 0.2, 0.06);
    // share is the band's own 3%, while combined adds the 1% of very low and states the total that
    // the goal is about. That total sits on the goal of 4, hence the decimal in "4.0%".
    const auto low = BandSummary::make(RangeStatus::low, shares, standard, GlucoseUnit::mgdL, english, true);
    EXPECT_EQ(low.share, "3%");
    EXPECT_EQ(low.span, "54\u201369");
    EXPECT_EQ(low.combined, "4.0% below 70");
    const auto high = BandSummary::make(RangeStatus::high, shares, standard, GlucoseUnit::mgdL, english, true);
    EXPECT_EQ(high.combined, "26% above 180");
    EXPECT_EQ(BandSummary::make(RangeStatus::inRange, shares, standard, GlucoseUnit::mgdL, english, true).share, "70.0%");
    // The in-range band has no outer band to add, so combined stays unset.
    EXPECT_FALSE(BandSummary::make(RangeStatus::inRange, shares, standard, GlucoseUnit::mgdL, english, true).combined);

    // A low band of 0 with readings still reports the total below range.
    const auto zeroLow =
        BandSummary::make(RangeStatus::low, tir(0.02, 0, 0.98, 0, 0), standard, GlucoseUnit::mgdL, english, true);
    EXPECT_EQ(zeroLow.share, "0%");
    EXPECT_TRUE(zeroLow.isZero);
    EXPECT_EQ(zeroLow.combined, "2% below 70");

    for (RangeStatus s : allRangeStatuses) {
        // With no readings a zero share says nothing about the person, so a dash replaces "0%" and
        // the combined text is dropped. isZero is still true, so it cannot be used to tell a real
        // zero from missing data.
        const auto none = BandSummary::make(s, TimeInRange::empty, standard, GlucoseUnit::mgdL, english, false);
        EXPECT_EQ(none.share, "\u2013");
        EXPECT_TRUE(none.isZero);
        EXPECT_FALSE(none.combined);
        const GoalLabel goal{none, false};
        EXPECT_EQ(goal.symbolName(), "circle.dashed");
        // The label speaks the goal alone here; a verdict such as ", not met" is added once the
        // goal is judged.
        EXPECT_EQ(goal.accessibility(RenderContext{}).label, none.goal.explanation(english));
    }
    // low totals 0.01 + 0.03, shown as 4.0%, and its goal is less than 4%, so it counts as missed.
    const GoalLabel missed{low, true};
    EXPECT_EQ(missed.symbolName(), "exclamationmark.circle.fill");
    EXPECT_EQ(missed.accessibility(RenderContext{}).label,
              "Less than 4% of the time below range, very low included, not met");
    EXPECT_EQ((GoalLabel{high, true}.symbolName()), "exclamationmark.circle.fill");
    EXPECT_EQ((GoalLabel{BandSummary::make(RangeStatus::veryHigh, tir(0, 0, 0.99, 0, 0.01), standard,
                                           GlucoseUnit::mgdL, english, true),
                         true}
                   .symbolName()),
              "checkmark.circle.fill");
}

TEST(BarLayout, WidenedSegmentsAndGoalTicks)
{
    // Arguments are shares, bar width, minimum segment width and gap. Two gaps leave 296 of the
    // 300 points. The low band's 2.96 is raised to 4, and the remaining 292 is split 0.97 to 0.02,
    // giving 286.10 and 5.90.
    const BarLayout l(tir(0, 0.01, 0.97, 0.02, 0), 300, 4, 2);
    ASSERT_EQ(l.segments.size(), 3U);
    EXPECT_EQ(l.segments[0].status, RangeStatus::low);
    EXPECT_DOUBLE_EQ(l.segments[0].x, 0);
    EXPECT_DOUBLE_EQ(l.segments[0].width, 4);
    EXPECT_DOUBLE_EQ(l.segments[1].x, 6);
    EXPECT_NEAR(l.segments[1].width, 286.10, 0.005);
    EXPECT_NEAR(l.segments[2].x, 294.10, 0.005);
    EXPECT_NEAR(l.segments[2].x + l.segments[2].width, 300, 1e-9);
    // Inside a segment, a position is interpolated between points 2 in from each end, which keeps
    // a tick off the rounded or gapped edges. Segment 1 runs from 6 to 292.10, so 0.04 lands at 8
    // + 282.10 * 0.03 / 0.97 = 16.72.
    EXPECT_NEAR(l.position(0.04), 16.72, 0.005);
    EXPECT_NEAR(l.position(0.75), 223.21, 0.005);
    EXPECT_TRUE(l.segments[0].isFirst);
    EXPECT_TRUE(l.segments[2].isLast);

    const BarLayout only(tir(0, 0, 1, 0, 0), 200, 4, 2);
    ASSERT_EQ(only.segments.size(), 1U);
    EXPECT_DOUBLE_EQ(only.segments[0].width, 200);
    // The same inset of 2 at both ends leaves 196 of the 200 points for a single segment.
    EXPECT_DOUBLE_EQ(only.position(0.04), 2 + 196 * 0.04);
    EXPECT_DOUBLE_EQ(only.position(0.75), 2 + 196 * 0.75);

    // A boundary where a segment ends falls in the middle of the gap after it.
    const BarLayout split(tir(0, 0.04, 0.96, 0, 0), 300, 4, 2);
    EXPECT_DOUBLE_EQ(split.position(0.04), split.segments[0].width + 1);

    // Three bands under 1 %: 4 points each, the others give the width back in proportion.
    const BarLayout tiny(tir(0.002, 0.003, 0.70, 0.291, 0.004), 300, 4, 2);
    // Four gaps leave 292 points. The three small bands take 12 of them, and the other 280 are
    // shared 0.70 to 0.291, so the two large bands keep their true ratio.
    ASSERT_EQ(tiny.segments.size(), 5U);
    EXPECT_DOUBLE_EQ(tiny.segments[0].width, 4);
    EXPECT_DOUBLE_EQ(tiny.segments[1].width, 4);
    EXPECT_DOUBLE_EQ(tiny.segments[4].width, 4);
    EXPECT_NEAR(tiny.segments[2].width / tiny.segments[3].width, 0.70 / 0.291, 1e-9);
    EXPECT_NEAR(tiny.segments[4].x + 4, 300, 1e-9);

    EXPECT_TRUE(BarLayout(TimeInRange::empty, 300, 4, 2).segments.empty());
    // With no segments to interpolate in, the position is the plain fraction of the width: 0.75 *
    // 300.
    EXPECT_DOUBLE_EQ(BarLayout(TimeInRange::empty, 300, 4, 2).position(0.75), 225);
}

TEST(BarLayout, NarrowBarsNeverGetNegativeWidthsOrRunPastTheirWidth)
{
    // The minimums take more than the flexible segment can give back.
    for (double width : {10.0, 4.0, 1.0, 0.0}) {
        for (const TimeInRange& shares :
             {tir(0, 0.01, 0.98, 0.01, 0), tir(0.01, 0.01, 0.96, 0.01, 0.01), tir(0, 0.5, 0, 0.5, 0)}) {
            const BarLayout l(shares, width, 4, 2);
            double previousEnd = 0;
            for (const auto& s : l.segments) {
                EXPECT_GE(s.width, 0) << width;
                EXPECT_GE(s.x, previousEnd - 1e-9) << width;
                previousEnd = s.x + s.width;
            }
            ASSERT_FALSE(l.segments.empty());
            EXPECT_LE(previousEnd, width + 1e-9) << width;
            // Ticks stay on the bar, in order.
            EXPECT_GE(l.position(0.04), 0);
            EXPECT_LE(l.position(0.04), l.position(0.75) + 1e-9);
            EXPECT_LE(l.position(0.75), width + 1e-9);
        }
    }
    // The 4 added here are the two gaps, which stay whole at this width. The segments therefore
    // share 6 points, fewer than their minimums of 4 each.
    const BarLayout ten(tir(0, 0.01, 0.98, 0.01, 0), 10, 4, 2);
    EXPECT_NEAR(ten.segments[0].width + ten.segments[1].width + ten.segments[2].width + 4, 10, 1e-9);
}

TEST(TimeInRangeBar, NotesAndSpokenSummaries)
{
    const TimeInRangeSummary none{TimeInRange::empty, 0.0};
    EXPECT_FALSE(none.hasReadings());
    EXPECT_FALSE(none.goalsJudged());
    EXPECT_EQ(none.coverageNote(english), "No readings in this period yet. Goals are judged once there are.");
    EXPECT_EQ(none.spokenSummary(english), "No readings in this period yet");

    const auto shares = tir(0.01, 0.02, 0.81, 0.12, 0.04);
    // Coverage of 0.62 is below the 0.70 needed for judging. The shares are still spoken along
    // with their goals, but the verdict is left off and the note explains why.
    const TimeInRangeSummary sparse{shares, 0.62};
    EXPECT_FALSE(sparse.goalsJudged());
    EXPECT_EQ(sparse.coverageNote(english), "Readings cover 62% of this period. Goals are judged from 70%.");
    EXPECT_EQ(sparse.spokenBand(RangeStatus::low, english), "Low 2%; below range in total 3%, goal less than 4%");
    EXPECT_TRUE(sparse.spokenSummary(english).endsWith(". Readings cover 62% of this period. Goals are judged from 70%."));

    // The coverage limit is inclusive, so 0.7 is enough. Unknown coverage also counts as judged
    // and gives no note; it must not be treated as zero coverage.
    for (const std::optional<double> coverage : {std::optional<double>(0.7), std::optional<double>()}) {
        const TimeInRangeSummary judged{shares, coverage};
        EXPECT_TRUE(judged.goalsJudged());
        EXPECT_FALSE(judged.coverageNote(english));
        EXPECT_EQ(judged.spokenBand(RangeStatus::low, english),
                  "Low 2%; below range in total 3%, goal less than 4%, met");
        EXPECT_EQ(judged.spokenBand(RangeStatus::inRange, english), "In range 81%, goal more than 70%, met");
    }
    // Each side adds its outer band, 0.01 + 0.03 and 0.12 + 0.04. These are plain whole percents,
    // without the decimal that judgedText() adds near a goal.
    EXPECT_EQ(TimeInRangeSummary({0.01, 0.03, 0.80, 0.12, 0.04}, std::nullopt).belowAndAbove(english),
              "4% below \u00B7 16% above");

    // Built from statistics: their shares and coverage; without any, the no-readings state.
    GlucoseStatistics statistics;
    statistics.timeInRange = shares;
    statistics.coverage = 0.62;
    const TimeInRangeBar fromStatistics(statistics, standard, GlucoseUnit::mgdL, TimeInRangeBar::Style::full);
    EXPECT_EQ(fromStatistics.coverage, 0.62);
    // Absent statistics end in the same no-readings text as TimeInRange::empty with zero coverage.
    const TimeInRangeBar empty(std::nullopt, standard, GlucoseUnit::mgdL, TimeInRangeBar::Style::compact);
    EXPECT_EQ(empty.accessibility(RenderContext{}).value, "No readings in this period yet");
    EXPECT_EQ(empty.accessibility(RenderContext{}).label, "Time in range");
    // The ticks belong at 0.04 and 0.75: less than 4% below puts the start of the in-range segment
    // left of the first, and less than 25% above puts its end right of the second.
    EXPECT_EQ(StackedBar{}.tooltip(english),
              "Consensus goals: under 4% of the time below range, under 25% above it. The in-range segment should "
              "reach past both ticks.");
    EXPECT_TRUE((StackedBar{shares, 8, false}.tooltip(english).isEmpty()));
}

TEST(TimeInRangeLegend, EqualColumnsAndTheFallbackToAGrid)
{
    const EqualColumns columns{8};
    // Every column takes the width of the widest, so three columns need 3 * 50 plus two spacings
    // of 8, or 166.
    EXPECT_DOUBLE_EQ(columns.idealWidth({30, 50, 40}), 50 * 3 + 16);
    EXPECT_DOUBLE_EQ(columns.fittingWidth({30, 50, 40}, 100), 166); // never less than ideal
    EXPECT_DOUBLE_EQ(columns.fittingWidth({30, 50, 40}, 400), 400);
    // No columns must give 0 and not a negative spacing or the whole offer.
    EXPECT_DOUBLE_EQ(columns.fittingWidth({}, 400), 0);
    // Two spacings of 8 leave 384 of the 400 points, 128 per column. Positions start from the
    // rectangle's own left edge of 10.
    const auto placed = columns.place(3, QRectF(10, 5, 400, 20));
    ASSERT_EQ(placed.size(), 3U);
    EXPECT_DOUBLE_EQ(placed[1].left(), 10 + 128 + 8);
    EXPECT_DOUBLE_EQ(placed[2].width(), 128);
    // One column: no spacing, the whole width.
    EXPECT_EQ(columns.place(1, QRectF(0, 0, 90, 10)).front(), QRectF(0, 0, 90, 10));

    RenderContext c;
    const TimeInRangeLegend legend{tir(0.01, 0.03, 0.80, 0.12, 0.04), standard, GlucoseUnit::mgdL, true, true};
    const double ideal = legend.columnsIdealWidth(c);
    // The ideal width itself is enough for columns; one point less switches to the grid, so
    // columns are not squeezed below their ideal width.
    EXPECT_EQ(legend.arrangement(ideal, c), TimeInRangeLegend::Arrangement::columns);
    EXPECT_EQ(legend.arrangement(ideal - 1, c), TimeInRangeLegend::Arrangement::grid);
}
