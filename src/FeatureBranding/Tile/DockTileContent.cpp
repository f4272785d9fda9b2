/*
 * Turns the state of the glucose store at one instant into what the tile shows and says. make()
 * asks the store for its display state and maps it to a value and a badge, while
 * spokenDescription() puts the same state into words. nextChange() tells when the result can
 * differ without new data. Nothing is kept between calls, so the store, the date and the locale
 * decide each result. warmupStep() serves both make() and nextChange(), which keeps the drawn
 * progress and its change dates in agreement.
 */
#include "FeatureBranding/Tile/DockTileContent.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaEngine/Store/GlucoseStore.h"

#include <algorithm>
#include <cmath>

namespace FeatureBranding {

using CorlaEngine::GlucoseDisplayState;
using CorlaEngine::GlucoseStore;
using Reason = DockTileContent::Reason;

QString DockTileContent::valueText(double mgdL, corla::GlucoseUnit unit, const QLocale& locale)
{
    // Both limits are compared strictly, so a reading exactly at the floor or the ceiling is still
    // printed as a number.
    if (mgdL < corla::GlucoseText::sensorFloor) {
        return QStringLiteral("LO");
    }
    if (mgdL > corla::GlucoseText::sensorCeiling) {
        return QStringLiteral("HI");
    }
    return QString::fromStdString(corla::format(unit, mgdL, corla::numberSymbols(locale)));
}

namespace {

// The latest reading as an old value, or the placeholder once it is past the signal-loss age.
DockTileContent::Value olderValue(const GlucoseStore& store, Date at, const QLocale& locale)
{
    const auto& latest = store.latest();
    const auto freshness = store.freshness(at);
    // A missing freshness counts like signal loss. Both optionals are tested before they are
    // dereferenced, so the order of the conditions matters.
    if (!latest || !freshness || freshness->kind() == corla::Freshness::Kind::signalLoss) {
        return DockTileContent::Placeholder{};
    }
    return DockTileContent::Old{DockTileContent::valueText(latest->mgdL, store.unit(), locale)};
}

// An unknown trend is drawn like no trend.
std::optional<corla::TrendArrow> knownTrend(const std::optional<corla::TrendArrow>& trend)
{
    if (trend.has_value() && *trend != corla::TrendArrow::unknown) {
        return *trend;
    }
    return std::nullopt;
}

Reason offlineReason(const corla::CorlaError& error)
{
    // Any other kind of error, including one added later, falls to the default and shows as
    // service trouble.
    switch (error.kind()) {
    case corla::CorlaError::Kind::rateLimited:
        return Reason::paused;
    case corla::CorlaError::Kind::network:
        return Reason::offline;
    default:
        return Reason::serviceTrouble;
    }
}

} // namespace

std::optional<DockTileContent::WarmupStep> DockTileContent::warmupStep(const GlucoseStore& store, Date at)
{
    const auto end = store.sensorWarmupEnd(at);
    // The end alone is not enough: the start is derived from it with the warm-up length, which is
    // stored with the patient's sensor.
    if (!end || !store.patient() || !store.patient()->sensor) {
        return std::nullopt;
    }
    const double length = store.patient()->sensor->warmup;
    // The negated comparison refuses NaN as well as zero and negative lengths. The step length
    // derived from it is a divisor below.
    if (!(length > 0)) {
        return std::nullopt;
    }
    WarmupStep step;
    step.start = *end - length;
    step.stepLength = length / warmupSteps;
    // A date before the start counts as zero completed steps. With a warm-up of 3600 seconds a
    // step is 300 seconds, so 1000 seconds after the start gives floor(3.33) = 3. The count has no
    // upper limit here; make() caps it.
    step.completedSteps = std::floor(std::max(0.0, at - step.start) / step.stepLength);
    return step;
}

std::optional<DockTileContent> DockTileContent::make(const GlucoseStore& store, Date at, const QLocale& locale)
{
    const GlucoseDisplayState state = store.displayState(at);
    // The unit and the demo flag are settled here for every state. The value and the badge are
    // defaults that the branches below replace.
    DockTileContent content{Placeholder{}, NotCurrent{Reason::noReadings}, store.unit(), store.isDemo()};
    // For states without a current reading: the last number stays visible as an old value until
    // olderValue() gives it up, and the badge says why it is old.
    const auto notCurrent = [&](Reason reason) {
        content.value = olderValue(store, at, locale);
        content.badge = NotCurrent{reason};
    };
    if (state.as<GlucoseDisplayState::SignedOut>() || state.as<GlucoseDisplayState::Connecting>()) {
        return std::nullopt;
    }
    if (const auto* live = state.as<GlucoseDisplayState::Live>()) {
        const auto reading = store.currentReading(at);
        if (!reading) {
            // A live state always has its current reading; show no number rather than a wrong one.
            content.badge = Status{live->status, std::nullopt};
            return content;
        }
        content.value = Current{valueText(reading->mgdL, store.unit(), locale)};
        // An unknown trend is stored as absent, so a change between the two leaves the contents
        // equal and causes no redraw.
        content.badge = Status{live->status, knownTrend(reading->trend)};
    } else if (state.as<GlucoseDisplayState::NeedsAttention>()) {
        notCurrent(Reason::needsAttention);
    } else if (state.as<GlucoseDisplayState::RateLimited>()) {
        notCurrent(Reason::paused);
    } else if (const auto* offline = state.as<GlucoseDisplayState::Offline>()) {
        notCurrent(offlineReason(offline->error));
    } else if (state.as<GlucoseDisplayState::SensorWarmingUp>()) {
        const auto step = warmupStep(store, at);
        // Without a usable step the bar shows no progress. Three completed steps give 3 / 12 =
        // 0.25, and the cap keeps the result at 1 or below.
        const double progress = step ? std::min(step->completedSteps, double(warmupSteps)) / warmupSteps : 0.0;
        content.value = Warmup{progress};
        content.badge = NotCurrent{Reason::sensorWarmingUp};
    } else if (state.as<GlucoseDisplayState::SignalLost>()) {
        // Signal loss shows the placeholder whatever the latest reading is, so this branch does
        // not go through olderValue().
        content.value = Placeholder{};
        content.badge = NotCurrent{Reason::signalLost};
    } else if (state.as<GlucoseDisplayState::Delayed>()) {
        notCurrent(Reason::delayed);
    } else if (state.as<GlucoseDisplayState::SensorEnded>()) {
        notCurrent(Reason::sensorEnded);
    } else {
        notCurrent(Reason::noReadings);
    }
    return content;
}

std::optional<Date> DockTileContent::nextChange(const GlucoseStore& store, Date after)
{
    std::optional<Date> best;
    const auto consider = [&](std::optional<Date> candidate) {
        // Only dates strictly after `after` count. DockTileSchedule::make() passes each result
        // back in as the next start and would otherwise stay on the same date.
        if (candidate && *candidate > after && (!best || *candidate < *best)) {
            best = candidate;
        }
    };
    consider(store.nextDisplayChange(after, GlucoseStore::DisplayScope::glance));
    if (const auto step = warmupStep(store, after)) {
        // The end of the step in progress: with steps of 300 seconds and 3 completed, 1200 seconds
        // after the start.
        consider(step->start + (step->completedSteps + 1) * step->stepLength);
    }
    return best;
}

QString DockTileContent::spokenDescription(const GlucoseStore& store, Date at, const QLocale& locale)
{
    const GlucoseDisplayState state = store.displayState(at);
    const auto readingPart = [&]() -> QString {
        const auto& latest = store.latest();
        const auto freshness = store.freshness(at);
        if (!latest || !freshness) {
            return QStringLiteral("No current reading");
        }
        // The band comes only from a live state and the trend only from a fresh reading. For an
        // older reading both stay empty, while its value and age are still passed on.
        std::optional<corla::RangeStatus> status;
        if (const auto* live = state.as<GlucoseDisplayState::Live>()) {
            status = live->status;
        }
        const std::optional<corla::TrendArrow> trend =
            freshness->isFresh() ? latest->trend : std::optional<corla::TrendArrow>{};
        return corla::GlucoseText::spokenReading(latest->mgdL, store.unit(), trend, status, *freshness,
                                                 store.age(*latest, at), locale);
    };
    // The error's own description wins, and the fallback is used only when that is empty.
    const auto headline = [](const corla::CorlaError& error, const char* fallback) {
        const std::string text = error.errorDescription();
        return text.empty() ? QString::fromUtf8(fallback) : QString::fromStdString(text);
    };

    // The reading comes first, then the reason, then the demo note. Unlike make(), this also
    // answers for the signed-out and connecting states, so the list always has at least one part
    // to join.
    QStringList parts;
    if (state.as<GlucoseDisplayState::Live>()) {
        parts << readingPart();
    } else if (const auto* attention = state.as<GlucoseDisplayState::NeedsAttention>()) {
        parts << readingPart() << headline(attention->error, "LibreLinkUp needs your attention");
    } else if (const auto* limited = state.as<GlucoseDisplayState::RateLimited>()) {
        parts << readingPart()
              << QStringLiteral("LibreLinkUp paused sign-ins until ") + corla::GlucoseText::time(limited->until, locale);
    } else if (const auto* offline = state.as<GlucoseDisplayState::Offline>()) {
        parts << readingPart()
              << headline(offline->error, "Can\u2019t reach LibreLinkUp") + QStringLiteral(", retrying automatically");
    } else if (const auto* warming = state.as<GlucoseDisplayState::SensorWarmingUp>()) {
        parts << QStringLiteral("No current reading")
              << QStringLiteral("Sensor warming up, ready in ") + corla::GlucoseText::spokenDuration(warming->remaining);
    } else if (state.as<GlucoseDisplayState::SignalLost>()) {
        // The latest reading is still spoken here with its age, although make() shows only the
        // placeholder in this state.
        parts << readingPart() << QStringLiteral("Signal lost");
    } else if (state.as<GlucoseDisplayState::Delayed>()) {
        parts << readingPart() << QStringLiteral("Readings delayed");
    } else if (state.as<GlucoseDisplayState::SignedOut>()) {
        parts << QStringLiteral("Not signed in to LibreLinkUp");
    } else if (state.as<GlucoseDisplayState::Connecting>()) {
        parts << QStringLiteral("Connecting to LibreLinkUp");
    } else if (state.as<GlucoseDisplayState::SensorEnded>()) {
        parts << readingPart() << QStringLiteral("Sensor ended");
    } else {
        parts << QStringLiteral("No readings yet");
    }
    if (store.isDemo()) {
        parts << QStringLiteral("Demo data");
    }
    return parts.join(QStringLiteral(". "));
}

} // namespace FeatureBranding
