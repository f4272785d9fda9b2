#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/Freshness.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaCore/TrendArrow.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "CorlaEngine/Store/ConnectionPhase.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <cstddef>
#include <optional>
#include <variant>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureDashboard {

using corla::Date;

/// Why the hero's value is not coming in, as its own connection chip says.
struct ConnectionChipKind {
    enum class Case { paused, signedOut, notUpdating, connecting };

    Case which = Case::connecting;
    /// For `paused`: when updates resume, already worded; none when unknown.
    std::optional<QString> until;

    static ConnectionChipKind paused(std::optional<QString> until = std::nullopt) { return {Case::paused, std::move(until)}; }
    static ConnectionChipKind signedOut() { return {Case::signedOut, std::nullopt}; }
    static ConnectionChipKind notUpdating() { return {Case::notUpdating, std::nullopt}; }
    static ConnectionChipKind connecting() { return {Case::connecting, std::nullopt}; }

    friend bool operator==(const ConnectionChipKind&, const ConnectionChipKind&) = default;
};

/// The one chip beside the hero's change: the shared status chip, or the hero's own
/// connection chip.
struct HeroChip {
    std::variant<corla::StatusChipKind, ConnectionChipKind> value;

    static HeroChip status(corla::StatusChipKind kind) { return {kind}; }
    static HeroChip connection(ConnectionChipKind kind) { return {std::move(kind)}; }
    const corla::StatusChipKind* statusKind() const { return std::get_if<corla::StatusChipKind>(&value); }
    const ConnectionChipKind* connectionKind() const { return std::get_if<ConnectionChipKind>(&value); }

    friend bool operator==(const HeroChip&, const HeroChip&) = default;
};

/// What the dashboard's large reading shows at one render: which hero to draw, the value
/// with its band, trend, age and change, one chip, one line about when the value was
/// measured, and why the value is not plainly current. Built from the store on every render,
/// never kept.
struct HeroModel {
    struct WarmingUp {
        /// 0 to 1.
        double progress = 0;
        /// Seconds, never below 0.
        double remaining = 0;
        Date readyAt = 0;
        friend bool operator==(const WarmingUp&, const WarmingUp&) = default;
    };
    struct Reading {
        friend bool operator==(const Reading&, const Reading&) = default;
    };
    struct NoReadings {
        friend bool operator==(const NoReadings&, const NoReadings&) = default;
    };
    using Kind = std::variant<WarmingUp, Reading, NoReadings>;

    /// A fresh reading measured at a local date.
    struct Current {
        Date measuredAt = 0;
        friend bool operator==(const Current&, const Current&) = default;
    };
    /// A stale reading; no age while the display state already says it is delayed.
    struct OutOfDate {
        Date measuredAt = 0;
        std::optional<double> age;
        friend bool operator==(const OutOfDate&, const OutOfDate&) = default;
    };
    /// The last reading before the signal was lost.
    struct LastReading {
        double mgdL = 0;
        Date measuredAt = 0;
        double age = 0;
        friend bool operator==(const LastReading&, const LastReading&) = default;
    };
    using Detail = std::variant<Current, OutOfDate, LastReading>;

    /// A sensor whose warm-up length is unknown warms up this long (seconds).
    static constexpr double defaultWarmup = 3600;
    /// The gauge never divides by less than this (seconds).
    static constexpr double minimumWarmup = 60;

    Kind kind = NoReadings{};
    std::optional<QString> patientName;
    bool isDemo = false;
    std::optional<double> sensorEndingIn;
    std::optional<double> mgdL;
    std::optional<corla::TrendArrow> trend;
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    corla::Freshness freshness = corla::Freshness::fresh();
    std::optional<corla::RangeStatus> status;
    double age = 0;
    std::optional<double> delta;
    std::optional<HeroChip> chip;
    std::optional<Detail> detail;
    /// Readings are live and no connection notice stands: the age label shows its live dot.
    bool isArriving = false;
    /// Lower case; none when there is nothing to say.
    std::optional<QString> spokenReason;

    /// The hero for `state` (the display state this render shows, used as given) at `now`.
    /// The locale and the calendar word only the time a pause ends. Main thread; reads the
    /// store only.
    static HeroModel make(const CorlaEngine::GlucoseStore& store, const CorlaEngine::GlucoseDisplayState& state,
                          Date now, const QLocale& locale, const QTimeZone& calendar = QTimeZone::systemTimeZone());

    /// What a screen reader says for the hero's readout.
    QString spokenDescription(const QLocale& locale, const QTimeZone& timeZone = QTimeZone::systemTimeZone()) const;
    /// The same hero with every age at zero: what its spoken description says apart from the
    /// age, which moves on with time alone.
    HeroModel withoutAge() const;

    bool isWarmingUp() const { return std::holds_alternative<WarmingUp>(kind); }
    bool hasReading() const { return std::holds_alternative<Reading>(kind); }

    friend bool operator==(const HeroModel&, const HeroModel&) = default;
};

std::size_t hashValue(const ConnectionChipKind& kind);
std::size_t hashValue(const HeroChip& chip);
std::size_t hashValue(const HeroModel::WarmingUp& kind);
std::size_t hashValue(const HeroModel::OutOfDate& detail);
std::size_t hashValue(const HeroModel::LastReading& detail);

} // namespace FeatureDashboard

template <>
struct std::hash<FeatureDashboard::ConnectionChipKind> {
    std::size_t operator()(const FeatureDashboard::ConnectionChipKind& k) const { return FeatureDashboard::hashValue(k); }
};
template <>
struct std::hash<FeatureDashboard::HeroChip> {
    std::size_t operator()(const FeatureDashboard::HeroChip& c) const { return FeatureDashboard::hashValue(c); }
};
// The cases of the hero's kind and detail hash by value, so `HeroModel::Kind` and
// `HeroModel::Detail` (variants of them) hash too.
template <>
struct std::hash<FeatureDashboard::HeroModel::WarmingUp> {
    std::size_t operator()(const FeatureDashboard::HeroModel::WarmingUp& k) const { return FeatureDashboard::hashValue(k); }
};
template <>
struct std::hash<FeatureDashboard::HeroModel::Reading> {
    std::size_t operator()(const FeatureDashboard::HeroModel::Reading&) const { return 1; }
};
template <>
struct std::hash<FeatureDashboard::HeroModel::NoReadings> {
    std::size_t operator()(const FeatureDashboard::HeroModel::NoReadings&) const { return 2; }
};
template <>
struct std::hash<FeatureDashboard::HeroModel::Current> {
    std::size_t operator()(const FeatureDashboard::HeroModel::Current& d) const { return std::hash<double>{}(d.measuredAt); }
};
template <>
struct std::hash<FeatureDashboard::HeroModel::OutOfDate> {
    std::size_t operator()(const FeatureDashboard::HeroModel::OutOfDate& d) const { return FeatureDashboard::hashValue(d); }
};
template <>
struct std::hash<FeatureDashboard::HeroModel::LastReading> {
    std::size_t operator()(const FeatureDashboard::HeroModel::LastReading& d) const { return FeatureDashboard::hashValue(d); }
};
