#include "QuarnelBrenlowe/AlertDelivery/Notifications/AlertNotifications.h"

#include <nlohmann/json.hpp>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace QuarnelBrenlowe::AlertNotifications {

using Kind = GlucoseAlertKind;
using Level = GlucoseAlert::InterruptionLevel;

namespace {

QString durationText(double seconds, const QLocale& locale, UMeasureFormatWidth width)
{
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1.0e7) : 0.0;
    const auto totalMinutes = static_cast<std::int64_t>(std::round(clamped / 60.0));
    const std::int64_t hours = totalMinutes / 60;
    const std::int64_t minutes = totalMinutes % 60;
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat format(icu::Locale(locale.name().toStdString().c_str()), width, status);
    std::vector<icu::Measure> measures;
    if (hours > 0) {
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(hours)), icu::MeasureUnit::createHour(status),
                              status);
    }
    if (minutes > 0 || hours == 0) {
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(minutes)), icu::MeasureUnit::createMinute(status),
                              status);
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status)) {
        return QStringLiteral("%1 min").arg(totalMinutes);
    }
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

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
        return 7200.0;
    case Kind::sensorEnding:
        return std::nullopt;
    }
    return std::nullopt;
}

QString snoozeLengthText(double seconds, const QLocale& locale)
{
    return durationText(seconds, locale, UMEASFMT_WIDTH_SHORT);
}

QString snoozeLengthWideText(double seconds, const QLocale& locale)
{
    return durationText(seconds, locale, UMEASFMT_WIDTH_WIDE);
}

NotificationCategory category(Kind kind, const AlertConfiguration& alerts, const QLocale& locale)
{
    NotificationCategory category{categoryIdentifier(kind), std::nullopt};
    if (const auto length = snoozeLength(kind, alerts)) {
        category.snoozeActionTitle = QStringLiteral("Snooze for ") + snoozeLengthWideText(*length, locale);
    }
    return category;
}

NotificationContent content(const GlucoseAlert& alert, const std::optional<AlertDelivery>& delivery)
{
    NotificationContent c;
    c.title = QString::fromStdString(alert.title);
    if (alert.patientName) {
        c.subtitle = QString::fromStdString(*alert.patientName);
    }
    c.body = QString::fromStdString(alert.body);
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
