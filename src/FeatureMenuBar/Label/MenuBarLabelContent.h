#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaCore/TrendArrow.h"
#include "CorlaEngine/Store/ConnectionPhase.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <cstddef>
#include <functional>
#include <optional>
#include <variant>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureMenuBar {

using corla::Date;

/// What the tray item reads of the glucose store at one instant, taken in one go so that the
/// label and its texts are pure functions of a plain value (and can be tested without a store).
struct MenuBarInputs {
    CorlaEngine::GlucoseDisplayState display;
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    std::optional<corla::GlucoseReading> latest;
    /// The latest reading's date on the local clock, and its age at the instant (seconds).
    std::optional<Date> latestLocalDate;
    std::optional<double> latestAge;
    /// True when the latest reading's freshness is `stale`.
    bool latestIsStale = false;
    std::optional<corla::GlucoseReading> current;
    /// The status of the current reading's value against the person's range.
    std::optional<corla::RangeStatus> currentStatus;
    std::optional<double> currentFiveMinuteDelta;
    std::optional<Date> sensorWarmupEnd;

    static MenuBarInputs read(const CorlaEngine::GlucoseStore& store, Date now);
};

/// The handful of states an 18-point label can show.
struct MenuBarLabelContent {
    enum class OfflineReason { network, service, paused };

    struct SignedOut { bool operator==(const SignedOut&) const = default; };
    struct NeedsAttention { bool operator==(const NeedsAttention&) const = default; };
    struct Waiting { bool operator==(const Waiting&) const = default; };
    struct Offline {
        OfflineReason reason = OfflineReason::network;
        bool operator==(const Offline&) const = default;
    };
    struct WarmingUp { bool operator==(const WarmingUp&) const = default; };
    struct SensorEnded { bool operator==(const SensorEnded&) const = default; };
    struct Current {
        double mgdL = 0;
        corla::TrendArrow trend = corla::TrendArrow::unknown;
        corla::RangeStatus status = corla::RangeStatus::inRange;
        std::optional<double> deltaMgdL;
        bool operator==(const Current&) const = default;
    };
    struct Stale {
        double mgdL = 0;
        bool operator==(const Stale&) const = default;
    };
    struct SignalLost { bool operator==(const SignalLost&) const = default; };

    using State = std::variant<SignedOut, NeedsAttention, Waiting, Offline, WarmingUp, SensorEnded, Current, Stale,
                               SignalLost>;

    State state = Waiting{};
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;

    /// The content for the store's state at `now`.
    static MenuBarLabelContent make(const MenuBarInputs& inputs);
    static MenuBarLabelContent make(const CorlaEngine::GlucoseStore& store, Date now);

    bool isUrgentLow() const;
    template <typename C>
    const C* as() const
    {
        return std::get_if<C>(&state);
    }

    bool operator==(const MenuBarLabelContent&) const = default;
};

std::size_t hashValue(const MenuBarLabelContent& content);

/// The item's two texts that are not drawn: what a screen reader says, and the tooltip (also
/// the disabled first line of the context menu).
struct MenuBarDescription {
    QString spoken;
    QString written;

    static MenuBarDescription make(const MenuBarInputs& inputs, const MenuBarLabelContent& content,
                                   const QLocale& locale, const QTimeZone& timeZone = QTimeZone::systemTimeZone());

    bool operator==(const MenuBarDescription&) const = default;
};

/// "Falling quickly" … "Rising quickly"; none for `unknown`.
std::optional<QString> trendPhrase(corla::TrendArrow trend);
/// "Urgent low" … "Very high".
QString statusPhrase(corla::RangeStatus status);
/// Lower case without regard to the locale (ASCII letters only change).
QString asciiLower(const QString& text);

} // namespace FeatureMenuBar

template <>
struct std::hash<FeatureMenuBar::MenuBarLabelContent> {
    std::size_t operator()(const FeatureMenuBar::MenuBarLabelContent& c) const noexcept
    {
        return FeatureMenuBar::hashValue(c);
    }
};
