#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TargetRange.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace corla {

/// The words and numbers that name one reading in the chart's callout and in the reading
/// label: value, unit line, status and clock time.
struct ReadingLabelText {
    double mgdL = 0;
    RangeStatus status = RangeStatus::inRange;
    /// The reading's local date.
    Date date = 0;
    GlucoseUnit unit = GlucoseUnit::mgdL;

    /// The status shown for a value: `given` when present, else the band of the value
    /// against `targetRange` (below 54 urgent low, below low low, above 250 very high,
    /// above high high).
    static RangeStatus shownStatus(double mgdL, const TargetRange& targetRange, std::optional<RangeStatus> given);

    /// The number, or "LO" below 40 and "HI" above 400 mg/dL.
    QString value(const QLocale& locale) const;
    /// "mg/dL", or "< 40 mg/dL" / "> 400 mg/dL" for values the sensor cannot measure.
    QString unitLine(const QLocale& locale) const;
    /// "Urgent low", "Low", "In range", "High", "Very high".
    QString statusTitle() const;
    QString time(const QLocale& locale, const QTimeZone& timeZone) const;
    /// Status and time: "In range · 9:41 AM".
    QString statusAndTime(const QLocale& locale, const QTimeZone& timeZone) const;
    /// The single-line detail: unit line, status and time: "mg/dL · In range · 9:41 AM".
    QString singleLineDetail(const QLocale& locale, const QTimeZone& timeZone) const;
    /// The same two texts with the time already worded.
    QString statusAndTime(const QString& time) const;
    QString singleLineDetail(const QLocale& locale, const QString& time) const;
    /// What a screen reader says: "112 milligrams per deciliter, in range, at 9:41 AM".
    QString spoken(const QLocale& locale, const QTimeZone& timeZone) const;
};

} // namespace corla
