/*
 * Checks the wording of alert texts by comparing whole phrases and sentences for fixed inputs. A
 * test pairs a glucose unit with a locale and time zone, then asks for small phrases (durations,
 * readings, rates, days) and for the bodies built from them. The current time is passed in as an
 * argument where a text depends on it, so results don't depend on the clock of the machine. The
 * small phrases come back inside the bodies, so a change to one of them shows up in several tests.
 */
#include "CorlaEngine/Alerts/AlertText.h"
#include "CorlaEngine/Alerts/QtAlertFormatter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace CorlaEngine;
using corla::GlucoseReading;
using corla::GlucoseUnit;
using corla::TrendArrow;
using Kind = GlucoseAlertKind;

namespace {

// 2025-12-15 (a Monday) 12:00:00 UTC.
constexpr Date monday = 1765800000;

// Member order matters: members are initialised in the order they are declared, so formatter must
// stay above text, whose constructor receives it. The defaults give US English and UTC, so a test
// names a locale or zone only when it is the point of the check.
struct Texts {
    QtAlertFormatter formatter;
    AlertText text;
    Texts(GlucoseUnit unit, const char* locale = "en_US", const char* zone = "UTC")
        : formatter(QLocale(QString::fromLatin1(locale)), QTimeZone(QByteArray(zone)))
        , text(unit, formatter)
    {
    }
};

} // namespace

TEST(AlertText, DurationPhraseShowsWholeMinutesInAtMostTwoUnits)
{
    Texts t(GlucoseUnit::mgdL);
    // Seconds are cut, not rounded, to whole minutes, with one minute as the floor: 119 gives 1
    // min, and 0, negative and NaN input give 1 min as well. Once there are days, minutes are
    // dropped rather than paired with them, so 2 days and 60 seconds reads "2 days". A null
    // expectation asks only for a text that isn't empty.
    const std::pair<double, const char*> cases[] = {
        {0, "1 min"},
        {59, "1 min"},
        {119, "1 min"},
        {120, "2 min"},
        {-500, "1 min"},
        {std::numeric_limits<double>::quiet_NaN(), "1 min"},
        {3600, "1 hr"},
        {3900, "1 hr, 5 min"},
        {7199, "1 hr, 59 min"},
        {86400 + 3600 + 60, "1 day, 1 hr"},
        {2 * 86400 + 60, "2 days"},
        {1e300, nullptr}, // absurd spans still format
    };
    for (auto [seconds, expected] : cases) {
        SCOPED_TRACE(seconds);
        const auto phrase = t.text.durationPhrase(seconds);
        if (expected)
            EXPECT_EQ(phrase, expected);
        else
            EXPECT_FALSE(phrase.empty());
    }
    // The unit names and their abbreviations follow the formatter's locale, not only the digits.
    Texts german(GlucoseUnit::mgdL, "de_DE");
    EXPECT_EQ(german.text.durationPhrase(3900), "1 Std., 5 Min.");
}

TEST(AlertText, ReadingAgeAndRatePhrases)
{
    Texts mg(GlucoseUnit::mgdL);
    Texts mmol(GlucoseUnit::mmolL);
    // The no-break space keeps number and unit on one line, and the word joiner after the slash
    // stops a break inside the unit. Both are part of the expected text, so a plain space fails
    // the comparison.
    EXPECT_EQ(mg.text.readingPhrase({0, 52, TrendArrow::fallingQuickly}), "52\u00a0mg/\u2060dL and falling quickly");
    EXPECT_EQ(mg.text.readingPhrase({0, 140, TrendArrow::stable}), "140\u00a0mg/\u2060dL and steady");
    EXPECT_EQ(mg.text.readingPhrase({0, 140, TrendArrow::unknown}), "140\u00a0mg/\u2060dL");
    EXPECT_EQ(mg.text.readingPhrase({0, 140, std::nullopt}), "140\u00a0mg/\u2060dL");
    // 100 / 18.0182 is 5.5499, which prints as 5.5. Dividing by a rounded factor of 18 would give
    // 5.556 and print 5.6.
    EXPECT_EQ(mmol.text.readingPhrase({0, 100, TrendArrow::rising}), "5.5\u00a0mmol/\u2060L and rising");

    // The age is mentioned from exactly 300 seconds on. Younger readings, and an age that is NaN,
    // give an empty list, so a body simply gains no sentence.
    EXPECT_TRUE(mg.text.ageSentences(299.9).empty());
    EXPECT_TRUE(mg.text.ageSentences(std::numeric_limits<double>::quiet_NaN()).empty());
    EXPECT_EQ(mg.text.ageSentences(300), std::vector<std::string>{"Measured 5 min ago."});

    // The sign is dropped, because the sentence around the rate says up or down. In mg/dL a zero
    // decimal disappears (2.04 gives 2), while mmol/L needs finer steps: 2 / 18.0182 is 0.111 and
    // prints as 0.11.
    EXPECT_EQ(mg.text.ratePhrase(2.5), "2.5\u00a0mg/\u2060dL");
    EXPECT_EQ(mg.text.ratePhrase(-3), "3\u00a0mg/\u2060dL");
    EXPECT_EQ(mg.text.ratePhrase(2.04), "2\u00a0mg/\u2060dL");
    EXPECT_EQ(mmol.text.ratePhrase(2), "0.11\u00a0mmol/\u2060L");
    EXPECT_EQ(mmol.text.ratePhrase(-2.5), "0.14\u00a0mmol/\u2060L");
    EXPECT_EQ(mmol.text.ratePhrase(18.0182), "1.0\u00a0mmol/\u2060L");
    Texts german(GlucoseUnit::mmolL, "de_DE");
    EXPECT_EQ(german.text.ratePhrase(2.5), "0,14\u00a0mmol/\u2060L");
    EXPECT_EQ(german.text.readingPhrase({0, 100, std::nullopt}), "5,5\u00a0mmol/\u2060L");
    // The locale's own digits; ties of the rate round to even.
    Texts arabic(GlucoseUnit::mgdL, "ar_EG");
    EXPECT_EQ(arabic.text.readingPhrase({0, 140, std::nullopt}), "١٤٠\u00a0mg/\u2060dL");
    // 2.25 has an exact binary value, so this is a true tie; rounding halves up would print 2.3.
    EXPECT_EQ(mg.text.ratePhrase(2.25), "2.2\u00a0mg/\u2060dL");
}

TEST(AlertText, DayAndTimeInTheTextsTimeZone)
{
    Texts t(GlucoseUnit::mgdL);
    EXPECT_EQ(t.text.dayAndTimePhrase(monday + 3600, monday), "today at 1:00 PM");
    // From Monday noon, a day forward and 12 hours back is midnight on Tuesday; 9 hours 41 minutes
    // are then added.
    EXPECT_EQ(t.text.dayAndTimePhrase(monday + 86400 - 12 * 3600 + 9 * 3600 + 41 * 60, monday), "tomorrow at 9:41 AM");
    // 00:30 on the day after tomorrow, 36.5 hours ahead: the weekday, not "tomorrow".
    EXPECT_EQ(t.text.dayAndTimePhrase(monday + 36 * 3600 + 1800, monday), "Wednesday at 12:30 AM");
    // The day is decided in the text's zone: 23:30 UTC Monday is already Tuesday in Berlin.
    Texts berlin(GlucoseUnit::mgdL, "de_DE", "Europe/Berlin");
    // Berlin is one hour ahead of UTC in December, so the same instant is 00:30 there. The locale
    // changes the clock to 24 hours, but the words around it stay English.
    EXPECT_EQ(berlin.text.dayAndTimePhrase(monday + 11.5 * 3600, monday), "tomorrow at 00:30");
    EXPECT_EQ(t.text.dayAndTimePhrase(monday + 11.5 * 3600, monday), "today at 11:30 PM");
}

TEST(AlertText, SensorEndingBodies)
{
    Texts t(GlucoseUnit::mgdL);
    // An end equal to now already counts as ended. The title takes the seconds left instead of two
    // dates, and switches at the same point: 0 is ended, 1 is still ending.
    EXPECT_EQ(t.text.sensorEndingBody(monday, monday), "Replace the sensor to keep receiving readings.");
    EXPECT_EQ(AlertText::sensorEndingTitle(0), "Sensor ended");
    EXPECT_EQ(AlertText::sensorEndingTitle(1), "Sensor ending soon");
    EXPECT_EQ(t.text.sensorEndingBody(monday + 7199, monday), "The sensor ends in 1 hr, 59 min. Have a new one ready.");
    // From two hours on, the text gives whole hours, rounded down, and adds the clock time that
    // makes up for the lost minutes: 9000 seconds is 2.5 hours, shown as 2 hr with 2:30 PM. One
    // second less than 7200 still gives minutes and no clock time.
    EXPECT_EQ(t.text.sensorEndingBody(monday + 7200, monday),
              "The sensor ends in 2 hr (today at 2:00 PM). Have a new one ready.");
    EXPECT_EQ(t.text.sensorEndingBody(monday + 9000, monday),
              "The sensor ends in 2 hr (today at 2:30 PM). Have a new one ready.");
    // 23 hours ahead, at 9:41 the next morning.
    const Date end = monday + 86400 - 12 * 3600 + 9 * 3600 + 41 * 60;
    EXPECT_EQ(t.text.sensorEndingBody(end, end - 23 * 3600 - 120),
              "The sensor ends in 23 hr (tomorrow at 9:41 AM). Have a new one ready.");
    // The countdown stays in hours past a full day, where durationPhrase would switch to days and
    // hours.
    EXPECT_EQ(t.text.sensorEndingBody(monday + 47 * 3600, monday),
              "The sensor ends in 47 hr (Wednesday at 11:00 AM). Have a new one ready.");
}

TEST(AlertText, GlucoseForecastAndRateBodies)
{
    Texts mg(GlucoseUnit::mgdL);
    Texts mmol(GlucoseUnit::mmolL);
    const GlucoseReading falling{0, 52, TrendArrow::falling};
    // After the reading come the limit, whether the text says "at" the limit, the seconds spent
    // beyond it, and the reading's age. An age of 60 is under 300, so no "Measured" sentence
    // follows.
    EXPECT_EQ(mg.text.glucoseBody(Kind::urgentLow, false, falling, 55, false, 0, 60),
              "52\u00a0mg/\u2060dL and falling. Below the urgent low limit of 55\u00a0mg/\u2060dL.");
    EXPECT_EQ(mg.text.glucoseBody(Kind::urgentLow, false, {0, 55, TrendArrow::stable}, 55, true, 0, 0),
              "55\u00a0mg/\u2060dL and steady. At the urgent low limit of 55\u00a0mg/\u2060dL.");
    // A reminder drops the limit's name and tells how long the state has lasted instead; here 600
    // seconds becomes 10 min.
    EXPECT_EQ(mg.text.glucoseBody(Kind::urgentLow, true, {0, 55, TrendArrow::stable}, 55, true, 600, 0),
              "Still 55\u00a0mg/\u2060dL and steady. At or below 55\u00a0mg/\u2060dL for 10 min.");
    EXPECT_EQ(mg.text.glucoseBody(Kind::high, true, {0, 260, TrendArrow::rising}, 250, false, 3900, 360),
              "Still 260\u00a0mg/\u2060dL and rising. Above 250\u00a0mg/\u2060dL for 1 hr, 5 min. Measured 6 min ago.");
    EXPECT_EQ(mg.text.glucoseBody(Kind::low, false, {0, 68, std::nullopt}, 70, false, 0, 0),
              "68\u00a0mg/\u2060dL. Below the low limit of 70\u00a0mg/\u2060dL.");
    EXPECT_EQ(mmol.text.glucoseBody(Kind::low, false, {0, 69, std::nullopt}, 70, false, 0, 0),
              "3.8\u00a0mmol/\u2060L. Below the low limit of 3.9\u00a0mmol/\u2060L.");
    EXPECT_EQ(AlertText::glucoseTitle(Kind::urgentLow), "Urgent low glucose");
    EXPECT_EQ(AlertText::glucoseTitle(Kind::low), "Low glucose");
    EXPECT_EQ(AlertText::glucoseTitle(Kind::high), "High glucose");

    const GlucoseReading quick{0, 80, TrendArrow::fallingQuickly};
    EXPECT_EQ(mg.text.forecastBody(false, quick, 55, 900, 1200, 0),
              "80\u00a0mg/\u2060dL and falling quickly. Could reach the urgent low limit of 55\u00a0mg/\u2060dL within 15 min.");
    EXPECT_EQ(mg.text.forecastBody(true, quick, 55, 900, 1200, 400),
              "Still 80\u00a0mg/\u2060dL and falling quickly. Could reach 55\u00a0mg/\u2060dL within 15 min. Measured 6 min ago.");
    // The time to the limit is rounded up to steps of five minutes, then capped at the horizon:
    // 601 seconds becomes 15 min, and 0 still gives 5 min. For 950 the step would be 1200, the cap
    // makes it 1000, and whole minutes leave 16.
    const std::tuple<double, double, const char*> windows[] = {
        {0, 1200, "5 min"}, {61, 1200, "5 min"}, {601, 1200, "15 min"}, {950, 1000, "16 min"}, {5000, 1200, "20 min"}};
    for (auto [eta, horizon, expected] : windows) {
        SCOPED_TRACE(eta);
        EXPECT_TRUE(mg.text.forecastBody(false, quick, 55, eta, horizon, 0).ends_with(std::string(expected) + "."));
    }

    EXPECT_EQ(mg.text.rateBody(Kind::fallingFast, false, false, -2.5, {0, 120, std::nullopt}, 60),
              "Down about 2.5\u00a0mg/\u2060dL per minute, now 120\u00a0mg/\u2060dL.");
    // With both flags set the text starts with "Still" and gives the rate as a bound ("more than")
    // instead of an estimate ("about").
    EXPECT_EQ(mg.text.rateBody(Kind::risingFast, true, true, 2, {0, 180, std::nullopt}, 420),
              "Still up more than 2\u00a0mg/\u2060dL per minute, at 180\u00a0mg/\u2060dL. Measured 7 min ago.");
    EXPECT_EQ(mmol.text.rateBody(Kind::fallingFast, false, false, -2, {0, 120, std::nullopt}, 0),
              "Down about 0.11\u00a0mmol/\u2060L per minute, now 6.7\u00a0mmol/\u2060L.");
    EXPECT_EQ(AlertText::rateTitle(Kind::fallingFast), "Glucose falling fast");
    EXPECT_EQ(AlertText::rateTitle(Kind::risingFast), "Glucose rising fast");
}

TEST(AlertText, SignalLossBodiesAndAdvice)
{
    Texts t(GlucoseUnit::mgdL);
    const GlucoseReading last{0, 52, TrendArrow::falling};
    // The arguments after the reading are the seconds of silence, the current time, the last fetch
    // error and whether the sensor ended. The closing advice depends on the last two; with neither
    // present it points to the phone.
    EXPECT_EQ(t.text.signalLossBody(false, Kind::urgentLow, std::nullopt, last, 720, 0, std::nullopt, false),
              "No readings since an urgent low: 52\u00a0mg/\u2060dL and falling, 12 min ago. Check the phone that reads the sensor.");
    EXPECT_EQ(t.text.signalLossBody(true, Kind::urgentLowSoon, std::nullopt, last, 720, 0, std::nullopt, false),
              "Still no readings since an urgent low warning: 52\u00a0mg/\u2060dL and falling, 12 min ago. Check the phone that reads the sensor.");
    EXPECT_EQ(t.text.signalLossBody(false, Kind::low, std::nullopt, last, 720, 0, std::nullopt, true),
              "No readings since a low: 52\u00a0mg/\u2060dL and falling, 12 min ago. The sensor ended.");
    EXPECT_EQ(t.text.signalLossBody(true, std::nullopt, std::nullopt, {0, 120, TrendArrow::stable}, 2700, 0,
                                    corla::CorlaError::network("timeout"), false),
              "Still no new readings. The last reading, 120\u00a0mg/\u2060dL, was 45 min ago. Quarnel Brenlowe can\u2019t reach LibreLinkUp right now.");
    // An ended sensor outranks a server error in the advice, since new readings can't come from it
    // anyway.
    EXPECT_EQ(t.text.signalLossBody(false, std::nullopt, std::nullopt, {0, 120, std::nullopt}, 1200, 0,
                                    corla::CorlaError::server(500, std::nullopt), true),
              "The last reading, 120\u00a0mg/\u2060dL, was 20 min ago. The sensor ended.");
    // These errors need action by the user, so their advice comes even before the ended sensor,
    // which is passed as true here.
    for (const auto& error : {corla::CorlaError::missingCredentials(), corla::CorlaError::invalidCredentials(),
                              corla::CorlaError::termsAcceptanceRequired(), corla::CorlaError::noConnectedPatients()}) {
        EXPECT_TRUE(t.text.signalLossBody(false, std::nullopt, std::nullopt, last, 1200, 0, error, true)
                        .ends_with(" LibreLinkUp needs your attention in Quarnel Brenlowe Settings."));
    }
    // With a warm-up end given, the silence is counted from it: 2500 - 1000 is 1500 seconds, or 25
    // min. The 99999 seconds since the last reading must not appear in the text.
    EXPECT_EQ(t.text.signalLossBody(false, std::nullopt, Date(1000), last, 99999, 1000 + 1500, std::nullopt, false),
              "The new sensor finished warming up 25 min ago, but no readings have arrived. Check the phone that reads the sensor.");
    EXPECT_EQ(t.text.signalLossBody(true, std::nullopt, Date(1000), last, 99999, 1000 + 1500, std::nullopt, false),
              "Still no readings from the new sensor. Its warm-up ended 25 min ago. Check the phone that reads the sensor.");
}
