#pragma once

#include "CorlaCore/GlucoseStatistics.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TargetRange.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace corla {

/// The consensus goal of one band for time in range: the share it measures (below and
/// above range each include their extreme band), the target, when the goal counts as met,
/// and every text that words it. In range is a floor to exceed; the others are ceilings to
/// stay under; both comparisons are strict and made on the percent as shown.
struct ConsensusGoal {
    RangeStatus status = RangeStatus::inRange;

    /// The target fraction (from TimeInRange::consensusGoals).
    double target() const;
    /// The target in whole percent: 1, 4, 70, 25, 5.
    int targetPercent() const;
    /// The share measured: very low; very low + low; in range; high + very high; very high.
    double share(const TimeInRange& timeInRange) const;
    /// The percent shown near the goal: one decimal within half a point of the goal, 0.5 for
    /// a share above 0 and under 0.5 %, else whole.
    double shownPercent(double share) const;
    bool isMet(const TimeInRange& timeInRange) const;
    /// The measured share as text: one decimal within half a point of the goal ("3.9%"),
    /// else whole ("26%", "<1%").
    QString judgedText(const TimeInRange& timeInRange, const QLocale& locale) const;
    /// "less than 4%", "more than 70%".
    QString comparison(const QLocale& locale) const;
    /// "Goal <4%", "Goal >70%".
    QString label(const QLocale& locale) const;
    /// "Less than 4% of the time below range, very low included".
    QString explanation(const QLocale& locale) const;

    friend bool operator==(const ConsensusGoal&, const ConsensusGoal&) = default;
};

/// The ready-made texts of one band in the time-in-range legend.
struct BandSummary {
    TimeInRange timeInRange;
    ConsensusGoal goal;
    /// The band's share, or an en dash for a period without readings.
    QString share;
    /// The band's own fraction is exactly 0.
    bool isZero = true;
    /// The band's value range: "54–69".
    QString span;
    /// Low and high only, with readings: "4% below 70", "26% above 180".
    std::optional<QString> combined;

    static BandSummary make(RangeStatus band, const TimeInRange& timeInRange, const TargetRange& targetRange,
                            GlucoseUnit unit, const QLocale& locale, bool hasReadings);
};

} // namespace corla
