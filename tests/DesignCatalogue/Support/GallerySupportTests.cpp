/*
 * Pins down the sample data behind the gallery: a fixed present moment, generated histories in
 * several shapes, status bands and the change between readings. Most history tests take
 * galleryNow() once and reuse it, because ages are measured back from that moment. A latest
 * reading passed to the generator becomes the end of the history, and the values before it bend
 * toward it.
 */
#include "DesignCatalogue/Support/GallerySupport.h"

#include "CorlaCore/DemoDataSource.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <ctime>

#include <gtest/gtest.h>

using namespace corla;

namespace {

/// Sets the process's time zone for one test and puts the old one back.
class ZoneOverride {
public:
    // The old value is read in the initialisers, before the body overwrites it.
    explicit ZoneOverride(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone rules, and tzset makes it read TZ again.
        tzset();
    }
    ~ZoneOverride()
    {
        // A variable that was unset has to be removed again. Putting back an empty string would
        // leave TZ set, which is a different state.
        if (had_) {
            qputenv("TZ", old_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

GlucoseReading at(Date date, double mgdL, std::optional<TrendArrow> trend = std::nullopt)
{
    return {date, mgdL, trend};
}

} // namespace

TEST(GalleryNow, IsTheSameLocalMomentInEveryZone)
{
    // Builds the expected moment from UTC parts, so the expectation does not depend on the zone
    // being tested.
    const auto utcSeconds = [](int hour) {
        return static_cast<Date>(QDateTime(QDate(2026, 10, 29), QTime(hour, 7, 30), QTimeZone::utc()).toSecsSinceEpoch());
    };
    {
        ZoneOverride utc("UTC");
        // The fixed moment is 14:07:30 on the local clock. In UTC that is hour 14, and in Berlin,
        // one hour ahead, the same clock time falls at 13:07:30 UTC.
        EXPECT_EQ(galleryNow(), utcSeconds(14));
        EXPECT_EQ(galleryNow(), galleryNow());
    }
    {
        // Central European Time is back to UTC+1 on 29 October.
        ZoneOverride berlin("Europe/Berlin");
        EXPECT_EQ(galleryNow(), utcSeconds(13));
    }
}

TEST(GalleryHistory, ShapesKeepTheirGapAndClampRange)
{
    const Date now = galleryNow();
    struct Case {
        GalleryHistoryShape shape;
        double lowest;
        double highest;
        bool hasGap;
    };
    // The typical and quiet days stay within 40 to 400, while the extremes may go from 30 to 440.
    // Only the typical day has a gap.
    for (const Case& c : {Case{GalleryHistoryShape::typicalDay, 40, 400, true},
             Case{GalleryHistoryShape::quiet, 40, 400, false}, Case{GalleryHistoryShape::extremes, 30, 440, false}}) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        const auto day = galleryHistory(now, std::nullopt, c.shape, 12);
        ASSERT_GT(day.size(), 100u);
        bool gapSeen = false;
        for (std::size_t i = 0; i < day.size(); ++i) {
            const double minutes = (now - day[i].date) / 60;
            // The gap covers ages from 160 to 212 minutes, and no reading of the typical day may
            // fall inside it.
            EXPECT_FALSE(c.hasGap && minutes >= 160 && minutes <= 212) << minutes;
            EXPECT_GE(day[i].mgdL, c.lowest);
            EXPECT_LE(day[i].mgdL, c.highest);
            EXPECT_EQ(day[i].mgdL, std::round(day[i].mgdL));
            EXPECT_FALSE(day[i].trend.has_value());
            if (i > 0) {
                // Neighbours are normally at most 300 seconds apart, so a longer step anywhere
                // counts as a gap. This also proves that the other two shapes have none.
                gapSeen = gapSeen || day[i].date - day[i - 1].date > 300;
            }
        }
        EXPECT_EQ(gapSeen, c.hasGap);
    }
}

TEST(GalleryHistory, ExtremesRunPastTheSensorLimits)
{
    const auto day = galleryHistory(galleryNow(), std::nullopt, GalleryHistoryShape::extremes, 12);
    const auto [low, high] = std::minmax_element(
        day.begin(), day.end(), [](const GlucoseReading& a, const GlucoseReading& b) { return a.mgdL < b.mgdL; });
    EXPECT_GT(high->mgdL, 400);
    EXPECT_LT(low->mgdL, 70);
}

TEST(GalleryHistory, EndsWithTheLatestReadingAndBendsIntoIt)
{
    const Date now = galleryNow();
    const GlucoseReading latest = at(now - 30, 66, TrendArrow::falling);
    const auto day = galleryHistory(now, latest, GalleryHistoryShape::typicalDay, 12);
    ASSERT_GE(day.size(), 2u);
    // The latest reading is kept whole, including its trend, which the generated readings before
    // it lack.
    EXPECT_EQ(day.back(), latest);
    // Stops before the last element, which is the latest reading itself. The strict comparison
    // rules out a generated reading at the same time or later.
    for (std::size_t i = 0; i + 1 < day.size(); ++i) {
        EXPECT_LT(day[i].date, latest.date);
        EXPECT_FALSE(day[i].trend.has_value());
    }
    // The reading just before the latest lies on the falling slope toward it.
    const GlucoseReading& before = day[day.size() - 2];
    const double minutes = (latest.date - before.date) / 60;
    // Falling means 1.4 mg/dL per minute here. Five minutes before a latest value of 66, the line
    // stands at 73, and rounding and blending may move the reading by up to 3.
    EXPECT_NEAR(before.mgdL, latest.mgdL + 1.4 * minutes, 3);
}

TEST(GalleryHistory, AsksForALittleMoreThanTheSpan)
{
    // The request is the span in days plus 0.05, which is 72 minutes: 12 hours give 0.5 + 0.05 and
    // 3 hours give 0.125 + 0.05.
    for (const auto& [hours, days] : {std::pair{12.0, 0.55}, std::pair{24.0, 1.05}, std::pair{3.0, 0.175}}) {
        EXPECT_DOUBLE_EQ(galleryHistoryDays(hours), days) << hours;
    }
    // Without a latest reading nothing is dropped by date: the day reaches the demo's newest.
    const Date now = galleryNow();
    // Uses the same 0.175 days that a three hour gallery history asks for, so both lists must have
    // equal length.
    const auto base = DemoDataSource::history(DemoScenario::steady, 0.175, now, systemLocalCalendar());
    const auto day = galleryHistory(now, std::nullopt, GalleryHistoryShape::quiet, 3);
    ASSERT_EQ(day.size(), base.size());
    EXPECT_EQ(day.back().date, base.back().date);
}

TEST(GalleryStatus, BandsAgainstThePersonsRange)
{
    GlucoseFeed feed;
    feed.patient.targetRange = TargetRange::standard;
    // Without a current reading there is no status, even though the range is known.
    EXPECT_EQ(galleryStatus(feed), std::nullopt);
    // The values stand in pairs on either side of each limit. 54 is already low and no longer
    // urgent, 70 and 180 both belong to the range, and 250 is still high.
    for (const auto& [value, status] : std::initializer_list<std::pair<double, RangeStatus>>{
             {53, RangeStatus::urgentLow}, {54, RangeStatus::low}, {69, RangeStatus::low}, {70, RangeStatus::inRange},
             {180, RangeStatus::inRange}, {181, RangeStatus::high}, {250, RangeStatus::high},
             {251, RangeStatus::veryHigh}}) {
        feed.current = at(0, value);
        EXPECT_EQ(galleryStatus(feed), status) << value;
    }
}

TEST(GalleryDelta, ReachesBackAtLeastFourMinutes)
{
    struct Case {
        const char* name;
        std::vector<GlucoseReading> readings;
        std::optional<double> delta;
    };
    const std::vector<Case> cases{
        {"none", {}, std::nullopt},
        {"one", {at(1000, 100)}, std::nullopt},
        {"five minutes apart", {at(400, 90), at(700, 100), at(1000, 104)}, 4},
        {"a minute apart", {at(700, 90), at(760, 92), at(820, 95), at(880, 99), at(940, 100), at(1000, 104)}, 12},
        {"too close", {at(800, 90), at(1000, 100)}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(galleryDelta(c.readings), c.delta) << c.name;
    }
    GlucoseFeed feed;
    feed.history = {at(400, 90), at(700, 100)};
    feed.current = at(1000, 108);
    // The feed's current reading is not in its history, but it still counts as the newest: 108 -
    // 100 gives 8.
    EXPECT_EQ(galleryDelta(feed), 8);
}
