/*
 * Checks the numbers and texts the gallery pages work out before drawing: contrast verdicts, token
 * rows, the selected chart reading, captions and sample feeds. Inputs sit on or just beside a
 * limit, so a changed comparison or rounding shows up as a failure. Time-dependent helpers are
 * given now as an argument. A test that builds a page or sample from galleryNow() must query it
 * with that same moment, or the ages no longer match.
 */
#include "DesignCatalogue/Pages/GalleryCards.h"
#include "DesignCatalogue/Pages/GalleryCharts.h"
#include "DesignCatalogue/Pages/GalleryExtremes.h"
#include "DesignCatalogue/Pages/GalleryTokens.h"
#include "DesignCatalogue/Pages/GalleryValues.h"

#include "CorlaDesign/Foundation/ColorMath.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"

#include <gtest/gtest.h>

using namespace corla;

TEST(PaletteGallery, ContrastMarksDecideOnTheRatioNotOnWhatIsPrinted)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        double ratio;
        double threshold;
        bool passes;
        const char* printed;
    };
    for (const Case& c : {Case{4.5, 4.5, true, "4.50:1"}, Case{4.4999, 4.5, false, "4.50:1"},
             Case{2.996, 3, false, "3.00:1"}, Case{3, 3, true, "3.00:1"}, Case{21, 4.5, true, "21.00:1"}}) {
        const ContrastRow row{QStringLiteral("Ink"), c.ratio, c.threshold};
        EXPECT_EQ(row.passes(), c.passes) << c.ratio;
        EXPECT_EQ(ratioText(c.ratio, english), QString::fromUtf8(c.printed));
    }
    // The decimal sign follows the locale passed in, not the one of the machine running the test.
    EXPECT_EQ(ratioText(4.5, german), QStringLiteral("4,50:1"));
    EXPECT_EQ(hexText(0x00A1B2), QStringLiteral("#00A1B2"));
    // The top byte of the colour is dropped, so an opaque QRgb prints the same six digits as a
    // plain RGB number.
    EXPECT_EQ(hexText(0xFF000000u | 0x0000FF), QStringLiteral("#0000FF"));
}

TEST(PaletteGallery, EachCardMeasuresItsOwnVariantAgainstItsThresholds)
{
    for (PaletteVariant variant : {PaletteVariant::light, PaletteVariant::dark}) {
        for (RangeStatus status : allRangeStatuses) {
            // The swatch takes the normal variant and its increased contrast partner, but the rows
            // are measured against the normal one, as the ratios below confirm.
            const StatusSwatch swatch(status, variant, increasedContrast(variant));
            const auto rows = swatch.contrastRows();
            // Stops here on a wrong count, since the checks below index the rows directly.
            ASSERT_EQ(rows.size(), 3u);
            EXPECT_EQ(rows[0].label, QStringLiteral("Fill"));
            EXPECT_EQ(rows[0].threshold, 3);
            // The ink on an urgent low fill has to reach 4.5, while the other statuses need 3.
            EXPECT_EQ(rows[1].threshold, status == RangeStatus::urgentLow ? 4.5 : 3);
            EXPECT_EQ(rows[2].threshold, 4.5);
            const auto hex = [&](GlucoseColorRole role) { return GlucosePalette::hex(role, status, variant); };
            EXPECT_DOUBLE_EQ(rows[1].ratio, WCAG::contrast(hex(GlucoseColorRole::ink), hex(GlucoseColorRole::fill)));
            // Text can stand on several surfaces, so the row reports the least favourable of them.
            EXPECT_DOUBLE_EQ(rows[2].ratio, WCAG::worstAgainstSurfaces(hex(GlucoseColorRole::text), variant));
        }
    }
    RenderContext dark;
    dark.colorScheme = ColorScheme::dark;
    // The pair is ordered: the normal variant first, then the one with increased contrast.
    EXPECT_EQ(PaletteGallery::variants(dark), std::pair(PaletteVariant::dark, PaletteVariant::darkIncreasedContrast));
    EXPECT_EQ(PaletteGallery::variants(RenderContext()),
        std::pair(PaletteVariant::light, PaletteVariant::lightIncreasedContrast));
    EXPECT_EQ(PaletteGallery::shownRoles().size(), 8u);
}

TEST(TokensGallery, SpacingRowsFollowTheTokens)
{
    const auto rows = TokensGallery::spacingRows();
    // The order counts as well as the values, because rows are compared by index.
    const std::vector<double> expected{2, 4, 8, 12, 16, 24, 32, 48};
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].points, expected[i]);
    }
    EXPECT_EQ(TokensGallery::motionRows().size(), 5u);
    EXPECT_EQ(TokensGallery::sizeLabel(GlucoseValueSize::menuBar), QStringLiteral("Menu bar"));
}

// The selection picks the reading nearest to the pointed moment, after leaving out readings older
// than the window. minutesAgo counts back from now, so a negative value points into the future.
// With no pointed moment or no history there is no selection.
TEST(HostHeaderChartCard, SelectsTheNearestReadingInsideTheWindow)
{
    const Date now = 100'000;
    std::vector<GlucoseReading> history;
    // Readings stand every 300 seconds from 70,000 to 99,700. The extra one at 99,970 is off that
    // grid, so it can be told apart as the latest.
    for (Date d = now - 30'000; d <= now - 60; d += 300) {
        history.push_back({d, 100, std::nullopt});
    }
    history.push_back({now - 30, 112, TrendArrow::stable});
    struct Case {
        const char* name;
        double hours;
        std::optional<double> minutesAgo;
        std::optional<Date> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"nothing selected", 8, std::nullopt, std::nullopt},
             {"between two readings, the nearer", 8, 100.5, now - 6'000},
             {"a tie goes to the earlier", 9, (30'000 - 150.0) / 60, now - 30'000},
             {"before the window: its oldest reading", 2, 400, now - 30'000 + 76 * 300},
             {"in the future: the latest reading", 8, -30, now - 30},
         }) {
        const auto selected = HostHeaderChartCard::selectedReading(history, now, c.hours, c.minutesAgo);
        EXPECT_EQ(selected ? std::optional(selected->date) : std::nullopt, c.expected) << c.name;
    }
    EXPECT_EQ(HostHeaderChartCard::selectedReading({}, now, 24, 10), std::nullopt);
    EXPECT_EQ(FullChartGallery::title(12), QStringLiteral("Last 12 Hours"));
    // Part hours are cut off and not rounded, so 24.9 stays at 24.
    EXPECT_EQ(FullChartGallery::title(24.9), QStringLiteral("Last 24 Hours"));
}

TEST(ExtremesGallery, HighlightsTheMiddleReadingAboveTheCeiling)
{
    // Gives the values times 300, 600, 900 and so on, so an expected date tells which value was
    // chosen.
    const auto day = [](std::initializer_list<double> values) {
        std::vector<GlucoseReading> readings;
        Date d = 0;
        for (double v : values) {
            readings.push_back({d += 300, v, std::nullopt});
        }
        return readings;
    };
    // 401, 420 and 410 are above 400, and the middle one is the third reading, at 900.
    EXPECT_EQ(ExtremesGallery::highlightedDate(day({300, 401, 420, 410, 200})), 900);
    // With two readings above the ceiling the later one is taken. 400 itself does not count as
    // above, as the next check also shows.
    EXPECT_EQ(ExtremesGallery::highlightedDate(day({401, 420, 400})), 600);
    EXPECT_EQ(ExtremesGallery::highlightedDate(day({400, 399})), std::nullopt);
    const auto samples = ExtremesGallery::menuBarSamples();
    ASSERT_EQ(samples.size(), 7u);
    EXPECT_EQ(samples.front().first, 38);
    EXPECT_EQ(samples.back().first, 412);
    // The real extremes day reaches over 400, so its chart has a highlighted reading.
    const Date now = galleryNow();
    const auto extremes = galleryHistory(now, galleryFeed(DemoScenario::steady, now).current, GalleryHistoryShape::extremes, 12);
    EXPECT_TRUE(ExtremesGallery::highlightedDate(extremes).has_value());
}

TEST(ValueStatesGallery, LastReadingCaptionFromTwentyMinutes)
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const QTimeZone utc = QTimeZone::utc();
    const Date now = 1'800'000'000;
    // At 1,199 seconds there is no caption yet. One second more makes twenty full minutes and
    // brings it.
    EXPECT_EQ(ValueStatesGallery::lastReadingCaption({now - 1'199, 131, std::nullopt}, now, locale, utc), std::nullopt);
    const auto caption = ValueStatesGallery::lastReadingCaption({now - 1'200, 131, std::nullopt}, now, locale, utc);
    ASSERT_TRUE(caption);
    // Only the start is compared, which leaves the clock time out of the check. A no-break space
    // and a word joiner keep the number and its unit from being split across lines.
    EXPECT_TRUE(caption->startsWith(QStringLiteral("Last reading 131\u00a0mg/\u2060dL at "))) << caption->toStdString();
    // Values beyond the sensor's limits are spoken of as LO and HI, so 38 and 412 must not appear
    // as numbers.
    EXPECT_TRUE(ValueStatesGallery::lastReadingCaption({now - 3'000, 38, std::nullopt}, now, locale, utc)
                    ->startsWith(QStringLiteral("Last reading LO\u00a0mg/\u2060dL")));
    EXPECT_TRUE(ValueStatesGallery::lastReadingCaption({now - 3'000, 412, std::nullopt}, now, locale, utc)
                    ->startsWith(QStringLiteral("Last reading HI\u00a0mg/\u2060dL")));
}

TEST(SensorLifeGallery, SamplesStandWhereTheirCardsSay)
{
    const Date now = galleryNow();
    const SensorLifeGallery page(now);
    using S = SensorLifeGallery::Sample;
    EXPECT_EQ(SensorLifeGallery::standardSerial().size(), 10u);
    EXPECT_EQ(SensorLifeGallery::secondSerial().size(), 10u);
    EXPECT_NE(SensorLifeGallery::standardSerial(), SensorLifeGallery::secondSerial());
    EXPECT_TRUE(page.sensor(S::warmingUp).isWarmingUp(now));
    // Times left are in seconds: 5 hours and 18 minutes are 19,080. A sensor that has just ended
    // reports 0.
    EXPECT_EQ(page.sensor(S::lastDay).remaining(now), 5 * 3600 + 18 * 60);
    EXPECT_EQ(page.sensor(S::justEnded).remaining(now), 0);
    // Fifteen days of 86,400 seconds.
    EXPECT_EQ(page.sensor(S::fifteenDay).lifetime, 1'296'000);
    EXPECT_EQ(page.sensor(S::fifteenDay).serialNumber, SensorLifeGallery::secondSerial());
    EXPECT_FALSE(page.sensor(S::undated).activatedAt.has_value());
    EXPECT_FALSE(page.sensor(S::undated).serialNumber.has_value());
}

TEST(StatisticsGallery, NewSensorReadingsAreFilteredByDate)
{
    const Date now = 100'000;
    const std::vector<GlucoseReading> day{{now - 18'001, 100, std::nullopt}, {now - 18'000, 110, std::nullopt},
        {now - 60, 120, std::nullopt}};
    // The limit is inclusive: the reading exactly 18,000 seconds old stays, and the one a second
    // older goes.
    const auto kept = StatisticsGallery::since(day, now, 18'000);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.front().mgdL, 110);
    const auto samples = StatisticsGallery(galleryNow()).samples();
    EXPECT_TRUE(samples.day && samples.fourteenDays && samples.newSensor);
    // A new sensor has covered only part of the period, so its sample must stay below 0.7.
    EXPECT_LT(samples.newSensor->coverage, 0.7);
}

TEST(SampleSurfaces, FreshnessAndChartReadingsComeFromTheFeed)
{
    const Date now = galleryNow();
    const GlucoseFeed rising = galleryFeed(DemoScenario::risingHigh, now);
    const CompactPopoverSample fresh(rising, now, std::nullopt);
    EXPECT_EQ(fresh.header(), CompactPopoverSample::Header::fresh);
    EXPECT_EQ(fresh.facts().chartReadings.back(), *rising.current);
    EXPECT_TRUE(fresh.facts().change.has_value());
    // A paused chip wins over fresh data: the feed is the same one that gave a fresh header above.
    EXPECT_EQ(CompactPopoverSample(rising, now, std::nullopt, std::nullopt, StatusChipKind::paused()).header(),
        CompactPopoverSample::Header::paused);
    EXPECT_EQ(CompactPopoverSample(galleryFeed(DemoScenario::stale, now), now, std::nullopt).header(),
        CompactPopoverSample::Header::notCurrent);
    // An empty history given is used unchanged: no readings, no change.
    const SmallWidgetSample empty(rising, now, std::vector<GlucoseReading>{});
    EXPECT_TRUE(empty.facts().chartReadings.empty());
    EXPECT_FALSE(empty.facts().change.has_value());
    // A feed with a patient but no current reading must not count as fresh.
    GlucoseFeed none;
    none.patient = rising.patient;
    EXPECT_FALSE(SmallWidgetSample(none, now).facts().fresh);
    // The old feed's newest reading is 14 hours and a minute old.
    const GalleryOldFeed old = GalleryOldFeed::make(now, now - 50'400, 124, 6);
    ASSERT_TRUE(old.feed.current);
    EXPECT_EQ(now - old.feed.current->date, 50'460);
    EXPECT_EQ(old.feed.current->mgdL, 124);
}
