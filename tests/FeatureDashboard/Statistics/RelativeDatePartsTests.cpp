// Naming a moment relative to now: today, yesterday or a short date, in the calendar of a
// time zone, across midnight and a daylight-saving change.
#include "../DashboardTestSupport.h"
#include "FeatureDashboard/Statistics/RelativeDateParts.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "TestSupport/Locales.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace FeatureDashboard;

namespace {

const QTimeZone berlin("Europe/Berlin");
using TestSupport::english;
using TestSupport::german;

Date at(int year, int month, int day, int hour, int minute, int second = 0, const QTimeZone& zone = berlin)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone).toSecsSinceEpoch();
}

QString clock(Date date, const QLocale& locale) { return corla::GlucoseText::time(date, locale, berlin); }

} // namespace

TEST(RelativeDateParts, AcrossMidnightInTwoLocales)
{
    const Date now = at(2026, 1, 14, 9, 30); // a Wednesday
    struct Case {
        const char* name;
        Date date;
        std::optional<const char*> englishDay;
        std::optional<const char*> germanDay;
    };
    for (const Case& c : std::vector<Case>{
             {"midnight starting today", at(2026, 1, 14, 0, 0), std::nullopt, std::nullopt},
             {"a second before that midnight", at(2026, 1, 13, 23, 59, 59), "yesterday", "yesterday"},
             {"two calendar days before", at(2026, 1, 12, 8, 5), "Mon, Jan 12", "Mo., 12. Jan."},
             {"the calendar day after", at(2026, 1, 15, 0, 1), "Thu, Jan 15", "Do., 15. Jan."}}) {
        for (const auto& [locale, day] : {std::pair{english, c.englishDay}, std::pair{german, c.germanDay}}) {
            const RelativeDateParts parts = relativeDayAndTime(c.date, now, berlin, locale);
            EXPECT_EQ(parts.day.has_value(), day.has_value()) << c.name;
            if (day && parts.day) {
                EXPECT_EQ(*parts.day, QString::fromUtf8(*day)) << c.name << " " << locale.name().toStdString();
            }
            EXPECT_EQ(parts.isYesterday, day && std::string(*day) == "yesterday") << c.name;
            EXPECT_EQ(parts.time, clock(c.date, locale)) << c.name;
        }
    }
}

TEST(RelativeDateParts, PhrasingsOfEachDay)
{
    const Date now = at(2026, 1, 14, 9, 30);
    const Date today = at(2026, 1, 14, 0, 0);
    const Date yesterday = at(2026, 1, 13, 23, 59, 59);
    const Date earlier = at(2026, 1, 12, 8, 5);
    const auto parts = [&](Date d) { return relativeDayAndTime(d, now, berlin, english); };

    EXPECT_EQ(parts(today).captionText(), "Today at " + clock(today, english));
    EXPECT_EQ(parts(today).sentenceText(), "at " + clock(today, english));
    EXPECT_EQ(parts(today).dayAndTimeText(), clock(today, english));

    EXPECT_EQ(parts(yesterday).captionText(), "Yesterday at " + clock(yesterday, english));
    EXPECT_EQ(dayAndTimePhrase(parts(yesterday)), "yesterday at " + clock(yesterday, english));
    EXPECT_EQ(parts(yesterday).dayAndTimeText(), "yesterday at " + clock(yesterday, english));

    EXPECT_EQ(parts(earlier).captionText(), "Mon, Jan 12 at " + clock(earlier, english));
    EXPECT_EQ(parts(earlier).sentenceText(), "on Mon, Jan 12 at " + clock(earlier, english));
    EXPECT_EQ(untilText(earlier, now, berlin, english), "Mon, Jan 12 at " + clock(earlier, english));
}

// The spring change in Berlin makes 29 March 2026 a day of 23 hours: shortly after the
// following midnight, a time early on the 29th is still yesterday although more than 23
// hours lie between, and the 28th is not, although less than 48 hours lie between.
TEST(RelativeDateParts, DaylightSavingDaysAreCalendarDays)
{
    const Date now = at(2026, 3, 30, 0, 30);
    const RelativeDateParts early = relativeDayAndTime(at(2026, 3, 29, 0, 10), now, berlin, german);
    EXPECT_TRUE(early.isYesterday);
    const RelativeDateParts before = relativeDayAndTime(at(2026, 3, 28, 23, 50), now, berlin, german);
    EXPECT_FALSE(before.isYesterday);
    EXPECT_EQ(before.day, QStringLiteral("Sa., 28. März"));
    EXPECT_EQ(before.time, QStringLiteral("23:50"));

    // The autumn change repeats an hour; a time in the repeated hour is still the same day.
    const Date autumnNow = at(2026, 10, 25, 23, 0);
    EXPECT_EQ(relativeDayAndTime(autumnNow - 21 * 3600.0, autumnNow, berlin, english).day, std::nullopt);
}

TEST(RelativeDateParts, TheSameInstantIsNamedByTheCalendarsTimeZone)
{
    const QTimeZone newYork("America/New_York");
    const Date now = at(2026, 1, 14, 3, 0);  // 21:00 the day before in New York
    const Date date = at(2026, 1, 13, 22, 0); // 16:00 in New York
    EXPECT_TRUE(relativeDayAndTime(date, now, berlin, english).isYesterday);
    EXPECT_EQ(relativeDayAndTime(date, now, newYork, english).day, std::nullopt);
}
