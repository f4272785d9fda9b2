#include "CorlaDesign/Foundation/ReadingClock.h"
#include "CorlaDesign/Rendering/ViewHost.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corla;

namespace {

// A content that records what it was built from.
struct AgeProbe {
    ReadingAge age;

    QSizeF sizeThatFits(const RenderContext&) const { return {10, 10}; }
    void paint(QPainter&, const QRectF&, const RenderContext&) const {}
    AccessibleText accessibility(const RenderContext&) const
    {
        QString kind = age.freshness.kind() == Freshness::Kind::fresh   ? QStringLiteral("fresh")
                       : age.freshness.kind() == Freshness::Kind::stale ? QStringLiteral("stale")
                                                                        : QStringLiteral("lost");
        return {kind, age.age ? QString::number(*age.age) : QStringLiteral("none")};
    }
};

auto probe = [](ReadingAge a) { return AgeProbe{a}; };

std::vector<Date> take(ReadingAgeSchedule::Entries entries, int n)
{
    std::vector<Date> dates;
    for (int i = 0; i < n; ++i) {
        dates.push_back(entries());
    }
    return dates;
}

constexpr Date t10h = 36'000; // 10:00:00 on the first day of 1970, as seconds
} // namespace

TEST(ReadingAgeSchedule, DatesFallOnWholeMinutesOfTheReadingsAge)
{
    struct Case {
        Date reading, start;
        std::vector<Date> expected;
    };
    const Case cases[] = {
        {t10h, t10h, {t10h, t10h + 60, t10h + 120, t10h + 180}},
        {t10h, t10h + 120, {t10h + 120, t10h + 180, t10h + 240}}, // start on a whole minute: never twice
        {t10h + 20, t10h + 185, {t10h + 185, t10h + 200, t10h + 260, t10h + 320}},
        {t10h + 30, t10h + 10, {t10h + 10, t10h + 30, t10h + 90, t10h + 150}}, // start before the reading
    };
    for (const Case& c : cases) {
        const ReadingAgeSchedule schedule(c.reading);
        EXPECT_EQ(take(schedule.entries(c.start), static_cast<int>(c.expected.size())), c.expected);
        EXPECT_EQ(take(schedule.entries(c.start, ReadingAgeSchedule::Mode::lowFrequency),
                       static_cast<int>(c.expected.size())),
                  c.expected)
            << "the mode changes nothing";
    }
}

TEST(ReadingAgeSchedule, StrictlyIncreasingAtRealisticDates)
{
    // Dates carry fractions; where the schedule crosses 2^31 s (January 2038) the spacing of
    // doubles doubles, and "reading + whole minutes" rounds back onto the date before it.
    const Date reading = 2'147'483'048.000007;
    ReadingAgeSchedule::Entries entries = ReadingAgeSchedule(reading).entries(reading);
    Date previous = entries();
    for (int i = 0; i < 2000; ++i) {
        const Date next = entries();
        ASSERT_GT(next, previous);
        EXPECT_NEAR(std::fmod(next - reading, 60.0) < 30 ? std::fmod(next - reading, 60.0)
                                                         : 60 - std::fmod(next - reading, 60.0),
                    0, 1e-4);
        previous = next;
    }
}

TEST(ReadingAge, ThresholdsIncludeTheirMinute)
{
    const std::pair<double, Freshness> cases[] = {
        {299, Freshness::fresh()},
        {300, Freshness::stale(300)},
        {1199, Freshness::stale(1199)},
        {1200, Freshness::signalLoss(1200)},
    };
    for (const auto& [age, freshness] : cases) {
        const ReadingAge a = ReadingAge::at(t10h, t10h + age);
        EXPECT_EQ(a.freshness, freshness) << age;
        EXPECT_EQ(a.age, age);
    }
    const ReadingAge future = ReadingAge::at(t10h + 30, t10h + 10);
    EXPECT_TRUE(future.freshness.isFresh());
    EXPECT_EQ(future.age, 0.0);
}

TEST(ReadingClock, BuildsItsContentForTheRightMoment)
{
    RenderContext live;
    live.now = t10h + 400;

    // No reading date: the fallback, no age, even with a fixed moment.
    const ReadingClock none{std::nullopt, std::optional<Date>(t10h + 5000), Freshness::stale(420), probe};
    EXPECT_EQ(none.accessibility(live), (AccessibleText{"stale", "none"}));
    EXPECT_EQ(none.nextRedraw(live), std::nullopt) << "time passing does not change it";

    // A fixed moment wins over the context's and installs no schedule.
    const ReadingClock fixed{std::optional<Date>(t10h), std::optional<Date>(t10h + 1250), Freshness::fresh(), probe};
    EXPECT_EQ(fixed.accessibility(live).label, "lost");
    EXPECT_EQ(fixed.nextRedraw(live), std::nullopt);

    // Live: the context's moment, and a redraw at the next whole minute of age.
    const ReadingClock clock{std::optional<Date>(t10h), std::nullopt, Freshness::fresh(), probe};
    EXPECT_EQ(clock.accessibility(live), (AccessibleText{"stale", "400"}));
    EXPECT_EQ(clock.nextRedraw(live), t10h + 420);
}

// Reading dates are the service's clock; the age is measured on the local clock.
TEST(ReadingClock, ComparesTheReadingsLocalDateWithTheLocalClock)
{
    RenderContext c;
    c.serviceClockOffset = 90; // the service runs 90 s ahead
    c.now = t10h + 200;        // local
    const ReadingClock clock{std::optional<Date>(t10h + 90 + 30), std::nullopt, Freshness::fresh(), probe};
    // Local reading date 10:00:30: 170 s old, next whole minute of age at 10:03:30.
    EXPECT_EQ(clock.accessibility(c), (AccessibleText{"fresh", "170"}));
    EXPECT_EQ(clock.nextRedraw(c), t10h + 210);
}

TEST(ReadingClock, HostRedrawsOnTheMinuteTheReadingAges)
{
    Date now = t10h + 299;
    ViewHost host(ReadingClock{std::optional<Date>(t10h), std::nullopt, Freshness::fresh(), probe});
    host.setClock([&now] { return now; });
    EXPECT_EQ(host.accessibleText().label, "fresh");
    EXPECT_EQ(host.scheduledRedraw(), t10h + 300);

    now = t10h + 300; // the redraw timer fires
    host.redrawNow();
    EXPECT_EQ(host.accessibleText(), (AccessibleText{"stale", "300"}));
    EXPECT_EQ(host.scheduledRedraw(), t10h + 360);

    now = t10h + 1200;
    host.redrawNow();
    EXPECT_EQ(host.accessibleText().label, "lost");

    // Drawn for a fixed moment, the host plans nothing.
    RenderContext fixed;
    fixed.now = t10h + 10;
    host.setContext(fixed);
    EXPECT_EQ(host.accessibleText().label, "fresh");
    EXPECT_EQ(host.scheduledRedraw(), std::nullopt);
}
