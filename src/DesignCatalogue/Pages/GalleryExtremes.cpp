/*
 * Builds two catalogue pages from demo data: one for readings under 40 or over 400 mg/dL, one for
 * the reading views inside 360 pt panels. Each page holds a single now, and its feeds, histories,
 * reading ages and charts are measured from it, so one rendering stays consistent. A body first
 * gets a demo feed, then a history built with that feed's current reading, and hands both to the
 * views. The pages share chartOf, while the first also relies on its static helpers for the
 * menu-bar samples and the chart's highlighted moment.
 */
#include "DesignCatalogue/Pages/GalleryExtremes.h"

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/GlucoseStatistics.h"
#include "CorlaDesign/Chart/Views/GlucoseChart.h"
#include "CorlaDesign/Chart/Views/TimeInRangeBar.h"
#include "CorlaDesign/Views/ErrorBanner.h"
#include "CorlaDesign/Views/FreshnessLabel.h"
#include "CorlaDesign/Views/GlucoseReadout.h"
#include "CorlaDesign/Views/SensorLifeView.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "DesignCatalogue/Pages/GalleryCards.h"
#include "DesignCatalogue/Pages/GalleryValues.h"

#include <cmath>

namespace corla {

using namespace kit;

// Ordered from lowest to highest, with both ends beyond the sensor's limits: 38 is under 40 and
// 412 is over 400. body draws the whole list once per unit, so an added sample lengthens each row.
std::vector<std::pair<double, TrendArrow>> ExtremesGallery::menuBarSamples()
{
    return {{38, TrendArrow::fallingQuickly}, {49, TrendArrow::fallingQuickly}, {66, TrendArrow::falling},
        {112, TrendArrow::stable}, {198, TrendArrow::rising}, {286, TrendArrow::risingQuickly}, {412, TrendArrow::stable}};
}

// Collects the dates in the order given and takes the one at half the count. Of four high
// readings, index 4 / 2 = 2 picks the third; of five, index 2 is the exact middle. Nothing is
// sorted here, so the day has to be in time order for the result to be the middle in time.
std::optional<Date> ExtremesGallery::highlightedDate(const std::vector<GlucoseReading>& day)
{
    std::vector<Date> high;
    for (const GlucoseReading& r : day) {
        // The comparison is strict: a reading of exactly 400 is not collected.
        if (r.mgdL > 400) {
            high.push_back(r.date);
        }
    }
    // Without this return, an empty list would be indexed at 0, past its end.
    if (high.empty()) {
        return std::nullopt;
    }
    return high[high.size() / 2];
}

namespace {

// Sets the chart fields that both pages need. The readings come by value and are moved into the
// chart, so the caller's vector stays intact; the extremes page passes the same day to
// highlightedDate in the same call.
GlucoseChart chartOf(std::vector<GlucoseReading> readings, const TargetRange& range, ChartStyle style, Date now,
    std::optional<QString> title, std::optional<Date> highlighted)
{
    GlucoseChart c;
    c.readings = std::move(readings);
    c.targetRange = range;
    // 12 hours in seconds (12 × 3,600). It matches the 12 hours of history requested for both
    // charts and their "Last 12 Hours" titles, so these have to change together.
    c.window = 43'200;
    c.style = style;
    c.now = now;
    c.title = std::move(title);
    c.highlightedDate = highlighted;
    return c;
}

El readout(double mgdL, TrendArrow trend, GlucoseUnit unit, GlucoseValueSize size, Freshness freshness, RangeStatus status)
{
    return view(GlucoseReadout(mgdL, trend, unit, size, freshness, status, GlucoseValueStyle::neutral, false));
}

} // namespace

El ExtremesGallery::body(const RenderContext&) const
{
    const TargetRange range = DemoDataSource::patient().targetRange;
    const GlucoseFeed feed = galleryFeed(DemoScenario::steady, now);
    const auto day = galleryHistory(now, feed.current, GalleryHistoryShape::extremes, 12);

    const Freshness stale = Freshness::stale(480);
    const El hero = vstack(HAlign::trailing, 12,
        {readout(38, TrendArrow::fallingQuickly, GlucoseUnit::mgdL, GlucoseValueSize::hero, Freshness::fresh(),
             RangeStatus::urgentLow),
            readout(412, TrendArrow::risingQuickly, GlucoseUnit::mgdL, GlucoseValueSize::hero, Freshness::fresh(),
                RangeStatus::veryHigh)});
    GridSpec largeSpec;
    largeSpec.horizontalSpacing = 24;
    largeSpec.verticalSpacing = 12;
    largeSpec.alignment = HAlign::trailing;
    // The status is passed by hand, not worked out from the value, so each call has to keep the
    // two in step: 38 with urgentLow, 412 with veryHigh.
    const auto large = [&](double v, TrendArrow t, Freshness f, RangeStatus s) {
        return readout(v, t, GlucoseUnit::mmolL, GlucoseValueSize::large, f, s);
    };
    // One row per value and one column per freshness, which puts the current and the stale form of
    // a value side by side.
    const El largeGrid = grid(largeSpec,
        {{{large(38, TrendArrow::falling, Freshness::fresh(), RangeStatus::urgentLow),
             large(38, TrendArrow::falling, stale, RangeStatus::urgentLow)}},
            {{large(412, TrendArrow::stable, Freshness::fresh(), RangeStatus::veryHigh),
                large(412, TrendArrow::stable, stale, RangeStatus::veryHigh)}}});

    std::vector<El> unitRows;
    for (GlucoseUnit unit : allGlucoseUnits) {
        std::vector<El> samples;
        // The sample values stay in mg/dL for both units; the unit travels beside the reading.
        // Each reading is dated 40 seconds before now.
        for (const auto& [value, trend] : menuBarSamples()) {
            samples.push_back(embed(MenuBarSample(GlucoseReading{now - 40, value, trend}, unit, now)));
        }
        unitRows.push_back(hstack(VAlign::center, 12, samples));
    }
    // Only the height is fixed, at 250; the width is left open.
    const El chartCard = galleryCard(vstack(HAlign::leading, 4,
        {text(QStringLiteral("Last 12 Hours"), Font::corlaCardTitle()),
            fixed(greedy(chartOf(day, range, ChartStyle::full, now, std::nullopt, highlightedDate(day))), std::nullopt,
                250)}));

    return GalleryPage{QStringLiteral("Beyond the Sensor’s Range"),
        QStringLiteral("Under 40 or over 400 mg/dL the sensor reports LO or HI, never a number, and the unit carries the "
                       "limit. Charts plot those readings at the limit and name them in the callout."),
        vstack(HAlign::leading, 24,
            {hstack(VAlign::top, 32,
                 {GallerySection{QStringLiteral("Hero · mg/dL"), hero}.element(),
                     GallerySection{QStringLiteral("Large · mmol/L, current and stale"), largeGrid}.element()}),
                GallerySection{QStringLiteral("Menu bar · status-tinted, every status; a current urgent low is set on its "
                                              "own capsule"),
                    vstack(HAlign::leading, 8, unitRows)}
                    .element(),
                chartCard})}
        .element();
}

El NarrowGallery::body(const RenderContext&) const
{
    const TargetRange range = DemoDataSource::patient().targetRange;
    const GlucoseFeed falling = galleryFeed(DemoScenario::fallingLow, now);
    const auto fallingDay = galleryHistory(now, falling.current, GalleryHistoryShape::typicalDay, 12);
    // The panel mixes two feeds: readings and chart come from the falling scenario, the sensor and
    // the statistics from the steady one.
    const GlucoseFeed steady = galleryFeed(DemoScenario::steady, now);
    const auto steadyDay = galleryHistory(now, steady.current, GalleryHistoryShape::typicalDay, 24);
    // The interval starts 86,400 seconds before now and lasts equally long, so it ends at now and
    // covers the 24 hours of steadyDay. The result is optional, and without it the time-in-range
    // cards are left out.
    const std::optional<GlucoseStatistics> statistics =
        GlucoseStatistics::compute(steadyDay, range, DateInterval{now - 86'400, 86'400}, 300);

    std::vector<El> trailing;
    // The chip appears only when the feed yields a status. The freshness label below is added
    // either way and gets an empty date when there is no current reading.
    if (const auto status = galleryStatus(falling)) {
        trailing.push_back(view(StatusChip(StatusChipKind::glucose(*status), StatusChip::Size::small)));
    }
    trailing.push_back(view(FreshnessLabel{
        falling.current ? std::optional(falling.current->date) : std::nullopt, now, true, font(TextStyle::caption)}));
    const El header = hstack(VAlign::center, 8,
        {view(GlucoseReadout::fromReading(falling.current, range, GlucoseUnit::mgdL, GlucoseValueSize::large, now,
             GlucoseValueStyle::neutral, false)),
            spacer(8), vstack(HAlign::trailing, 2, trailing)});
    ErrorBanner banner = ErrorBanner::forError(CorlaError::network("Offline"), ErrorBanner::Style::compact);
    // The panel's content is padded by 16 on both sides, which leaves 360 − 32 = 328 for the
    // banner. The sensor view gets the same width, so a new padding has to be carried into both.
    banner.width = panelWidth - 32;
    // The padding sits inside the fixed width, so the panel measures 360 in total, not 360 plus
    // its margins.
    const El panel = onCard(fixed(padding(vstack(HAlign::leading, 12,
                                               {header,
                                                   fixed(greedy(chartOf(fallingDay, range, ChartStyle::compact, now,
                                                             QStringLiteral("Last 12 Hours"), std::nullopt)),
                                                       std::nullopt, 150),
                                                   horizontalDivider(),
                                                   view(SensorLifeView{steady.patient.sensor,
                                                       SensorLifeView::Style::compact, now, panelWidth - 32}),
                                                   view(banner)}),
                                       16),
                                 panelWidth, std::nullopt),
        CardSurface{24, CorlaColor::solidGlass, Corla::Elevation::floating});

    std::vector<El> cards;
    if (statistics) {
        // Both cards draw the same statistics and differ only in title and unit.
        for (const auto& [title, unit] : {std::pair{QStringLiteral("Today"), GlucoseUnit::mgdL},
                 std::pair{QStringLiteral("Today · mmol/L"), GlucoseUnit::mmolL}}) {
            cards.push_back(galleryCard(vstack(HAlign::leading, 12,
                {text(title, Font::corlaCardTitle()),
                    timeInRangeBar(TimeInRangeBar(
                        statistics->timeInRange, range, unit, TimeInRangeBar::Style::full, std::nullopt))})));
        }
    }
    return GalleryPage{QStringLiteral("At Popover Width"),
        QStringLiteral("360 pt panels. The time-in-range legend turns into one row per band as soon as a column would "
                       "truncate."),
        hstack(VAlign::top, 24,
            {panel, fixed(vstack(HAlign::leading, 12, cards), panelWidth, std::nullopt, Alignment::topLeading())})}
        .element();
}

} // namespace corla
