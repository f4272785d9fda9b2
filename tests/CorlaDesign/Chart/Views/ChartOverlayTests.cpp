/*
 * Checks the words and positions that accompany a drawn glucose chart: threshold labels, the
 * summary line or empty message, and the label of a chosen reading. Threshold labels are tested in
 * two halves: collisions run on hand-written positions without a chart, while the label texts and
 * heights come from a model passed through ChartProxy and SeriesGeometry. Readings and targets are
 * given in mg/dL throughout, and the unit argument changes only what is shown. Expected strings
 * are exact, down to decimal commas and no-break spaces, so a change of wording or locale
 * formatting shows up here.
 */
#include "CorlaDesign/Chart/Views/ChartOverlay.h"
#include "CorlaDesign/Chart/Views/ReadingLabel.h"
#include "CorlaDesign/Chart/Model/ThresholdLabelPlacement.h"

#include "../ChartTestSupport.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace corla;
using namespace corla::ChartTest;
namespace TLP = corla::ThresholdLabelPlacement;
using Rank = TLP::Rank;

namespace {
// A fixed instant keeps reading ages, and so the percentages derived from them, the same on every
// run.
constexpr Date overlayNow = 1'768'816'800;
using TestSupport::english;
using TestSupport::german;
} // namespace

TEST(ThresholdLabels, RanksFromRawValues)
{
    EXPECT_EQ(TLP::rankFromRawValue(0), Rank::reference);
    EXPECT_EQ(TLP::rankFromRawValue(2), Rank::target);
    // Raw values outside 0 to 2 give an empty result instead of being clamped to the nearest rank.
    EXPECT_FALSE(TLP::rankFromRawValue(3));
    EXPECT_FALSE(TLP::rankFromRawValue(-1));
    // The order of the ranks carries meaning: when two labels collide, the lesser one gives way.
    EXPECT_LT(Rank::reference, Rank::consensus);
    EXPECT_LT(Rank::consensus, Rank::target);
}

TEST(ThresholdLabels, LabelsMoveApartOrGiveWay)
{
    struct Expected {
        QString text;
        double y;
        // A label that moves inside keeps its own y; only labels pushed apart get a new one.
        bool inside;
    };
    struct Case {
        const char* name;
        std::vector<TLP::Item> items;
        std::vector<Expected> expected;
    };
    // Results come back from top to bottom whatever the input order: the second case lists 70 at y
    // 60 first, yet 180 is expected first. There the gap of 10 grows to 14, as 50 becomes 48 and
    // 60 becomes 62. Labels 1 apart are not pushed at all; one of them moves inside or, if it is a
    // reference, disappears.
    const std::vector<Case> cases{
        {"20 apart: unchanged", {{"180", 50, Rank::target}, {"70", 70, Rank::target}}, {{"180", 50, false}, {"70", 70, false}}},
        {"10 apart: 2 points each", {{"70", 60, Rank::target}, {"180", 50, Rank::target}},
         {{"180", 48, false}, {"70", 62, false}}},
        {"1 apart, equal ranks: the lower one moves inside",
         {{"180", 50, Rank::target}, {"70", 51, Rank::target}},
         {{"180", 50, false}, {"70", 51, true}}},
        {"1 apart: the lesser rank moves inside",
         {{"54", 50, Rank::consensus}, {"70", 51, Rank::target}},
         {{"54", 50, true}, {"70", 51, false}}},
        {"a colliding top reference is dropped",
         {{"200", 44, Rank::reference}, {"180", 45, Rank::target}, {"54", 120, Rank::consensus}},
         {{"180", 45, false}, {"54", 120, false}}},
    };
    for (const Case& c : cases) {
        const auto placed = TLP::placements(c.items);
        // A dropped label shortens the result, so the sizes must match before the loop indexes
        // both lists.
        ASSERT_EQ(placed.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].item.text, c.expected[i].text) << c.name;
            EXPECT_NEAR(placed[i].y, c.expected[i].y, 1e-9) << c.name;
            EXPECT_EQ(placed[i].isInside, c.expected[i].inside) << c.name;
        }
    }
}

TEST(ThresholdLabels, ItemsFromTheGeometryInTheLocale)
{
    const auto model = GlucoseChartModel::build(std::vector<GlucoseReading>{{overlayNow - 60, 100, std::nullopt}},
                                                TargetRange{70, 180}, GlucoseUnit::mmolL, 3 * 3600, overlayNow,
                                                ChartStyle::full, utcCalendar(), true);
    const QRectF plot(0, 0, 300, 160);
    const SeriesGeometry g(model, ChartProxy::forModel(model, plot), plot);
    const auto items = TLP::items(g, model, german);
    // Three guides and the top reference make four items, in that order and not sorted by height.
    ASSERT_EQ(items.size(), 4U);
    EXPECT_EQ(items[0], (TLP::Item{"3,9", g.guides[0].y, Rank::target}));
    EXPECT_EQ(items[1].text, "10,0");
    // 54 mg/dL on the axis from 3 mmol/L, at its foot.
    EXPECT_EQ(items[2], (TLP::Item { "3,0", g.guides[2].y, Rank::consensus }));
    EXPECT_NEAR(g.guides[2].y, plot.bottom(), 0.5);
    EXPECT_EQ(items[3], (TLP::Item { "11,0", *g.topReferenceY, Rank::reference }));
}

TEST(ChartOverlay, LaneSummaryAndEmptyMessage)
{
    const auto build = [](ChartStyle style, std::vector<GlucoseReading> readings, GlucoseUnit unit) {
        return GlucoseChartModel::build(readings, TargetRange{70, 180}, unit, 3 * 3600, overlayNow, style, utcCalendar(), true);
    };
    const std::vector<GlucoseReading> readings{{overlayNow - 600, 100, std::nullopt}, {overlayNow - 300, 200, std::nullopt},
                                               {overlayNow - 60, 120, std::nullopt}};
    // The share is by time, not by count, which would give 67%. Held until the next reading, 100
    // lasts 300 s and 200 lasts 240 s; 120 lasts 60 s up to now. In range is 360 of 600 s, or 60%.
    EXPECT_EQ(laneSummary(build(ChartStyle::compact, readings, GlucoseUnit::mgdL), english), "60% in range");
    EXPECT_EQ(laneSummary(build(ChartStyle::full, readings, GlucoseUnit::mgdL), english),
              "60% in range \u00B7 target 70\u2013180 mg/dL");
    // The locale changes the number formats, here a no-break space before the percent sign and
    // decimal commas, while the words stay English.
    EXPECT_EQ(laneSummary(build(ChartStyle::full, readings, GlucoseUnit::mmolL), german),
              "60\u00A0% in range \u00B7 target 3,9\u201310,0 mmol/L");
    // Without readings there is no summary at all, rather than one of 0%.
    EXPECT_FALSE(laneSummary(build(ChartStyle::full, {}, GlucoseUnit::mgdL), english));

    EXPECT_EQ((EmptyChartMessage{3 * 3600, ChartStyle::full}.text()), "No readings in the last 3 hours");
    EXPECT_EQ((EmptyChartMessage{3600, ChartStyle::compact}.text()), "No readings in the last 1 hour");
    // A sparkline's message leaves out the time span, so the 12 hours do not appear.
    EXPECT_EQ((EmptyChartMessage{12 * 3600, ChartStyle::sparkline}.text()), "No recent readings");
}

TEST(ReadingLabel, TextsOfAReading)
{
    struct Case {
        double mgdL;
        GlucoseUnit unit;
        QString value;
        QString unitLine;
    };
    // The limits themselves, 40 and 400, still show as numbers; only values beyond them become LO
    // or HI. The comparison must use the raw mg/dL value: 39 is about 2.16 mmol/L, which rounds to
    // the same 2.2 as the limit and would no longer look lower.
    for (const Case& c : std::vector<Case>{{40, GlucoseUnit::mgdL, "40", "mg/dL"},
                                           {400, GlucoseUnit::mgdL, "400", "mg/dL"},
                                           {39.9, GlucoseUnit::mgdL, "LO", "< 40 mg/dL"},
                                           {400.1, GlucoseUnit::mgdL, "HI", "> 400 mg/dL"},
                                           {39, GlucoseUnit::mmolL, "LO", "< 2.2 mmol/L"},
                                           {401, GlucoseUnit::mmolL, "HI", "> 22.2 mmol/L"},
                                           {126, GlucoseUnit::mmolL, "7.0", "mmol/L"}}) {
        // The status is in range for every case, so LO and HI can only come from the value.
        const ReadingLabelText text{c.mgdL, RangeStatus::inRange, overlayNow, c.unit};
        EXPECT_EQ(text.value(english), c.value) << c.mgdL;
        EXPECT_EQ(text.unitLine(english), c.unitLine) << c.mgdL;
    }
    const TargetRange range{70, 180};
    // With no status given, it is derived from the value. Both ends of the target count as in
    // range, and 54 itself is low, not urgent low.
    EXPECT_EQ(ReadingLabelText::shownStatus(54, range, std::nullopt), RangeStatus::low);
    EXPECT_EQ(ReadingLabelText::shownStatus(70, range, std::nullopt), RangeStatus::inRange);
    EXPECT_EQ(ReadingLabelText::shownStatus(180, range, std::nullopt), RangeStatus::inRange);
    // Above 250 is very high even when the target reaches 300, so that limit takes precedence over
    // the target range.
    EXPECT_EQ(ReadingLabelText::shownStatus(250.1, TargetRange{70, 300}, std::nullopt), RangeStatus::veryHigh);
    // A status that is passed in wins over the derived one, which would be in range for 100.
    EXPECT_EQ(ReadingLabelText::shownStatus(100, range, RangeStatus::urgentLow), RangeStatus::urgentLow);

    const ReadingLabelText text{112, RangeStatus::inRange, at(2026, 1, 19, 9, 41), GlucoseUnit::mgdL};
    EXPECT_EQ(text.singleLineDetail(english, utc), "mg/dL \u00B7 In range \u00B7 9:41\u202FAM");
    EXPECT_EQ(text.spoken(english, utc), "112 milligrams per deciliter, in range, at 9:41\u202FAM");

    // The label shows a reading's own date on the local clock.
    RenderContext c;
    c.timeZone = utc;
    c.serviceClockOffset = 120;
    // The service's clock runs 120 s ahead, so a reading stamped 9:43 is announced as 9:41. No
    // status is given either: urgent low follows from the value 30, which is spoken as below 40.
    const GlucoseChartReadingLabel label{{at(2026, 1, 19, 9, 43), 30, std::nullopt}, range, GlucoseUnit::mgdL, std::nullopt};
    EXPECT_EQ(label.accessibility(c).label, "Selected reading");
    EXPECT_EQ(label.accessibility(c).value, "below 40 milligrams per deciliter, urgent low, at 9:41\u202FAM");
}

TEST(ReadingLabel, CalloutStaysInsideThePlot)
{
    // The plot spans x from 10 to 310. A callout 100 wide centred on 300 would run from 250 to
    // 350, so it is shifted to start at 210.
    const QRectF plot(10, 0, 300, 100);
    EXPECT_DOUBLE_EQ(ChartCallout::placedLeft(160, 100, plot), 110); // centred
    EXPECT_DOUBLE_EQ(ChartCallout::placedLeft(20, 100, plot), 10);   // would start left of the plot
    EXPECT_DOUBLE_EQ(ChartCallout::placedLeft(300, 100, plot), 210); // would end right of it
    // When both edges cannot be respected, the right one wins: 310 − 400 = −90, although that lies
    // left of the plot's start at 10.
    EXPECT_DOUBLE_EQ(ChartCallout::placedLeft(160, 400, plot), -90); // wider: ends at the right edge
    EXPECT_EQ(CalloutMetrics::forStyle(ChartStyle::full), (CalloutMetrics{46, false}));
    EXPECT_EQ(CalloutMetrics::forStyle(ChartStyle::compact), (CalloutMetrics{24, true}));
}
