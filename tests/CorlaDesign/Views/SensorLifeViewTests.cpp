/*
 * These tests pin down how a sensor's age turns into a phase, and how that phase turns into words,
 * bars and redraw times. Phases are computed from an activation time, a lifetime and a warm-up,
 * while the wording tests build their phases by hand so that text is checked apart from the
 * arithmetic. The last test joins both: a view works out its content from a render context,
 * including the service's clock offset. Every moment is passed in explicitly, so no result depends
 * on when the tests run.
 */
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Views/SensorLifeView.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace corla;

namespace {

// Moments and durations are both counted in seconds, so these can be added directly to a Date.
constexpr double day = 86'400;
constexpr double hour = 3'600;

// UTC keeps the expected clock times the same on a machine in another time zone. Passing
// std::nullopt leaves the context without a moment.
RenderContext utcAt(std::optional<Date> now)
{
    RenderContext c;
    c.now = now;
    c.timeZone = QTimeZone::utc();
    return c;
}

Date sensorUtcDate(int y, int mo, int d, int h, int mi)
{
    return static_cast<Date>(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch());
}

// The defaults describe a 14-day sensor with an hour of warm-up. An activation of std::nullopt
// stands for a sensor whose start was not reported.
SensorInfo sensor(std::optional<Date> activatedAt, double lifetime = 14 * day, double warmup = hour)
{
    return SensorInfo { std::nullopt, activatedAt, lifetime, warmup };
}

} // namespace

TEST(SensorPhase, PhaseAtEachMomentOfTheLife)
{
    const Date a = 1'000'000;
    using P = SensorPhase;
    // A name is carried along because the rows share one loop and a failure would otherwise not
    // say which row it came from.
    struct Case {
        const char* name;
        std::optional<SensorInfo> sensor;
        Date now;
        SensorPhase phase;
    };
    // Progress counts from activation, warm-up included: one hour into 14 days is 1/336. The day
    // number is the count of whole days elapsed plus one, capped at the total, so 14 days 8 hours
    // into a life of 14 days 9 hours is still day 14. The total is the lifetime rounded to whole
    // days, at least 1: 14.5 gives 15, 14.375 gives 14, six hours give 1. Exactly one day left
    // already counts as ending soon; one second more is still active.
    const Case cases[] = {
        { "no sensor", std::nullopt, a, P::unknown() },
        { "no activation", sensor(std::nullopt), a, P::unknown() },
        { "no lifetime", sensor(a, 0), a + 10, P::unknown() },
        { "warming up without a lifetime", sensor(a, 0), a + 60, P::unknown() },
        { "NaN lifetime", sensor(a, std::numeric_limits<double>::quiet_NaN()), a, P::unknown() },
        { "half warmed up", sensor(a), a + 1800, P::warmingUp(0.5, 1800, a + hour) },
        { "before activation", sensor(a), a - 600, P::warmingUp(0, hour + 600, a + hour) },
        { "warm-up just over", sensor(a), a + hour,
            P::active(1, 14, hour / (14 * day), 14 * day - hour, a + 14 * day) },
        { "day 2 begins", sensor(a), a + day, P::active(2, 14, 1.0 / 14, 13 * day, a + 14 * day) },
        { "14 days 12 hours: day 15", sensor(a, 14.5 * day), a + 14 * day,
            P::endingSoon(15, 15, 14 / 14.5, 0.5 * day, a + 14.5 * day) },
        { "14 days 9 hours: day 14 lasts 33 hours", sensor(a, 14 * day + 9 * hour), a + 14 * day + 8 * hour,
            P::endingSoon(14, 14, (14 * day + 8 * hour) / (14 * day + 9 * hour), hour, a + 14 * day + 9 * hour) },
        { "exactly a day left", sensor(a), a + 13 * day, P::endingSoon(14, 14, 13.0 / 14, day, a + 14 * day) },
        { "a day and a second left", sensor(a), a + 13 * day - 1,
            P::active(13, 14, (13 * day - 1) / (14 * day), day + 1, a + 14 * day) },
        { "ended exactly", sensor(a), a + 14 * day, P::ended(a + 14 * day, 14) },
        { "ended long ago", sensor(a), a + 40 * day, P::ended(a + 14 * day, 14) },
        { "six hours of life", sensor(a, 6 * hour, 0), a + hour, P::endingSoon(1, 1, 1.0 / 6, 5 * hour, a + 6 * hour) },
        { "absurd lifetime", sensor(a, 1e300), a + 2 * hour, P::unknown() },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const SensorPhase p = SensorPhase::of(k.sensor, k.now);
        // Fields are compared one by one so that the computed fractions can have a tolerance,
        // while the phase and the day numbers must match exactly.
        EXPECT_EQ(p.which, k.phase.which);
        EXPECT_EQ(p.day, k.phase.day);
        EXPECT_EQ(p.totalDays, k.phase.totalDays);
        EXPECT_NEAR(p.progress, k.phase.progress, 1e-12);
        EXPECT_NEAR(p.remaining, k.phase.remaining, 1e-6);
        EXPECT_DOUBLE_EQ(p.date, k.phase.date);
    }
    // Thirteen and a half days round up to 14.
    EXPECT_EQ(SensorPhase::of(sensor(a, 13.5 * day), a + 2 * hour).totalDays, 14);
}

TEST(SensorLifeView, TextsOfEachPhase)
{
    // This is a Monday at 9:00. The expected texts follow from it: five hours later is 2:00 PM
    // today, and ten hours earlier is 11:00 PM yesterday.
    const Date now = sensorUtcDate(2026, 1, 19, 9, 0);
    const RenderContext c = utcAt(now);
    // Title to spoken are the expected strings for one phase; emphasised is true for the two
    // phases that ask the user to act, ending soon and ended.
    struct Case {
        SensorPhase phase;
        const char* title;
        const char* symbol;
        const char* status;
        const char* detail;
        const char* compact;
        const char* spoken;
        bool emphasised;
    };
    const Case cases[] = {
        { SensorPhase::warmingUp(0.5, 1800, now + 1800), "Sensor Warming Up", "hourglass", "Ready in 30 min",
            "First readings around 9:30\u202FAM", "Warming up \u00B7 ready in 30 min",
            "Warming up, ready in 30 minutes", false },
        { SensorPhase::active(3, 14, 0.2, 11 * day + 2 * hour, sensorUtcDate(2026, 1, 30, 11, 0)), "Sensor",
            "sensor.tag.radiowaves.forward.fill", "Day 3 of 14",
            "11 d 2 h left \u00B7 Ends Fri, Jan 30 at 11:00\u202FAM", "Day 3 of 14 \u00B7 11 d 2 h left",
            "Day 3 of 14, 11 days 2 hours left. Ends Fri, Jan 30 at 11:00\u202FAM", false },
        { SensorPhase::endingSoon(14, 14, 0.95, 5 * hour, now + 5 * hour), "Sensor",
            "sensor.tag.radiowaves.forward.fill", "Ends in 5 h",
            "Day 14 of 14 \u00B7 Ends today at 2:00\u202FPM. Have a new sensor ready.", "Sensor ends in 5 h",
            "Ends in 5 hours, today at 2:00\u202FPM", true },
        { SensorPhase::ended(now - 10 * hour, 14), "Sensor Ended", "sensor.tag.radiowaves.forward", "Replace sensor",
            "Ended yesterday at 11:00\u202FPM. Readings resume once a new sensor is active.",
            "Sensor ended yesterday at 11:00\u202FPM", "Ended yesterday at 11:00\u202FPM. Replace the sensor.", true },
        { SensorPhase::unknown(), "Sensor", "sensor.tag.radiowaves.forward.fill", "Details unavailable",
            "LibreLinkUp did not report when this sensor started.", "Sensor details unavailable", "Details unavailable",
            false },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.status);
        const SensorLifeContent content { k.phase, SensorLifeContent::Style::full, now };
        EXPECT_EQ(content.title(), k.title);
        EXPECT_EQ(content.symbolName(), k.symbol);
        EXPECT_EQ(content.statusText(c), k.status);
        EXPECT_EQ(content.detailText(c), k.detail);
        EXPECT_EQ(content.compactText(c), k.compact);
        EXPECT_EQ(content.spokenSummary(c), k.spoken);
        EXPECT_EQ(content.isEmphasised(), k.emphasised);
        // The label stays "Sensor" even where the title changes to "Sensor Ended"; the state is
        // carried by the value.
        EXPECT_EQ(content.accessibility(c).label, "Sensor");
        EXPECT_EQ(content.accessibility(c).value, k.spoken);
    }
}

TEST(SensorLifeView, TracksFillEvenlyWithTheLifeUsed)
{
    // Fourteen segments of 10 and thirteen gaps of 3 make 179, so the second segment starts at 13.
    const QRectF track(0, 0, 14 * 10 + 13 * 3, 6);
    const auto half = DayTrack { 14, 8, 0.5, false }.segments(track);
    ASSERT_EQ(half.size(), 14u);
    EXPECT_DOUBLE_EQ(half[0].rect.width(), 10);
    EXPECT_DOUBLE_EQ(half[1].rect.left(), 13);
    // Half of 14 days is 7, so indices 0 to 6 are full and the rest are empty, with no partial
    // segment.
    for (std::size_t i = 0; i < 14; ++i) {
        EXPECT_DOUBLE_EQ(half[i].fill, i < 7 ? 1.0 : 0.0) << i;
        EXPECT_FALSE(half[i].outlined);
    }
    // 0.51 × 14 = 7.14: seven full segments, and index 7 is filled to 0.14.
    const auto more = DayTrack { 14, 8, 0.51, false }.segments(track);
    EXPECT_NEAR(more[7].fill, 0.14, 1e-9);
    EXPECT_EQ(DayTrack({ 14, 1, 0.51, false }).segments(track)[7].fill, more[7].fill)
        << "the current day does not matter";

    // Setting the last field outlines a single segment, here index 13, which is both the current
    // and the final day.
    const auto ending = DayTrack { 14, 14, 0.97, true }.segments(track);
    for (std::size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(ending[i].outlined, i == 13) << i;
    }
    // More days than the width can show apart: one bar for the whole life.
    EXPECT_EQ(DayTrack({ 1000, 1, 0.5, false }).segments(QRectF(0, 0, 300, 6)).size(), 1u);

    // The width is the progress times the track, held between 6 and the full track: 0.5 of 200 is
    // 100, and a progress of 2 stops at 200.
    EXPECT_DOUBLE_EQ(WarmupTrack { 0 }.barWidth(200), 6) << "visible from the first moment";
    EXPECT_DOUBLE_EQ(WarmupTrack { 0.5 }.barWidth(200), 100);
    EXPECT_DOUBLE_EQ(WarmupTrack { 2 }.barWidth(200), 200);
}

TEST(SensorLifeView, LiveViewsRedrawEveryMinuteOnTheLocalClock)
{
    const Date now = 2'000'000;
    // The service's clock runs 90 s ahead; the sensor it says started at now + 90 − 1800
    // started 30 minutes ago locally.
    RenderContext c = utcAt(now);
    c.serviceClockOffset = 90;
    // With no moment of its own the view follows the context's clock, which is what makes it live.
    const SensorLifeView live { sensor(now + 90 - 1800), SensorLifeView::Style::compact, std::nullopt };
    const SensorLifeContent content = live.content(c);
    EXPECT_EQ(content.phase.which, SensorPhase::Case::warmingUp);
    EXPECT_DOUBLE_EQ(content.phase.progress, 0.5);
    // The service says 1,998,290 for the start; adding 3,600 of warm-up and taking off the 90 s
    // offset gives 2,001,800, which is now + 1800.
    EXPECT_DOUBLE_EQ(content.phase.date, now + 1800) << "ready at the local moment";
    // The redraw comes a full 60 s later, although now is 20 s past a whole minute.
    EXPECT_EQ(live.nextRedraw(c), now + 60);

    const SensorLifeView fixed { sensor(now - 1800), SensorLifeView::Style::full, now };
    EXPECT_FALSE(fixed.nextRedraw(c)) << "a fixed moment installs no timeline";
    // The context is five days further on, yet the content keeps the moment the view was given.
    EXPECT_DOUBLE_EQ(fixed.content(utcAt(now + 5 * day)).now, now);
}
