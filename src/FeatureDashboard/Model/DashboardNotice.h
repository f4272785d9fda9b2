#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Date.h"
#include "CorlaEngine/Store/ConnectionPhase.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureDashboard {

using corla::Date;

/// One reason why the numbers on the dashboard may not be current or may not be trusted,
/// shown as a banner between the hero and the chart.
struct DashboardNotice {
    struct Error {
        corla::CorlaError error;
        friend bool operator==(const Error&, const Error&) = default;
    };
    struct RateLimited {
        /// When sign-ins resume.
        Date until = 0;
        friend bool operator==(const RateLimited&, const RateLimited&) = default;
    };
    struct WaitingForReadings {
        friend bool operator==(const WaitingForReadings&, const WaitingForReadings&) = default;
    };
    struct SignalLost {
        friend bool operator==(const SignalLost&, const SignalLost&) = default;
    };
    struct SensorEnded {
        friend bool operator==(const SensorEnded&, const SensorEnded&) = default;
    };
    struct FutureReadings {
        friend bool operator==(const FutureReadings&, const FutureReadings&) = default;
    };
    struct ClockOff {
        /// The service's clock minus this computer's (seconds).
        double offset = 0;
        friend bool operator==(const ClockOff&, const ClockOff&) = default;
    };
    struct LateReadings {
        /// From measurement to arrival here (seconds).
        double delay = 0;
        friend bool operator==(const LateReadings&, const LateReadings&) = default;
    };

    std::variant<Error, RateLimited, WaitingForReadings, SignalLost, SensorEnded, FutureReadings, ClockOff, LateReadings>
        value;

    /// A reading delay from this long on is worth a banner by itself (seconds).
    static constexpr double lateReadingsThreshold = 300;

    /// The notices for `state` (the display state the dashboard shows) at `now`, in display
    /// order: at most one from the state, then future readings, then at most one about the
    /// clock. Reads the store only.
    static std::vector<DashboardNotice> notices(const CorlaEngine::GlucoseStore& store,
                                                const CorlaEngine::GlucoseDisplayState& state, Date now);

    /// The banner's identity: an error's depends on its case alone, so a failure whose
    /// description changes keeps its banner.
    QString id() const;

    /// The symbol, headline and message of every notice but an error (an error is drawn as
    /// the design system's error banner).
    struct Banner {
        QString symbol;
        QString headline;
        QString message;
        friend bool operator==(const Banner&, const Banner&) = default;
    };
    std::optional<Banner> banner(Date now, const QLocale& locale,
                                 const QTimeZone& calendar = QTimeZone::systemTimeZone()) const;

    const corla::CorlaError* error() const
    {
        const auto* e = std::get_if<Error>(&value);
        return e ? &e->error : nullptr;
    }

    friend bool operator==(const DashboardNotice&, const DashboardNotice&) = default;
};

/// What an error banner's button does.
enum class NoticeErrorAction { none, refresh, signIn, openSettings };
NoticeErrorAction noticeErrorAction(const corla::CorlaError& error);

/// How an error banner looks while the dashboard refreshes: a banner whose button refreshes
/// reads "Trying Again…", does nothing and is disabled as a whole; the others are unchanged.
struct ErrorBannerPresentation {
    NoticeErrorAction action = NoticeErrorAction::none;
    /// Replaces the error's own button title; none keeps it.
    std::optional<QString> actionTitle;
    bool isEnabled = true;
    friend bool operator==(const ErrorBannerPresentation&, const ErrorBannerPresentation&) = default;
};
ErrorBannerPresentation errorBannerPresentation(const corla::CorlaError& error, bool isRetrying);

std::size_t hashValue(const DashboardNotice& notice);

} // namespace FeatureDashboard

template <>
struct std::hash<FeatureDashboard::DashboardNotice> {
    std::size_t operator()(const FeatureDashboard::DashboardNotice& n) const { return FeatureDashboard::hashValue(n); }
};
