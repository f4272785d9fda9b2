#include "CorlaDesign/Chart/Model/ChartText.h"
#include "CorlaDesign/Chart/Views/GlucoseChart.h"
#include "CorlaDesign/Chart/Views/StatTile.h"
#include "CorlaDesign/Chart/Views/TimeInRangeBar.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include "../ChartScenes.h"

#include <gtest/gtest.h>

using namespace corla;
using namespace corla::ChartScenes;

namespace {
RenderContext live(Date now)
{
    RenderContext c;
    c.now = now;
    c.timeZone = QTimeZone::utc();
    return c;
}
} // namespace

TEST(GlucoseChart, LiveModeRedrawsWhenTheNewestReadingTurnsAMinuteOlder)
{
    GlucoseChart c = chart({{moment - 100, 120, std::nullopt}, {moment - 40, 125, std::nullopt},
                            {moment - 400, 118, std::nullopt}},
                           GlucoseChart::Style::compact, 3 * 3600);
    c.now.reset();
    // Out of order: the greatest date counts, not the last element.
    EXPECT_EQ(c.nextRedraw(live(moment)), moment - 40 + 60);
    EXPECT_EQ(c.nextRedraw(live(moment + 20)), moment - 40 + 120);
    // On the local clock: a reading 30 s ahead on the service's clock ages from 30 s earlier.
    RenderContext ahead = live(moment);
    ahead.serviceClockOffset = 30;
    EXPECT_EQ(c.nextRedraw(ahead), moment - 70 + 120);
    // Without readings: every whole minute of the clock.
    c.readings.clear();
    EXPECT_EQ(c.nextRedraw(live(moment + 12)), moment + 60);
    // A fixed instant never ages.
    c.now = moment;
    EXPECT_FALSE(c.nextRedraw(live(moment)));
}

TEST(GlucoseChart, ModelAtTheLocalDatesWithTheDefaultClassification)
{
    GlucoseChart c = chart({{moment - 300, 54, std::nullopt}, {moment - 600, 250, std::nullopt}},
                           GlucoseChart::Style::full, 3 * 3600);
    c.targetRange = TargetRange{60, 200};
    RenderContext ctx = live(moment);
    ctx.serviceClockOffset = 90;
    const GlucoseChartModel m = c.model(ctx);
    ASSERT_EQ(m.points.size(), 2U);
    EXPECT_DOUBLE_EQ(m.points[1].date, moment - 390); // the reading's date minus the offset
    EXPECT_EQ(m.points[1].status, RangeStatus::low);  // 54 is not urgent low
    EXPECT_EQ(m.points[0].status, RangeStatus::high); // 250 is not very high
    // A given classification wins.
    c.status = [](double) { return RangeStatus::veryHigh; };
    EXPECT_EQ(c.model(ctx).points[1].status, RangeStatus::veryHigh);
    // A selection holds readings' own dates; the body works on local ones.
    c.highlightedDate = moment - 300;
    const GlucoseChartBody body = c.body(ctx, c.highlightedDate);
    ASSERT_TRUE(body.selectedPoint());
    EXPECT_DOUBLE_EQ(body.selectedPoint()->date, moment - 390);
    EXPECT_EQ(c.accessibility(ctx).label, "Glucose chart");
    c.style = GlucoseChart::Style::sparkline;
    EXPECT_EQ(c.accessibility(ctx).label, "Glucose trend");
}

TEST(GlucoseChart, HourLabelsInTheLocalesClock)
{
    const Date threePM = ChartTest::at(2026, 1, 19, 15, 0);
    EXPECT_EQ(ChartText::hour(threePM, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()),
              "3\u202FPM");
    EXPECT_EQ(ChartText::hour(threePM, QLocale(QLocale::English, QLocale::UnitedKingdom), QTimeZone::utc()), "15");
    EXPECT_EQ(ChartText::hour(threePM, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("Europe/Berlin")),
              "4\u202FPM");
}

TEST(GlucoseChart, DrawsAtAnySizeWithoutFault)
{
    // Sizes a layout may hand out while it settles: nothing, a sliver, less than the axes.
    // The sanitizers watch the drawing; the image keeps the size asked for.
    const std::vector<QSizeF> sizes{{0, 0}, {1, 1}, {5, 300}, {300, 5}, {40, 20}, {2000, 40}};
    const RenderContext c = live(moment);
    for (const Scene& scene : scenes()) {
        for (const QSizeF& size : sizes) {
            const QImage image = OffscreenRenderer::render(scene.view, c, 2, size);
            if (!size.isEmpty()) {
                EXPECT_EQ(image.width(), static_cast<int>(size.width() * 2)) << scene.name.toStdString();
            }
        }
    }
    for (const Scene& scene : statisticScenes()) {
        for (const QSizeF& size : sizes) {
            OffscreenRenderer::render(scene.view, c, 1, size);
        }
    }
}
