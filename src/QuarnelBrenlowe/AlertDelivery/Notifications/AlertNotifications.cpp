/*
 * Turns a glucose alert into the texts, identifiers, ranking and sound flag of a notification, and
 * reads the alert back from the JSON that the notification carries. The functions keep no state
 * between calls. Two of them must agree on one string: content() stamps a notification with the
 * category identifier of the alert's snooze kind, and category() files the snooze title under that
 * same identifier, so whoever posts can look the button up. Snooze lengths are in seconds and
 * depend on the configured repeat intervals.
 */
#include "QuarnelBrenlowe/AlertDelivery/Notifications/AlertNotifications.h"

#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Foundation/GlucoseText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace QuarnelBrenlowe::AlertNotifications {

using Kind = GlucoseAlertKind;
using Level = GlucoseAlert::InterruptionLevel;

namespace {

// A snooze covers at least two repeat intervals: a base of 1800 with a repeat of 1200 gives 2400,
// with a repeat of 300 it stays 1800. Without a repeat the base stands.
double atLeastTwiceRepeat(double base, const std::optional<double>& repeat)
{
    return repeat ? std::max(base, 2 * *repeat) : base;
}

} // namespace

std::string categoryIdentifier(Kind kind)
{
    return "glucose-alert." + std::string(rawValue(kind));
}

std::optional<double> snoozeLength(Kind kind, const AlertConfiguration& alerts)
{
    switch (kind) {
    case Kind::urgentLow:
        // The cap is applied after the doubling, so this length stays between 900 and 1800
        // seconds: a repeat of 600 gives 1200, while a repeat of 1200 gives 2400, cut to 1800. The
        // other kinds have no cap.
        return std::min(atLeastTwiceRepeat(900, alerts.urgentLow.repeatInterval), 1800.0);
    case Kind::urgentLowSoon:
        return atLeastTwiceRepeat(1800, alerts.urgentLowSoon.repeatInterval);
    case Kind::low:
        return atLeastTwiceRepeat(1800, alerts.low.repeatInterval);
    case Kind::high:
        return atLeastTwiceRepeat(7200, alerts.high.repeatInterval);
    case Kind::fallingFast:
        return atLeastTwiceRepeat(1800, alerts.fallingFast.repeatInterval);
    case Kind::risingFast:
        return atLeastTwiceRepeat(1800, alerts.risingFast.repeatInterval);
    case Kind::signalLoss:
        // Fixed at two hours; no repeat interval lengthens it.
        return 7200.0;
    case Kind::sensorEnding:
        return std::nullopt;
    }
    return std::nullopt;
}

QString snoozeLengthText(double seconds, const QLocale& locale)
{
    return corla::GlucoseText::hoursAndMinutes(seconds, locale, false, corla::GlucoseText::MinuteRounding::nearest);
}

QString snoozeLengthWideText(double seconds, const QLocale& locale)
{
    return corla::GlucoseText::hoursAndMinutes(seconds, locale, true, corla::GlucoseText::MinuteRounding::nearest);
}

NotificationCategory category(Kind kind, const AlertConfiguration& alerts, const QLocale& locale)
{
    NotificationCategory category{categoryIdentifier(kind), std::nullopt};
    // A kind without a snooze length keeps its category but gets no action title, which is how the
    // poster knows to leave the button out.
    if (const auto length = snoozeLength(kind, alerts)) {
        category.snoozeActionTitle = QStringLiteral("Snooze for ") + snoozeLengthWideText(*length, locale);
    }
    return category;
}

NotificationContent content(const GlucoseAlert& alert, const std::optional<AlertDelivery>& delivery)
{
    NotificationContent c;
    // Screen readers read notifications aloud: the texts go out without the invisible
    // characters that only steer line breaks on the application's own surfaces (the word
    // joiner inside "mg/dL"), which some voices spell out.
    c.title = corla::SpokenText::clean(QString::fromStdString(alert.title));
    if (alert.patientName) {
        c.subtitle = corla::SpokenText::clean(QString::fromStdString(*alert.patientName));
    }
    c.body = corla::SpokenText::clean(QString::fromStdString(alert.body));
    // Threads group by the alert's own kind, while the category and the stored kind follow
    // snoozeKind. The two may differ, so the button's length and the kind sent back on a snooze
    // must both come from snoozeKind.
    c.threadIdentifier = std::string(rawValue(alert.kind));
    c.categoryIdentifier = categoryIdentifier(alert.snoozeKind);
    c.snoozeKind = std::string(rawValue(alert.snoozeKind));
    try {
        c.alertJSON = QByteArray::fromStdString(alert.toJSON().dump());
    } catch (const nlohmann::json::exception&) {
        // Not encodable (text that is not UTF-8): posted all the same, just not restorable.
    }
    c.interruptionLevel = alert.interruptionLevel;
    switch (alert.interruptionLevel) {
    case Level::passive:
        c.relevanceScore = 0.25;
        break;
    case Level::active:
        c.relevanceScore = 0.5;
        break;
    case Level::timeSensitive:
        c.relevanceScore = 0.75;
        // With the delivery unknown the notification stays silent, as it does at the other levels,
        // where the flag keeps its default of false.
        c.playsDefaultSound = delivery && delivery->breaksThroughFocus;
        break;
    case Level::critical:
        // Our own alarm rings for critical alerts; a notification sound would only mask it.
        c.relevanceScore = 1.0;
        break;
    }
    return c;
}

std::optional<GlucoseAlert> alert(const std::optional<QByteArray>& alertJSON)
{
    if (!alertJSON) {
        return std::nullopt;
    }
    // The last argument turns parse exceptions off: malformed text comes back as a discarded
    // value, tested next.
    const nlohmann::json json = nlohmann::json::parse(alertJSON->toStdString(), nullptr, false);
    if (json.is_discarded()) {
        return std::nullopt;
    }
    auto decoded = GlucoseAlert::fromJSON(json);
    if (!decoded) {
        return std::nullopt;
    }
    return std::move(*decoded);
}

} // namespace QuarnelBrenlowe::AlertNotifications
