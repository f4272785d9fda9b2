/*
 * Pins the wording of glucose values, changes, durations, ages, clock times and whole readings,
 * both written and spoken. Inputs are in mg/dL and seconds; the unit, locale and time zone are
 * passed in, so the results do not depend on the machine's settings. spokenReading() comes last
 * because it combines the others: value, trend, band and age, with the freshness deciding which of
 * them may be said. Many expected strings hold special spaces, dashes or a true minus sign, so an
 * edit that looks the same can still fail.
 */
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "TestSupport/Locales.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

using namespace corla;
namespace GT = corla::GlucoseText;

namespace {
using TestSupport::english;
using TestSupport::german;
constexpr GlucoseUnit mg = GlucoseUnit::mgdL;
constexpr GlucoseUnit mmol = GlucoseUnit::mmolL;
using TestSupport::utc;

// Date counts seconds since the Unix epoch. Fixing the zone to UTC keeps the expected times the
// same wherever the tests run.
Date utcDate(int y, int mo, int d, int h, int mi)
{
    return static_cast<Date>(QDateTime(QDate(y, mo, d), QTime(h, mi), utc).toSecsSinceEpoch());
}
} // namespace

TEST(GlucoseText, LocaleNumberSymbolsComeFromQLocale)
{
    EXPECT_EQ(numberSymbols(english).decimalSeparator, ".");
    EXPECT_EQ(numberSymbols(german).decimalSeparator, ",");
    const NumberSymbols arabic = numberSymbols(QLocale(QLocale::Arabic, QLocale::Egypt));
    // The zero digit is checked because the digits themselves vary by locale, so code that builds
    // numbers cannot assume ASCII.
    EXPECT_EQ(arabic.zeroDigit, U'\u0660');
}

TEST(GlucoseText, Values)
{
    struct Case {
        double mgdL;
        GlucoseUnit unit;
        const QLocale* locale;
        const char* value;
        const char* withUnit;
    };
    // The limits of 40 and 400 are tested on the raw mg/dL value, before rounding or conversion:
    // 39.9 would show as 40, yet reads LO. 120 / 18.0182 is 6.66, shown as 6.7. The no-break space
    // keeps number and unit together, and the word joiner after the slash stops a line break
    // inside the unit.
    const Case cases[] = {
        {39.9, mg, &english, "LO", "LO\u00a0mg/\u2060dL"},
        {40, mg, &english, "40", "40\u00a0mg/\u2060dL"},
        {40, mmol, &english, "2.2", "2.2\u00a0mmol/\u2060L"},
        {120, mmol, &english, "6.7", "6.7\u00a0mmol/\u2060L"},
        {120, mmol, &german, "6,7", "6,7\u00a0mmol/\u2060L"},
        {400, mg, &english, "400", "400\u00a0mg/\u2060dL"},
        {400.4, mg, &english, "HI", "HI\u00a0mg/\u2060dL"}, // would format as 400
        {30, mmol, &english, "LO", "LO\u00a0mmol/\u2060L"},
        {112.5, mg, &english, "112", "112\u00a0mg/\u2060dL"}, // ties to even
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GT::value(c.mgdL, c.unit, *c.locale), QString::fromUtf8(c.value)) << c.mgdL;
        EXPECT_EQ(GT::valueWithUnit(c.mgdL, c.unit, *c.locale), QString::fromUtf8(c.withUnit)) << c.mgdL;
    }
    EXPECT_EQ(GT::spokenValue(120, mg, english), "120 milligrams per deciliter");
    // Beyond a limit, the limit is spoken and not the reading: 400 / 18.0182 is 22.2 for 450, and
    // 40 gives 2.2 for 30.
    EXPECT_EQ(GT::spokenValue(450, mmol, english), "above 22.2 millimoles per liter");
    EXPECT_EQ(GT::spokenValue(30, mmol, english), "below 2.2 millimoles per liter");
    EXPECT_EQ(GT::spokenValue(38, mg, english), "below 40 milligrams per deciliter");
}

TEST(GlucoseText, BandSpans)
{
    const TargetRange standard = TargetRange::standard;
    // Neighbouring bands must not show the same edge, so the next one starts a shown step further
    // on. In mmol/L, 180 shows as 10.0 and high starts at 10.1; converting 181 directly gives
    // 10.05 before rounding down to 10.0 and would repeat the edge.
    const std::pair<RangeStatus, std::pair<const char*, const char*>> rows[] = {
        {RangeStatus::urgentLow, {"< 54", "< 3.0"}},
        {RangeStatus::low, {"54\u201369", "3.0\u20133.8"}},
        {RangeStatus::inRange, {"70\u2013180", "3.9\u201310.0"}},
        {RangeStatus::high, {"181\u2013250", "10.1\u201313.9"}},
        {RangeStatus::veryHigh, {"> 250", "> 13.9"}},
    };
    for (const auto& [status, texts] : rows) {
        EXPECT_EQ(GT::band(status, standard, mg, english), QString::fromUtf8(texts.first));
        EXPECT_EQ(GT::band(status, standard, mmol, english), QString::fromUtf8(texts.second));
    }
    // A personal target moves the edges next to the in-range band, 79 and 161, while the outer
    // limits of 54 and 250 stay.
    const TargetRange person(80, 160);
    EXPECT_EQ(GT::band(RangeStatus::low, person, mg, english), QStringLiteral("54\u201379"));
    EXPECT_EQ(GT::band(RangeStatus::high, person, mg, english), QStringLiteral("161\u2013250"));
    EXPECT_EQ(GT::band(RangeStatus::inRange, standard, mmol, german), QStringLiteral("3,9\u201310,0"));
}

TEST(GlucoseText, PercentsAndGoals)
{
    EXPECT_EQ(GT::percent(0.004, english), "<1%");
    EXPECT_EQ(GT::percent(0, english), "0%");
    EXPECT_EQ(GT::percent(0.25, english), "25%");
    EXPECT_EQ(GT::percent(0.005, english), "0%") << "half a percent rounds to even";
    EXPECT_EQ(GT::percent(1, english), "100%");
    EXPECT_EQ(GT::percent(0.25, german), QStringLiteral("25\u00A0%")) << "the locale's pattern";
    // goal() takes a percentage that is already formatted, so the caller picks the locale and
    // precision of the number.
    EXPECT_EQ(GT::goal(">", GT::percent(0.7, english)), "Goal >70%");
    EXPECT_EQ(GT::goal("<", "4%"), "Goal <4%");
}

TEST(GlucoseText, Changes)
{
    // The sign is chosen after rounding: 0.4 becomes 0 and gets the plus-minus sign, not a plus.
    // Halves go away from zero, so 2.5 and -2.5 give 3 in both directions, whereas value() rounds
    // halves to even.
    EXPECT_EQ(GT::delta(0.4, mg, english), QStringLiteral("\u00B10"));
    EXPECT_EQ(GT::delta(2.5, mg, english), "+3");
    EXPECT_EQ(GT::delta(-2.5, mg, english), QStringLiteral("\u22123"));
    EXPECT_EQ(GT::delta(-4, mmol, english), QStringLiteral("\u22120.2"));
    // 0.9 / 18.0182 is just under 0.05, so it shows as zero, and the decimal stays.
    EXPECT_EQ(GT::delta(0.9, mmol, german), QStringLiteral("\u00B10,0"));

}

// The unit is said in the singular after a plain "1" only, whichever the direction; a shown
// decimal ("1.0") keeps the plural, as English has it.
TEST(GlucoseText, SpokenChanges)
{
    struct Case {
        double mgdL;
        GlucoseUnit unit;
        const QLocale& locale;
        const char* spoken;
    };
    // The wording depends on the rounded number: 1.4 is said as 1 and takes the singular, -1.5
    // becomes 2, and 0.4 counts as unchanged. The direction is a word, so the number itself
    // carries no sign. The German locale changes the decimal separator but not the English words.
    const Case cases[] = {
        {0.4, mg, english, "unchanged"},
        {-0.3, mg, english, "unchanged"},
        {2.5, mg, english, "up 3 milligrams per deciliter"},
        {1, mg, english, "up 1 milligram per deciliter"},
        {-1, mg, english, "down 1 milligram per deciliter"},
        {1.4, mg, english, "up 1 milligram per deciliter"},
        {-1.5, mg, english, "down 2 milligrams per deciliter"},
        {-4, mmol, english, "down 0.2 millimoles per liter"},
        {18.0182, mmol, english, "up 1.0 millimoles per liter"},
        {-18.0182, mmol, german, "down 1,0 millimoles per liter"},
        {2, mmol, english, "up 0.1 millimoles per liter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoken);
        EXPECT_EQ(GT::spokenDelta(c.mgdL, c.unit, c.locale), c.spoken);
    }
}

TEST(GlucoseText, Durations)
{
    // Seconds are cut off, not rounded, so 119 is still 1 min. At most the two largest units
    // appear and a zero second unit is dropped: 90'060 is a day, an hour and a minute, shown as "1
    // d 1 h". Negative and NaN input falls into the lowest text.
    const std::pair<double, const char*> shortCases[] = {
        {-30, "< 1 min"}, {59, "< 1 min"}, {119, "1 min"}, {300, "5 min"}, {3600, "1 h"}, {7200, "2 h"},
        {3660, "1 h 1 min"}, {86'399, "23 h 59 min"}, {86'400, "1 d"}, {90'000, "1 d 1 h"},
        {90'060, "1 d 1 h"}, {std::nan(""), "< 1 min"},
    };
    for (const auto& [seconds, text] : shortCases) {
        EXPECT_EQ(GT::shortDuration(seconds), QString::fromUtf8(text)) << seconds;
    }
    // The spoken form makes the same cuts but needs singular and plural for each part, as in "1
    // hour 1 minute" and "1 day 2 hours".
    const std::pair<double, const char*> spokenCases[] = {
        {0, "less than a minute"}, {60, "1 minute"}, {150, "2 minutes"}, {3660, "1 hour 1 minute"},
        {7200, "2 hours"}, {94'200, "1 day 2 hours"}, {172'800, "2 days"}, {90'060, "1 day 1 hour"},
        {-5, "less than a minute"},
    };
    for (const auto& [seconds, text] : spokenCases) {
        EXPECT_EQ(GT::spokenDuration(seconds), QString::fromUtf8(text)) << seconds;
    }
    // The system never makes an infinite duration; it must still not be undefined behaviour.
    EXPECT_FALSE(GT::shortDuration(std::numeric_limits<double>::infinity()).isEmpty());
}

TEST(GlucoseText, AgesCutToWholeHoursFromThreeHours)
{
    // 10'799 seconds still shows its 59 minutes; one second later the minutes go, and 12'000,
    // which is 3 h 20 min, reads "3 h". From a day on, the short and spoken forms count days and
    // hours, while the written one uses the locale's relative words.
    const std::tuple<double, const char*, const char*, const char*> cases[] = {
        // age, short, spoken, written
        {30, "now", "just now", "Just now"},
        {720, "12 min", "12 minutes ago", "12 min ago"},
        {7500, "2 h 5 min", "2 hours 5 minutes ago", "2 h 5 min ago"},
        {10'799, "2 h 59 min", "2 hours 59 minutes ago", "2 h 59 min ago"},
        {10'800, "3 h", "3 hours ago", "3 h ago"},
        {12'000, "3 h", "3 hours ago", "3 h ago"},
        {18'000, "5 h", "5 hours ago", "5 h ago"},
        {94'200, "1 d 2 h", "1 day 2 hours ago", "yesterday"},
        {3 * 86'400.0 + 100, "3 d", "3 days ago", "3 days ago"},
    };
    const Date since = utcDate(2026, 3, 10, 9, 0);
    for (const auto& [age, shortText, spoken, written] : cases) {
        EXPECT_EQ(GT::shortAge(age), QString::fromUtf8(shortText)) << age;
        EXPECT_EQ(GT::spokenAge(age), QString::fromUtf8(spoken)) << age;
        EXPECT_EQ(GT::age(age, since, english), QString::fromUtf8(written)) << age;
    }
    // Exactly 86'400 seconds already counts as a day, so the relative word appears and not an hour
    // count.
    EXPECT_EQ(GT::age(86'400, since, german), "gestern");
}

TEST(GlucoseText, ClockTimesAndDays)
{
    const Date evening = utcDate(2026, 1, 12, 21, 41);
    // The space before PM is a narrow no-break space, U+202F, and an ordinary one would not match.
    EXPECT_EQ(GT::time(evening, english, utc), QStringLiteral("9:41\u202FPM"));
    EXPECT_EQ(GT::time(evening, german, utc), "21:41");
    // Berlin is an hour ahead of UTC in January, so 21:41 becomes 22:41.
    EXPECT_EQ(GT::time(evening, english, QTimeZone("Europe/Berlin")), QStringLiteral("10:41\u202FPM"));

    const Date now = utcDate(2026, 1, 19, 12, 0); // a Monday
    EXPECT_EQ(GT::dayAndTime(utcDate(2026, 1, 19, 7, 5), now, english, utc), QStringLiteral("today at 7:05\u202FAM"));
    EXPECT_EQ(GT::dayAndTime(utcDate(2026, 1, 18, 21, 41), now, english, utc),
              QStringLiteral("yesterday at 9:41\u202FPM"));
    // This is 12.5 hours after now, yet it is called tomorrow because midnight lies between:
    // calendar days are counted, not elapsed hours.
    EXPECT_EQ(GT::dayAndTime(utcDate(2026, 1, 20, 0, 30), now, english, utc),
              QStringLiteral("tomorrow at 12:30\u202FAM"));
    EXPECT_EQ(GT::dayAndTime(utcDate(2026, 1, 13, 7, 5), now, english, utc),
              QStringLiteral("Tuesday at 7:05\u202FAM")) << "six days back: the weekday";
    EXPECT_EQ(GT::dayAndTime(utcDate(2026, 1, 12, 7, 5), now, english, utc),
              QStringLiteral("Mon, Jan 12 at 7:05\u202FAM")) << "seven days back: weekday, day and month";
    // Six days ahead is treated like six days back, with the weekday alone.
    EXPECT_EQ(GT::dayAndTime(utcDate(2026, 1, 25, 7, 5), now, english, utc), QStringLiteral("Sunday at 7:05\u202FAM"));
    // Days are counted in the calendar's own zone: 23:30 UTC on the 18th is already the 19th
    // in Berlin.
    EXPECT_EQ(GT::dayAndTime(utcDate(2026, 1, 18, 23, 30), now, german, QTimeZone("Europe/Berlin")),
              "heute at 00:30");
}

TEST(GlucoseText, SpokenReadings)
{
    // Without a value nothing else is said, even though a trend, a band and an age are passed in.
    EXPECT_EQ(GT::spokenReading(std::nullopt, mg, TrendArrow::rising, RangeStatus::inRange, Freshness::stale(400), 400,
                                english),
              "No reading");
    // The missing trend and band are left out without a placeholder. 420 seconds from the
    // freshness give the 7 minutes.
    EXPECT_EQ(GT::spokenReading(120, mg, std::nullopt, std::nullopt, Freshness::stale(420), 30, english),
              "120 milligrams per deciliter, out of date, measured 7 minutes ago")
        << "the freshness's own age, not the age argument";
    // Signal loss withholds the value, trend and band, so an old number cannot be heard as a
    // current one. Its own 1500 seconds give the 25 minutes, not the 10 passed as age.
    EXPECT_EQ(GT::spokenReading(120, mg, TrendArrow::rising, RangeStatus::inRange, Freshness::signalLoss(1500), 10,
                                english),
              "No current reading. Last reading 25 minutes ago");
    // A fresh reading has no age of its own, so the age argument is used: 120 seconds, 2 minutes.
    EXPECT_EQ(GT::spokenReading(120, mg, TrendArrow::rising, RangeStatus::inRange, Freshness::fresh(), 120, english),
              "120 milligrams per deciliter, rising, in range, 2 minutes ago");
    // An unknown trend is spoken as unavailable, unlike a nullopt trend, which is skipped. A
    // nullopt age drops the closing "ago" part.
    EXPECT_EQ(GT::spokenReading(120, mg, TrendArrow::unknown, RangeStatus::urgentLow, Freshness::fresh(), std::nullopt,
                                english),
              "120 milligrams per deciliter, trend unavailable, urgent low");
    EXPECT_EQ(GT::spokenReading(38, mg, std::nullopt, std::nullopt, Freshness::fresh(), std::nullopt, english),
              "below 40 milligrams per deciliter");
}
