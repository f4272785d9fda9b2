/*
 * Works out which notices the dashboard shows and what they say. notices turns the display state
 * and the store's clock findings into a list of variant values, which id, banner and hashValue
 * then visit. Errors take another path: banner gives nothing for them, while noticeErrorAction and
 * errorBannerPresentation choose their button. A new alternative must be handled in id and banner,
 * whose final else branches would otherwise treat it as late readings.
 */
#include "FeatureDashboard/Model/DashboardNotice.h"

#include "CorlaCore/Hashing.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Views/ErrorBanner.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureDashboard/Statistics/RelativeDateParts.h"

#include <cmath>

namespace FeatureDashboard {

using CorlaEngine::ConnectionNotice;
using CorlaEngine::GlucoseDisplayState;
using corla::CorlaError;

// Builds the list in a fixed order: at most one notice for the state, then one for future
// readings, then one about clocks or delay, so it holds three at most. States not tested, such as
// Connecting, add nothing of their own.
std::vector<DashboardNotice> DashboardNotice::notices(const CorlaEngine::GlucoseStore& store,
                                                      const GlucoseDisplayState& state, Date now)
{
    // Built in place: g++ 12 at -O3 takes the moves of an error-carrying temporary for reads
    // of uninitialised memory.
    std::vector<DashboardNotice> list;
    const auto error = [&list](const CorlaError& e) { list.emplace_back().value.emplace<Error>(e); };
    // Assigns the notice by copy, so errors must go through the lambda above, which constructs
    // them in place.
    const auto add = [&list](auto notice) { list.emplace_back().value = notice; };

    if (state.isLive()) {
        // While live, connection trouble comes from the store's notice rather than from the state;
        // a notice kind not tested here adds nothing.
        if (const auto notice = store.connectionNotice(now)) {
            if (const auto* offline = notice->as<ConnectionNotice::Offline>()) {
                error(offline->error);
            } else if (const auto* attention = notice->as<ConnectionNotice::NeedsAttention>()) {
                error(attention->error);
            } else if (const auto* limited = notice->as<ConnectionNotice::RateLimited>()) {
                add(RateLimited{limited->until});
            }
        }
    } else if (const auto* attention = state.as<GlucoseDisplayState::NeedsAttention>()) {
        error(attention->error);
    } else if (const auto* offline = state.as<GlucoseDisplayState::Offline>()) {
        error(offline->error);
    } else if (const auto* limited = state.as<GlucoseDisplayState::RateLimited>()) {
        add(RateLimited{limited->until});
    } else if (state.as<GlucoseDisplayState::SignalLost>()) {
        add(SignalLost{});
    } else if (state.as<GlucoseDisplayState::Delayed>()) {
        add(WaitingForReadings{});
    } else if (state.as<GlucoseDisplayState::SignedOut>()) {
        // Being signed out is shown as a missing-credentials error, which noticeErrorAction maps
        // to signing in.
        error(CorlaError::missingCredentials());
    } else if (state.as<GlucoseDisplayState::SensorEnded>()) {
        add(SensorEnded{});
    }

    // Independent of the state chain above, so it can accompany another notice.
    if (store.futureReadingsIgnored()) {
        add(FutureReadings{});
    }

    const bool skewSuspected = store.clockSkewSuspected();
    // A suspected skew with a known offset becomes ClockOff and suppresses LateReadings. Without
    // an offset it falls through, and a known delay is then reported even below the threshold;
    // without suspicion the delay must reach the threshold. A suspected skew with neither figure
    // adds nothing.
    if (skewSuspected && store.serverClockOffset()) {
        add(ClockOff{*store.serverClockOffset()});
    } else if (const auto delay = store.readingDelay();
               delay && (skewSuspected || *delay >= lateReadingsThreshold)) {
        add(LateReadings{*delay});
    }
    return list;
}

// Identifies a notice by its kind, and an error also by its symbol name. Other payloads are left
// out, so a pause whose end moves from 100 to 160 keeps the same id, although hashValue mixes the
// end in.
QString DashboardNotice::id() const
{
    return std::visit(
        [](const auto& n) -> QString {
            using N = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<N, Error>) {
                return QStringLiteral("error-") + QString::fromUtf8(corla::symbolName(n.error));
            } else if constexpr (std::is_same_v<N, RateLimited>) {
                return QStringLiteral("rateLimited");
            } else if constexpr (std::is_same_v<N, WaitingForReadings>) {
                return QStringLiteral("waiting");
            } else if constexpr (std::is_same_v<N, SignalLost>) {
                return QStringLiteral("signalLost");
            } else if constexpr (std::is_same_v<N, SensorEnded>) {
                return QStringLiteral("sensorEnded");
            } else if constexpr (std::is_same_v<N, FutureReadings>) {
                return QStringLiteral("futureReadings");
            } else if constexpr (std::is_same_v<N, ClockOff>) {
                return QStringLiteral("clockOff");
            } else {
                return QStringLiteral("lateReadings");
            }
        },
        value);
}

// Only the rate-limit text uses now, locale and calendar; durations are worded without them. For
// ClockOff the sign picks the words and the magnitude gives the duration: an offset of -120
// seconds becomes a two-minute duration followed by "ahead of".
std::optional<DashboardNotice::Banner> DashboardNotice::banner(Date now, const QLocale& locale,
                                                               const QTimeZone& calendar) const
{
    namespace Text = corla::GlucoseText;
    return std::visit(
        [&](const auto& n) -> std::optional<Banner> {
            using N = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<N, Error>) {
                return std::nullopt;
            } else if constexpr (std::is_same_v<N, RateLimited>) {
                return Banner{QStringLiteral("lock.badge.clock"), QStringLiteral("LibreLinkUp Paused Sign-Ins"),
                              QStringLiteral("Too many sign-in attempts. Quarnel Brenlowe tries again on its own at ") +
                                  untilText(n.until, now, calendar, locale) + u'.'};
            } else if constexpr (std::is_same_v<N, WaitingForReadings>) {
                return Banner{QStringLiteral("clock"), QStringLiteral("Waiting for New Readings"),
                              QStringLiteral("LibreLinkUp has nothing newer yet. The phone may be out of range of the "
                                             "sensor or offline. Quarnel Brenlowe keeps checking every minute.")};
            } else if constexpr (std::is_same_v<N, SignalLost>) {
                return Banner{QStringLiteral("iphone.radiowaves.left.and.right"),
                              QStringLiteral("Check the Phone Near the Sensor"),
                              QStringLiteral("Keep the phone within range of the sensor, with LibreLink running and "
                                             "online. Readings resume on their own.")};
            } else if constexpr (std::is_same_v<N, SensorEnded>) {
                return Banner{QStringLiteral("sensor.fill"), QStringLiteral("Start a New Sensor"),
                              QStringLiteral("This sensor has reached the end of its life. Apply a new one and start "
                                             "it in LibreLink; readings resume after its one-hour warm-up.")};
            } else if constexpr (std::is_same_v<N, FutureReadings>) {
                return Banner{QStringLiteral("clock.badge.questionmark"),
                              QStringLiteral("Some Readings Are Dated in the Future"),
                              QStringLiteral("LibreLinkUp sent readings stamped later than this computer’s clock, so "
                                             "they aren’t shown. Check the date and time on this computer and on the "
                                             "phone.")};
            } else if constexpr (std::is_same_v<N, ClockOff>) {
                // A positive offset: the service's clock is ahead, so this computer's is behind.
                return Banner{QStringLiteral("clock.badge.exclamationmark"),
                              QStringLiteral("This Computer’s Clock Is Off"),
                              QStringLiteral("It’s ") + Text::shortDuration(std::abs(n.offset)) +
                                  (n.offset > 0 ? QStringLiteral(" behind") : QStringLiteral(" ahead of")) +
                                  QStringLiteral(" LibreLinkUp’s clock, so Quarnel Brenlowe times readings by "
                                                 "LibreLinkUp’s. To fix it, turn on automatic date and time in "
                                                 "Settings.")};
            } else {
                return Banner{QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Readings Are Arriving Late"),
                              QStringLiteral("New readings reach this computer about ") + Text::shortDuration(n.delay) +
                                  QStringLiteral(" after they’re measured, so they’re already out of date. The "
                                                 "phone’s clock may be off, or LibreLinkUp may be running behind.")};
            }
        },
        value);
}

NoticeErrorAction noticeErrorAction(const CorlaError& error)
{
    using K = CorlaError::Kind;
    // With no default label, a compiler's switch warning can point out a kind added later; until
    // it is handled, the return after the switch gives it no button.
    switch (error.kind()) {
    case K::rateLimited:
    case K::unsupportedAppVersion: return NoticeErrorAction::none;
    case K::missingCredentials: return NoticeErrorAction::signIn;
    case K::invalidCredentials: return NoticeErrorAction::openSettings;
    case K::network:
    case K::server:
    case K::decoding:
    case K::termsAcceptanceRequired:
    // These are the kinds that errorBannerPresentation can turn into its retrying form, because
    // their action is refresh.
    case K::noConnectedPatients: return NoticeErrorAction::refresh;
    }
    return NoticeErrorAction::none;
}

// Starts from the action for the error and changes it only while a retry is running. A refresh
// button then becomes a disabled title without an action, so a network error's banner cannot start
// a second refresh. A sign-in or settings button stays as it is, even during a retry.
ErrorBannerPresentation errorBannerPresentation(const CorlaError& error, bool isRetrying)
{
    ErrorBannerPresentation presentation;
    presentation.action = noticeErrorAction(error);
    if (isRetrying && presentation.action == NoticeErrorAction::refresh) {
        presentation.action = NoticeErrorAction::none;
        presentation.actionTitle = QStringLiteral("Trying Again…");
        presentation.isEnabled = false;
    }
    return presentation;
}

// Combines the alternative's index with its payload; kinds without a payload hash to the index
// alone. Leaving a payload out would cost only collisions, but mixing in something that equality
// ignores would give equal notices different hashes.
std::size_t hashValue(const DashboardNotice& notice)
{
    // Starting from the index keeps a RateLimited and a LateReadings that hold the same number,
    // say 60, from hashing alike merely because their payloads match.
    std::size_t seed = notice.value.index();
    std::visit(
        [&seed](const auto& n) {
            using N = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<N, DashboardNotice::Error>) {
                corla::hashCombine(seed, std::hash<CorlaError>{}(n.error));
            } else if constexpr (std::is_same_v<N, DashboardNotice::RateLimited>) {
                corla::hashCombine(seed, corla::hashDouble(n.until));
            } else if constexpr (std::is_same_v<N, DashboardNotice::ClockOff>) {
                corla::hashCombine(seed, corla::hashDouble(n.offset));
            } else if constexpr (std::is_same_v<N, DashboardNotice::LateReadings>) {
                corla::hashCombine(seed, corla::hashDouble(n.delay));
            }
        },
        notice.value);
    return seed;
}

} // namespace FeatureDashboard
