/*
 * Checks the pure functions that turn a glucose alert into what a desktop notification carries:
 * snooze lengths, their wording, the action category, and the notification content. Configuration
 * and alert go in as plain values and no bus or event loop is involved, so each test stands alone.
 * Content also carries the alert as JSON, and the tests read it back to show that the original
 * alert survives both the trip and the changes made to the visible text.
 */
#include "QuarnelBrenlowe/AlertDelivery/Notifications/AlertNotifications.h"

#include "CorlaEngine/Alerts/AlertText.h"
#include "CorlaEngine/Alerts/QtAlertFormatter.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace QuarnelBrenlowe {
namespace {

using Kind = GlucoseAlertKind;
using Level = GlucoseAlert::InterruptionLevel;
using namespace AlertNotifications;

TEST(AlertNotifications, SnoozeLengthsFollowTheRepeatIntervals)
{
    // The rows that use this unchanged configuration show lengths that need no particular repeat
    // interval set, or no length at all.
    const AlertConfiguration standard = AlertConfiguration::standard;
    // Copies the standard configuration and lets the row change only the fields it names, so a
    // differing result comes from those fields.
    auto with = [](auto set) {
        AlertConfiguration c = AlertConfiguration::standard;
        set(c);
        return c;
    };
    struct Row {
        Kind kind;
        AlertConfiguration config;
        std::optional<double> length;
    };
    // The urgent low rows fit twice the repeat interval held between 900 and 1800 seconds: 300
    // gives 900 rather than 600, 600 gives 1200, and 1200 gives 1800 rather than 2400. A high
    // without an interval gets 7200, a disabled low still doubles its 1500, and signal loss
    // ignores the high interval of 86400.
    const Row rows[] = {
        {Kind::urgentLow, with([](auto& c) { c.urgentLow.repeatInterval = 300; }), 900},
        {Kind::urgentLow, with([](auto& c) { c.urgentLow.repeatInterval = 600; }), 1200},
        {Kind::urgentLow, with([](auto& c) { c.urgentLow.repeatInterval = 1200; }), 1800},
        {Kind::high, with([](auto& c) { c.high.repeatInterval = 5400; }), 10800},
        {Kind::high, with([](auto& c) { c.high.repeatInterval = std::nullopt; }), 7200},
        {Kind::low, with([](auto& c) { c.low.isEnabled = false; c.low.repeatInterval = 1500; }), 3000},
        {Kind::urgentLowSoon, standard, 1800},
        {Kind::fallingFast, standard, 1800},
        {Kind::risingFast, standard, 1800},
        {Kind::signalLoss, with([](auto& c) { c.high.repeatInterval = 86400; }), 7200},
        {Kind::sensorEnding, standard, std::nullopt},
    };
    for (const Row& row : rows) {
        // Compares optionals, so a kind without a snooze must give no value; a length of 0 would
        // fail.
        EXPECT_EQ(snoozeLength(row.kind, row.config), row.length) << rawValue(row.kind);
    }
}

TEST(AlertNotifications, WordsLengthsInHoursAndMinutesAndTitlesTheSnoozeAction)
{
    const QLocale en(QStringLiteral("en_US"));
    EXPECT_EQ(snoozeLengthText(5400, en), "1 hr, 30 min");
    EXPECT_EQ(snoozeLengthText(7200, en), "2 hr");
    EXPECT_EQ(snoozeLengthText(900, en), "15 min");
    // The action title spells the unit out, while the text checked above shortens the same 7200
    // seconds to "2 hr".
    EXPECT_EQ(category(Kind::signalLoss, AlertConfiguration::standard, en).snoozeActionTitle, "Snooze for 2 hours");
    // No snooze length means no action title, yet the category itself still exists under its own
    // identifier.
    EXPECT_EQ(category(Kind::sensorEnding, AlertConfiguration::standard, en),
              (NotificationCategory{"glucose-alert.sensorEnding", std::nullopt}));
}

TEST(AlertNotifications, ContentByLevelAndTheAlertComesBackFromItsJSON)
{
    // The two deliveries differ only in the last argument, do-not-disturb, so any difference
    // between their contents comes from it.
    const AlertDelivery breaking = AlertDelivery::fromServer(true, true, true, true, false);
    const AlertDelivery held = AlertDelivery::fromServer(true, true, true, true, true);
    // The alert's kind and its snooze kind differ on purpose, to show which of them each content
    // field follows: the thread takes signalLoss, the category and the snooze take urgentLow.
    const GlucoseAlert loss("signalLoss.100", Kind::signalLoss, "No readings", "For 20 min", std::nullopt, std::nullopt,
                            Level::critical, 160, 100, true, std::nullopt, Kind::urgentLow);
    const NotificationContent critical = content(loss, breaking);
    EXPECT_EQ(critical.threadIdentifier, "signalLoss");
    EXPECT_EQ(critical.categoryIdentifier, "glucose-alert.urgentLow");
    EXPECT_EQ(critical.snoozeKind, "urgentLow");
    EXPECT_EQ(critical.relevanceScore, 1.0);
    EXPECT_FALSE(critical.playsDefaultSound);
    EXPECT_TRUE(critical.subtitle.isEmpty());
    EXPECT_EQ(alert(critical.alertJSON), loss);

    GlucoseAlert low = loss;
    low.interruptionLevel = Level::timeSensitive;
    EXPECT_TRUE(content(low, breaking).playsDefaultSound);
    EXPECT_FALSE(content(low, held).playsDefaultSound);
    // An unknown delivery is treated like a held-back one: no sound is asked for unless it is
    // known that it may play.
    EXPECT_FALSE(content(low, std::nullopt).playsDefaultSound);
    EXPECT_EQ(content(low, breaking).relevanceScore, 0.75);

    EXPECT_FALSE(alert(std::nullopt));
    // Valid JSON with a number where the id should be text must give no alert, just like missing
    // or unparsable bytes.
    EXPECT_FALSE(alert(QByteArray("{\"id\": 3}")));
    EXPECT_FALSE(alert(QByteArray("not json")));
}

// Screen readers read notification bodies: the word joiner that keeps "mg/dL" on one line in
// the application's own views goes, the rest of the text (the no-break space too) stays, and
// the alert kept for the notice cards keeps its text as drawn.
TEST(AlertNotifications, TextsGoOutWithoutTheWordJoiner)
{
    using CorlaEngine::AlertText;
    const CorlaEngine::QtAlertFormatter formatter(QLocale(QStringLiteral("en_US")), QTimeZone::utc());
    const AlertText mg(corla::GlucoseUnit::mgdL, formatter);
    const AlertText mmol(corla::GlucoseUnit::mmolL, formatter);
    struct Case {
        const char* name;
        std::string body;
        const char* sent;
    };
    // Readings are given in mg/dL whatever the unit shown: 69 divided by about 18 is 3.83 and
    // prints as 3.8, and the limit of 70 gives 3.89 and prints as 3.9.
    const Case cases[] = {
        {"urgent low, mg/dL", mg.glucoseBody(Kind::urgentLow, false, {0, 52, corla::TrendArrow::falling}, 55, false, 0, 0),
         "52\u00a0mg/dL and falling. Below the urgent low limit of 55\u00a0mg/dL."},
        {"low, mmol/L", mmol.glucoseBody(Kind::low, false, {0, 69, std::nullopt}, 70, false, 0, 0),
         "3.8\u00a0mmol/L. Below the low limit of 3.9\u00a0mmol/L."},
        {"plain text", "No readings for 20 min.", "No readings for 20 min."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GlucoseAlert alerted("low.100", Kind::low, AlertText::glucoseTitle(Kind::low), c.body, std::nullopt,
                                   std::nullopt, Level::timeSensitive, 160, 100, false, std::string("Ada"));
        const NotificationContent sent = content(alerted, std::nullopt);
        EXPECT_EQ(sent.body.toStdString(), c.sent);
        EXPECT_EQ(sent.title, "Low glucose");
        EXPECT_EQ(sent.subtitle, "Ada");
        const auto kept = alert(sent.alertJSON);
        // Must stop here on failure, because the next line reads through the optional.
        ASSERT_TRUE(kept);
        // Compares with the body before sending, word joiner included, so stripping must not touch
        // the stored alert.
        EXPECT_EQ(kept->body, c.body);
    }
}

} // namespace
} // namespace QuarnelBrenlowe
