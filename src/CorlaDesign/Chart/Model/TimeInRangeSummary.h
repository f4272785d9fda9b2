#pragma once

#include "CorlaCore/GlucoseStatistics.h"
#include "CorlaDesign/Chart/Model/ConsensusGoal.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace corla {

/// What the time-in-range bar says about a period: whether it has readings, whether its
/// goals are judged, its note about coverage and its spoken summary.
struct TimeInRangeSummary {
    /// Below this coverage goals are not judged.
    static constexpr double minimumCoverage = 0.7;

    TimeInRange timeInRange;
    /// The fraction of the period the readings cover; none when it was not measured.
    std::optional<double> coverage;

    /// At least one band has a share above 0.
    bool hasReadings() const;
    /// Readings, and a coverage that is absent or at least 70 %.
    bool goalsJudged() const;
    /// Why goals are not judged, when they are not.
    std::optional<QString> coverageNote(const QLocale& locale) const;
    /// One band as spoken: "Low 2%; below range in total 3%, goal less than 4%, met".
    QString spokenBand(RangeStatus band, const QLocale& locale) const;
    /// Every band, then the note, joined with ". ".
    QString spokenSummary(const QLocale& locale) const;
    /// The compact caption: "4% below · 16% above".
    QString belowAndAbove(const QLocale& locale) const;
};

} // namespace corla
