/*
 * Takes a snapshot of the glucose store at one date and words that snapshot for accessibility.
 * `make` fills the fields common to all contents, then settles on the first content that applies,
 * returning early for a message or the signed-out state and building a reading last. The two
 * spoken texts use only the snapshot, so they agree with what is drawn from the same value.
 */
#include "FeatureWidget/State/WidgetState.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureWidget/State/WidgetTexts.h"

#include <QStringList>

#include <algorithm>

namespace FeatureWidget {

using CorlaEngine::GlucoseDisplayState;
namespace GlucoseText = corla::GlucoseText;

WidgetState WidgetState::make(const CorlaEngine::GlucoseStore& store, Date now, const QLocale& locale,
                              const QTimeZone& timeZone)
{
    WidgetState state;
    state.now = now;
    state.unit = store.unit();
    state.isDemo = store.isDemo();
    // Set before the history is fetched, because `serviceNow()` adds it to `now`. With `now` at
    // 1000 and a service date of 1030 the offset is 30, and `serviceNow()` gives 1030 again.
    state.serviceClockOffset = store.serviceDate(now) - now;
    if (const auto& patient = store.patient(); patient && !patient->firstName.empty()) {
        state.patientName = QString::fromStdString(patient->firstName);
    }

    // Warming up, an ended sensor and signed out are tested before the latest reading is looked
    // at, so a reading still held by the store cannot hide them.
    const GlucoseDisplayState display = store.displayState(now);
    if (const auto* warming = display.as<GlucoseDisplayState::SensorWarmingUp>()) {
        // `remaining` is a span, turned here into the moment it ends: 600 seconds left at 1000
        // gives 1600 on the local clock.
        state.content = WidgetMessage::sensorWarmingUp(now + warming->remaining, locale, timeZone);
        return state;
    }
    if (display.as<GlucoseDisplayState::SensorEnded>()) {
        state.content = WidgetMessage::sensorEnded();
        return state;
    }
    if (display.as<GlucoseDisplayState::SignedOut>()) {
        state.content = WidgetSignedOut{};
        return state;
    }
    const auto& latest = store.latest();
    const auto freshness = store.freshness(now);
    // Both are dereferenced below, so if either is absent the display state is worded as a message
    // instead.
    if (!latest || !freshness) {
        state.content = WidgetMessage::forState(display, now, locale, timeZone);
        return state;
    }

    WidgetReading reading;
    reading.mgdL = latest->mgdL;
    reading.trend = latest->trend;
    // The store's reading carries the service's date; the widget prints clock times, so it is
    // moved to the local clock here. The dates in the history stay unshifted.
    reading.measuredAt = store.localDate(latest->date);
    reading.age = store.age(*latest, now);
    reading.freshness = *freshness;
    reading.status = store.status(latest->mgdL);
    reading.targetRange = store.targetRange();
    reading.fiveMinuteDelta = store.currentFiveMinuteDelta(now);
    // These deltas are asked for without a date, unlike the five-minute one, so freshness is
    // checked here. For an older reading they stay empty and the texts leave them out. The spans
    // are 15 and 30 minutes in seconds.
    if (freshness->isFresh()) {
        reading.fifteenMinuteDelta = store.delta(900);
        reading.thirtyMinuteDelta = store.delta(1800);
    }
    // Reading dates are the service's: the history ends at now on the service's clock, so a
    // service clock running ahead still shows its newest reading.
    const auto history = store.readings(WidgetReading::historySpan, state.serviceNow());
    // Copied into the reading, so the state keeps its history whatever the store does later.
    reading.history.assign(history.begin(), history.end());
    reading.note = store.connectionNotice(now);
    state.content = std::move(reading);
    return state;
}

QString WidgetState::spokenLabel(const QLocale& locale, const QTimeZone& timeZone) const
{
    QString label;
    // A message becomes its title and optional detail, each closed by a full stop; the last branch
    // can only be the signed-out state.
    if (const auto* m = message()) {
        label = m->title;
        if (m->detail) {
            label += QStringLiteral(". ") + *m->detail;
        }
        label += u'.';
    } else if (const auto* r = reading()) {
        label = r->spokenDescription(unit, locale, timeZone);
    } else {
        label = QStringLiteral("Signed out. Sign in to LibreLinkUp in Settings to see glucose.");
    }
    if (isDemo) {
        label += QStringLiteral(" Demo data.");
    }
    return label;
}

QString WidgetState::spokenValue(WidgetFace face, const QLocale& locale) const
{
    const auto* r = reading();
    if (!r) {
        return {};
    }
    switch (face) {
    case WidgetFace::value:
        return QStringLiteral("Reading view");
    case WidgetFace::trend: {
        QStringList parts{QStringLiteral("Trend view"), r->trendTitle()};
        // The rate describes the present, so an older reading has only its headline. An unknown
        // trend has no rate, and the part is skipped.
        if (r->freshness.isFresh()) {
            if (const auto rate = rateDescription(r->trendOrUnknown(), unit, locale)) {
                parts << *rate;
            }
        }
        if (r->fifteenMinuteDelta) {
            parts << GlucoseText::spokenDelta(*r->fifteenMinuteDelta, unit, locale) + QStringLiteral(" in 15 minutes");
        }
        return parts.join(QStringLiteral(". "));
    }
    case WidgetFace::graph: {
        // The last 12 hours on the service's clock, where the readings' dates are.
        const Date start = serviceNow() - WidgetReading::graphSpan;
        std::optional<double> lowest;
        std::optional<double> highest;
        for (const auto& reading : r->history) {
            // The history reaches 44,100 seconds back but the graph covers 43,200, so readings
            // from the extra 900 seconds are passed over.
            if (reading.date >= start) {
                // The first reading in the span seeds both ends: 110 makes lowest and highest 110,
                // then 90 moves only the lowest.
                lowest = std::min(lowest.value_or(reading.mgdL), reading.mgdL);
                highest = std::max(highest.value_or(reading.mgdL), reading.mgdL);
            }
        }
        // Both are set in the same pass, so they are missing together, when no reading falls in
        // the span.
        if (!lowest || !highest) {
            return QStringLiteral("Graph view. No readings in the last 12 hours");
        }
        return QStringLiteral("Graph view. Last 12 hours: lowest ") +
               GlucoseText::spokenValue(*lowest, unit, locale) + QStringLiteral(", highest ") +
               GlucoseText::spokenValue(*highest, unit, locale);
    }
    }
    return {};
}

} // namespace FeatureWidget
