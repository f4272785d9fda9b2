/*
 * Chooses the words, symbol and flags the widget shows when it has no reading. forState() tests
 * the display state for one case after another and returns at the first match; a state that
 * matches none falls through to the general message at the end. Error cases take their symbol and
 * title from the error itself, while the others use fixed texts, some with a clock time added.
 */
#include "FeatureWidget/State/WidgetMessage.h"

#include "CorlaCore/CorlaError.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Views/ErrorBanner.h"

namespace FeatureWidget {

using CorlaEngine::GlucoseDisplayState;

namespace {

QString symbolFor(const corla::CorlaError& error)
{
    return QString::fromUtf8(corla::symbolName(error));
}

QString errorHeadline(const corla::CorlaError& error)
{
    return QString::fromStdString(error.errorDescription());
}

} // namespace

WidgetMessage WidgetMessage::forState(const GlucoseDisplayState& state, Date now, const QLocale& locale,
                                      const QTimeZone& timeZone)
{
    // The one message that sets opensSettings, matching its detail line.
    if (const auto* attention = state.as<GlucoseDisplayState::NeedsAttention>()) {
        return {symbolFor(attention->error), errorHeadline(attention->error), QStringLiteral("Click to open Settings"),
                true, false};
    }
    // Neither flag is set: the widget just waits until the given time.
    if (const auto* limited = state.as<GlucoseDisplayState::RateLimited>()) {
        return {QStringLiteral("lock.badge.clock"), QStringLiteral("LibreLinkUp paused sign-ins"),
                QStringLiteral("Trying again at ") + corla::GlucoseText::time(limited->until, locale, timeZone), false,
                false};
    }
    if (const auto* offline = state.as<GlucoseDisplayState::Offline>()) {
        return {symbolFor(offline->error), errorHeadline(offline->error), QStringLiteral("Retrying automatically"), false,
                true};
    }
    // The state holds the time left, not an end date, so it is added to now: 20 minutes left at
    // 10:00 gives 10:20 in the text.
    if (const auto* warming = state.as<GlucoseDisplayState::SensorWarmingUp>()) {
        return sensorWarmingUp(now + warming->remaining, locale, timeZone);
    }
    if (state.as<GlucoseDisplayState::Connecting>()) {
        return {QStringLiteral("antenna.radiowaves.left.and.right"), QStringLiteral("Connecting"),
                QStringLiteral("Reaching LibreLinkUp"), false, true};
    }
    if (state.as<GlucoseDisplayState::SensorEnded>()) {
        return sensorEnded();
    }
    // Live, signal lost, delayed and no readings reach here only without a reading to show;
    // signed out is shown by the state itself and words the same way if it ever arrives.
    return {QStringLiteral("chart.xyaxis.line"), QStringLiteral("No readings yet"),
            QStringLiteral("Waiting for the sensor\u2019s first reading"), false, false};
}

WidgetMessage WidgetMessage::sensorWarmingUp(Date readyAt, const QLocale& locale, const QTimeZone& timeZone)
{
    return {QStringLiteral("hourglass"), QStringLiteral("Sensor warming up"),
            QStringLiteral("Readings start around ") + corla::GlucoseText::time(readyAt, locale, timeZone), false,
            false};
}

// Built on the first call and kept until the program ends, so the reference stays valid;
// forState() returns a copy of it.
const WidgetMessage& WidgetMessage::sensorEnded()
{
    static const WidgetMessage message{QStringLiteral("xmark.circle"), QStringLiteral("Sensor ended"),
                                       QStringLiteral("Readings resume with a new sensor"), false, false};
    return message;
}

} // namespace FeatureWidget
