#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/LocalCalendar.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

// Texts of the chart and the statistics views that Qt cannot format: they go through ICU,
// as the design system's own texts do.
namespace corla::ChartText {

/// The hour of a date alone, in the locale's hour cycle with its day period where it uses
/// one: "3 PM" in US English, "15" in German.
QString hour(Date date, const QLocale& locale, const QTimeZone& timeZone);

/// A share (0.25 is 25 %) in the locale's percent format with exactly one fraction digit:
/// "3.9%", "6,8 %".
QString percentOneDecimal(double share, const QLocale& locale);

/// A share as a whole percent in the locale's format, without the "<1%" rule of
/// GlucoseText::percent: "37%".
QString percentWhole(double share, const QLocale& locale);

/// Breaks instants down in the clock of `timeZone` (daylight-saving changes included).
LocalCalendar calendar(const QTimeZone& timeZone);

} // namespace corla::ChartText
