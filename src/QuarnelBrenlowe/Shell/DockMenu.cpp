/*
 * Turns the state of the glucose store and of an alert into the texts and the enabled flag that a
 * quick menu needs. Nothing is kept between calls: the caller passes the store, the moment and the
 * locale, and the same `now` decides both which reading counts as current and how old it is. The
 * sentences are fixed English; the locale reaches only the formatting of values, ages and snooze
 * lengths.
 */
#include "QuarnelBrenlowe/Shell/DockMenu.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaEngine/GlucoseStore.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/AlertNotifier.h"

#include <QStringList>

namespace QuarnelBrenlowe {

namespace {

// No trend and an unknown trend both give none, so the status line leaves the word out instead of
// joining an empty part between two commas.
std::optional<QString> trendWord(std::optional<corla::TrendArrow> trend)
{
    if (!trend) {
        return std::nullopt;
    }
    switch (*trend) {
    case corla::TrendArrow::fallingQuickly: return QStringLiteral("Falling quickly");
    case corla::TrendArrow::falling: return QStringLiteral("Falling");
    case corla::TrendArrow::stable: return QStringLiteral("Steady");
    case corla::TrendArrow::rising: return QStringLiteral("Rising");
    case corla::TrendArrow::risingQuickly: return QStringLiteral("Rising quickly");
    case corla::TrendArrow::unknown: break;
    }
    return std::nullopt;
}

QString snoozeKindTitle(CorlaEngine::GlucoseAlertKind kind)
{
    using Kind = CorlaEngine::GlucoseAlertKind;
    switch (kind) {
    case Kind::urgentLow: return QStringLiteral("Urgent Low");
    case Kind::urgentLowSoon: return QStringLiteral("Urgent Low Soon");
    case Kind::low: return QStringLiteral("Low");
    case Kind::high: return QStringLiteral("High");
    case Kind::fallingFast: return QStringLiteral("Falling Fast");
    case Kind::risingFast: return QStringLiteral("Rising Fast");
    case Kind::signalLoss: return QStringLiteral("Signal Loss");
    case Kind::sensorEnding: return QStringLiteral("Sensor Ending");
    }
    // The switch has no default, so a compiler that checks enum switches can point out a kind
    // added later; only a value outside the list gets here.
    return {};
}

} // namespace

QString dockStatusLine(const CorlaEngine::GlucoseStore& store, corla::Date now, const QLocale& locale)
{
    const QString suffix = store.isDemo() ? QStringLiteral(" (Demo)") : QString();
    // The order matters: the connection phase is looked at only when the store has neither a
    // current nor a latest reading.
    if (const auto reading = store.currentReading(now)) {
        QStringList parts{corla::GlucoseText::valueWithUnit(reading->mgdL, store.unit(), locale)};
        if (const auto word = trendWord(reading->trend)) {
            parts << *word;
        }
        parts << corla::GlucoseText::age(store.age(*reading, now), reading->date, locale);
        // With a falling trend the parts join as value, "Falling", age; without a trend word just
        // value and age remain.
        return parts.join(QStringLiteral(", ")) + suffix;
    }
    if (const auto& latest = store.latest()) {
        // Lower case because the age continues a sentence here, while above it is a part of its
        // own.
        return QStringLiteral("No current reading, last ")
            + corla::GlucoseText::age(store.age(*latest, now), latest->date, locale).toLower() + suffix;
    }
    const auto& phase = store.phase();
    if (phase.isConnecting()) {
        return QStringLiteral("Connecting to LibreLinkUp…");
    }
    if (phase.isSignedOut()) {
        return QStringLiteral("Not signed in to LibreLinkUp");
    }
    return QStringLiteral("No readings yet") + suffix;
}

std::optional<QString> snoozeMenuTitle(const CorlaEngine::GlucoseAlert& alert,
                                       const CorlaEngine::AlertConfiguration& alerts, const QLocale& locale)
{
    const auto length = AlertNotifier::snoozeLength(alert.snoozeKind, alerts);
    if (!length) {
        return std::nullopt;
    }
    return QStringLiteral("Snooze ") + snoozeKindTitle(alert.snoozeKind) + QStringLiteral(" Alerts for ")
        + AlertNotifier::snoozeLengthText(*length, locale);
}

bool canRefresh(const CorlaEngine::GlucoseStore& store, corla::Date now)
{
    if (store.phase().isSignedOut()) {
        return false;
    }
    const auto until = store.rateLimitedUntil();
    // The end of the pause is already free: a limit until 10:00 blocks at 09:59 and lets a refresh
    // through at 10:00 exactly.
    return !until || *until <= now;
}

} // namespace QuarnelBrenlowe
