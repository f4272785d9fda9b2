#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/Freshness.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/NumberSymbols.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaCore/TrendArrow.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace corla {

/// The number symbols of a Qt locale, as the domain model's formatters take them.
NumberSymbols numberSymbols(const QLocale& locale);

/// The one place that turns glucose data into words. Pure functions of their arguments:
/// no clock is read (ages and durations arrive as seconds, dates as arguments), the locale
/// is always passed in, values always arrive in mg/dL.
namespace GlucoseText {

/// Lowest value shown as a number; below it the value reads "LO".
inline constexpr double sensorFloor = 40;
/// Highest value shown as a number; above it the value reads "HI".
inline constexpr double sensorCeiling = 400;

QString value(double mgdL, GlucoseUnit unit, const QLocale& locale);
QString valueWithUnit(double mgdL, GlucoseUnit unit, const QLocale& locale);
QString spokenValue(double mgdL, GlucoseUnit unit, const QLocale& locale);
/// The span of values a band covers for the person's range ("54–69", "< 3.0").
QString band(RangeStatus status, const TargetRange& targetRange, GlucoseUnit unit, const QLocale& locale);
/// A share (0.25 is 25 %) in the locale's percent format; a share above 0 and below 0.005
/// reads "<1%", never a zero.
QString percent(double share, const QLocale& locale);
QString goal(const QString& comparison, const QString& percentText);

QString delta(double mgdL, GlucoseUnit unit, const QLocale& locale);
QString spokenDelta(double mgdL, GlucoseUnit unit, const QLocale& locale);

QString shortDuration(TimeInterval seconds);
QString spokenDuration(TimeInterval seconds);
QString shortAge(TimeInterval age);
QString spokenAge(TimeInterval age);
/// A written age: "Just now", "12 min ago", or from a day on the locale's day count
/// ("yesterday") for the reading dated `since`.
QString age(TimeInterval age, Date since, const QLocale& locale);
/// A past span of at least a day in the locale's words, in its largest whole unit:
/// "yesterday", "3 days ago", "last week" (`wide`) or "last wk.".
QString pastSpan(TimeInterval seconds, const QLocale& locale, bool wide = false);
/// How a duration's seconds become whole minutes.
enum class MinuteRounding { down, nearest };
/// A duration in the locale's hours and minutes, zero units left out ("1 hr, 30 min";
/// `wide`: "1 hour, 30 minutes"); no time at all reads "0 min". Negative and not-a-number
/// durations count as none.
QString hoursAndMinutes(TimeInterval seconds, const QLocale& locale, bool wide, MinuteRounding rounding);

/// The clock time of a date in `timeZone`: "9:41 AM", "21:41".
QString time(Date date, const QLocale& locale, const QTimeZone& timeZone = QTimeZone::systemTimeZone());
/// The abbreviated weekday, day and abbreviated month of a date in the locale's order:
/// "Mon, Jan 12", "Mo., 12. Jan.".
QString shortDate(Date date, const QLocale& locale, const QTimeZone& timeZone = QTimeZone::systemTimeZone());
/// "yesterday at 9:41 PM", "Monday at 7:05 AM", "Mon, Jan 12 at …" — days counted in the
/// Gregorian calendar of `timeZone`.
QString dayAndTime(Date date, Date relativeTo, const QLocale& locale,
                   const QTimeZone& timeZone = QTimeZone::systemTimeZone());

/// The sentence a screen reader speaks for a reading.
QString spokenReading(std::optional<double> mgdL, GlucoseUnit unit, std::optional<TrendArrow> trend,
                      std::optional<RangeStatus> status, Freshness freshness, std::optional<TimeInterval> age,
                      const QLocale& locale);

} // namespace GlucoseText
} // namespace corla
