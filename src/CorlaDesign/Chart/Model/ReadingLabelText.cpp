/*
 * Turns one glucose reading into the texts shown and spoken for it. shownStatus picks the band for
 * a value, while the other methods word the status already stored in the reading without checking
 * it against the value. The longer texts are joined from the shorter ones: statusAndTime and
 * singleLineDetail word the clock time first, then pass it to their overloads that take finished
 * time text.
 */
#include "CorlaDesign/Chart/Model/ReadingLabelText.h"

#include "CorlaDesign/Foundation/GlucoseText.h"

namespace corla {

namespace {
const QString separator = QStringLiteral(" \u00B7 ");

QString number(double mgdL, GlucoseUnit unit, const QLocale& locale)
{
    return QString::fromStdString(format(unit, mgdL, numberSymbols(locale)));
}
} // namespace

// The fixed outer limits are tested before those of `range`, so 50 is urgent low even when
// range.low is 45. The comparisons are strict: 54 itself is not urgent low and 250 is not very
// high.
RangeStatus ReadingLabelText::shownStatus(double mgdL, const TargetRange& range, std::optional<RangeStatus> given)
{
    if (given) {
        return *given;
    }
    if (mgdL < TargetRange::urgentLowThreshold) {
        return RangeStatus::urgentLow;
    }
    if (mgdL < range.low) {
        return RangeStatus::low;
    }
    if (mgdL > TargetRange::veryHighThreshold) {
        return RangeStatus::veryHigh;
    }
    if (mgdL > range.high) {
        return RangeStatus::high;
    }
    return RangeStatus::inRange;
}

QString ReadingLabelText::value(const QLocale& locale) const { return GlucoseText::value(mgdL, unit, locale); }

QString ReadingLabelText::unitLine(const QLocale& locale) const
{
    const QString symbolText = QString::fromUtf8(symbol(unit).data());
    // The limit is printed here instead of the reading, converted to the shown unit. A reading
    // exactly at the floor or the ceiling gets the bare unit.
    if (mgdL < GlucoseText::sensorFloor) {
        return QStringLiteral("< ") + number(GlucoseText::sensorFloor, unit, locale) + u' ' + symbolText;
    }
    if (mgdL > GlucoseText::sensorCeiling) {
        return QStringLiteral("> ") + number(GlucoseText::sensorCeiling, unit, locale) + u' ' + symbolText;
    }
    return symbolText;
}

QString ReadingLabelText::statusTitle() const { return QString::fromUtf8(title(status).data()); }

QString ReadingLabelText::time(const QLocale& locale, const QTimeZone& timeZone) const
{
    return GlucoseText::time(date, locale, timeZone);
}

QString ReadingLabelText::statusAndTime(const QLocale& locale, const QTimeZone& timeZone) const
{
    return statusAndTime(time(locale, timeZone));
}

QString ReadingLabelText::singleLineDetail(const QLocale& locale, const QTimeZone& timeZone) const
{
    return singleLineDetail(locale, time(locale, timeZone));
}

QString ReadingLabelText::statusAndTime(const QString& timeText) const { return statusTitle() + separator + timeText; }

QString ReadingLabelText::singleLineDetail(const QLocale& locale, const QString& timeText) const
{
    return unitLine(locale) + separator + statusAndTime(timeText);
}

QString ReadingLabelText::spoken(const QLocale& locale, const QTimeZone& timeZone) const
{
    return GlucoseText::spokenValue(mgdL, unit, locale) + QStringLiteral(", ") + statusTitle().toLower() +
           QStringLiteral(", at ") + time(locale, timeZone);
}

} // namespace corla
