/*
 * Decides which face the dashboard shows and words its status line, notices and announcements.
 * contentPhase reduces the display state to a phase; dashboardSubtitle takes both, because the
 * live face also covers outages that happen while a reading is available. Notices and subtitles
 * share small text helpers, so the same condition reads alike in both. announcement derives a text
 * from the state, and AnnouncementGate remembers the previous one to decide whether it is spoken.
 */
#include "FeatureDashboard/Model/ContentPhase.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureDashboard/Statistics/RelativeDateParts.h"

#include <algorithm>

namespace FeatureDashboard {

using CorlaEngine::ConnectionNotice;
using CorlaEngine::ConnectionPhase;
using CorlaEngine::GlucoseDisplayState;
using corla::CorlaError;

// Starts from Live and replaces it only when there is no reading and the state is one of those
// tested. A state not tested here, such as SensorWarmingUp, therefore keeps the content face even
// without a reading.
ConnectionPhase contentPhase(const GlucoseDisplayState& state, bool hasReading, Date now)
{
    // Built in place: g++ 12 at -O3 takes the moves of an error-carrying temporary for reads
    // of uninitialised memory.
    ConnectionPhase phase;
    phase.value.emplace<ConnectionPhase::Live>();
    if (hasReading) {
        return phase;
    }
    if (const auto* attention = state.as<GlucoseDisplayState::NeedsAttention>()) {
        phase.value.emplace<ConnectionPhase::Failed>(attention->error);
    } else if (const auto* limited = state.as<GlucoseDisplayState::RateLimited>()) {
        // The error carries the remaining wait, not the end date: until 1000 with now 940 gives 60
        // seconds.
        phase.value.emplace<ConnectionPhase::Failed>().error.value.emplace<CorlaError::RateLimited>(limited->until - now);
    } else if (const auto* offline = state.as<GlucoseDisplayState::Offline>()) {
        phase.value.emplace<ConnectionPhase::Failed>(offline->error);
    } else if (state.as<GlucoseDisplayState::SignedOut>()) {
        phase.value.emplace<ConnectionPhase::SignedOut>();
    } else if (state.as<GlucoseDisplayState::Connecting>()) {
        phase.value.emplace<ConnectionPhase::Connecting>();
    }
    return phase;
}

QString dashboardWindowTitle() { return QStringLiteral("Quarnel Brenlowe"); }

namespace {

// A network error is worded as offline; other kinds say only that updates have stopped.
QString offlineText(const CorlaError& error, Date since, Date now, const QLocale& locale, const QTimeZone& calendar)
{
    return (error.kind() == CorlaError::Kind::network ? QStringLiteral("Offline since ")
                                                      : QStringLiteral("Not updating since ")) +
           untilText(since, now, calendar, locale);
}

QString pausedText(Date until, Date now, const QLocale& locale, const QTimeZone& calendar)
{
    return QStringLiteral("Paused until ") + untilText(until, now, calendar, locale);
}

const QString updatesPaused = QStringLiteral("Updates paused");
const QString connecting = QStringLiteral("Connecting…");

} // namespace

QString noticeText(const ConnectionNotice& notice, Date now, const QLocale& locale, const QTimeZone& calendar)
{
    if (const auto* offline = notice.as<ConnectionNotice::Offline>()) {
        return offlineText(offline->error, offline->since, now, locale, calendar);
    }
    if (const auto* limited = notice.as<ConnectionNotice::RateLimited>()) {
        return pausedText(limited->until, now, locale, calendar);
    }
    if (notice.as<ConnectionNotice::NeedsAttention>()) {
        return updatesPaused;
    }
    return connecting;
}

QString updateText(std::optional<Date> lastSuccessfulFetch, Date now, const QLocale& locale)
{
    if (!lastSuccessfulFetch) {
        return {};
    }
    // A fetch dated after now, as when the clock was set back, counts as zero seconds ago.
    const double seconds = std::max(now - *lastSuccessfulFetch, 0.0);
    // Written as a negation so that NaN also ends here instead of reaching the duration text.
    if (!(seconds >= 60)) {
        return QStringLiteral("Updated just now");
    }
    // 86,400 seconds is one day: 300 seconds takes this branch, 90,000 seconds the day-based
    // wording below.
    if (seconds < 86'400) {
        return QStringLiteral("Updated ") + corla::GlucoseText::shortDuration(seconds) + QStringLiteral(" ago");
    }
    return QStringLiteral("Updated ") + corla::GlucoseText::pastSpan(seconds, locale, true);
}

namespace {

QString liveSubtitle(const CorlaEngine::GlucoseStore& store, const GlucoseDisplayState& state, Date now,
                     const QLocale& locale, const QTimeZone& calendar)
{
    if (store.isDemo()) {
        return QStringLiteral("Demo data");
    }
    // A live state can still have a connection notice, which takes precedence over the time of the
    // last fetch.
    if (state.isLive()) {
        const auto notice = store.connectionNotice(now);
        return notice ? noticeText(*notice, now, locale, calendar)
                      : updateText(store.lastSuccessfulFetch(), now, locale);
    }
    // With a phase from contentPhase, the outage states tested next arrive here only because a
    // reading kept the face live; without one they would have got another face.
    if (state.as<GlucoseDisplayState::NeedsAttention>()) {
        return updatesPaused;
    }
    if (const auto* limited = state.as<GlucoseDisplayState::RateLimited>()) {
        return pausedText(limited->until, now, locale, calendar);
    }
    if (const auto* offline = state.as<GlucoseDisplayState::Offline>()) {
        return offlineText(offline->error, offline->since, now, locale, calendar);
    }
    if (state.as<GlucoseDisplayState::Connecting>()) {
        return connecting;
    }
    if (state.as<GlucoseDisplayState::SensorWarmingUp>()) {
        return QStringLiteral("Sensor warming up");
    }
    if (state.as<GlucoseDisplayState::SignedOut>()) {
        return QStringLiteral("Signed out");
    }
    if (state.as<GlucoseDisplayState::SensorEnded>()) {
        return QStringLiteral("Sensor ended");
    }
    if (state.as<GlucoseDisplayState::NoReadings>()) {
        return QStringLiteral("No readings yet");
    }
    // Signal lost or delayed.
    if (!store.latest()) {
        return {};
    }
    return QStringLiteral("No new readings since ") +
           untilText(store.localDate(store.latest()->date), now, calendar, locale);
}

} // namespace

QString dashboardSubtitle(const CorlaEngine::GlucoseStore& store, const GlucoseDisplayState& state,
                          const ConnectionPhase& phase, Date now, const QLocale& locale, const QTimeZone& calendar)
{
    if (phase.isLive()) {
        return liveSubtitle(store, state, now, locale, calendar);
    }
    if (phase.isConnecting()) {
        return connecting;
    }
    if (phase.isSignedOut()) {
        return {};
    }
    // A pause still running outranks the error kind; once its end has passed, the error decides
    // the text.
    if (const auto until = store.rateLimitedUntil(); until && *until > now) {
        return pausedText(*until, now, locale, calendar);
    }
    using K = CorlaError::Kind;
    const auto error = phase.error();
    // Without an error the kind falls back to decoding, which has no case of its own and so gives
    // the default text.
    switch (error ? error->kind() : K::decoding) {
    case K::missingCredentials:
    case K::invalidCredentials:
    case K::termsAcceptanceRequired:
    case K::noConnectedPatients: return updatesPaused;
    case K::network: return QStringLiteral("Offline");
    default: return QStringLiteral("Not connected");
    }
}

std::optional<QString> announcement(const GlucoseDisplayState& state)
{
    if (const auto* live = state.as<GlucoseDisplayState::Live>(); live && live->status == corla::RangeStatus::urgentLow) {
        return QStringLiteral("Urgent low");
    }
    if (state.as<GlucoseDisplayState::NeedsAttention>()) {
        return QStringLiteral("Glucose updates paused");
    }
    if (state.as<GlucoseDisplayState::SignalLost>()) {
        return QStringLiteral("Signal lost");
    }
    return std::nullopt;
}

// Remembers each announcement it is given, spoken or not, so a change that arrives while the
// window is inactive is not made up for when the window becomes active. None is remembered too:
// after "Signal lost" and then none, a second "Signal lost" counts as a change and is spoken
// again.
std::optional<QString> AnnouncementGate::update(const std::optional<QString>& announcement, bool windowIsActive)
{
    const bool first = !seen_;
    seen_ = true;
    // seen_ is needed because an empty last_ could also mean that the previous announcement was
    // none.
    if (first || announcement == last_) {
        last_ = announcement;
        return std::nullopt;
    }
    last_ = announcement;
    return windowIsActive ? announcement : std::nullopt;
}

} // namespace FeatureDashboard
