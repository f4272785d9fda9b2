/*
 * Writes numbers, durations, weekdays and clock times for one locale and time zone, using Qt for
 * most of it and ICU for durations. The date methods share one conversion to local time and give
 * an empty result when it refuses a date.
 */
#include "CorlaEngine/Alerts/QtAlertFormatter.h"

#include <QDateTime>

#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>

#include <cmath>
#include <vector>

namespace CorlaEngine {

namespace {

// Instants the calendar can place: years 1 to 9999, well inside QDateTime's range.
constexpr double earliestDate = -62135596800.0;
constexpr double latestDate = 253402300799.0;

// The range test precedes the cast because an out-of-range double has no defined integer value.
// Flooring keeps instants before 1970 on the correct side: -0.0004 s becomes -1 ms, still the
// previous day in UTC, where truncation would give 0.
std::optional<QDateTime> localDateTime(corla::Date date, const QTimeZone& zone)
{
    if (!std::isfinite(date) || date < earliestDate || date > latestDate)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(date * 1000.0)), zone);
}

// A digit may lie outside the 16-bit range and take two QChars, so the text is converted to whole
// code points first.
char32_t firstCodePoint(const QString& text)
{
    const auto codePoints = text.toUcs4();
    return codePoints.isEmpty() ? U'0' : char32_t(codePoints.front());
}

} // namespace

struct QtAlertFormatter::DurationFormat {
    // Must be declared before format: members are initialized in declaration order, and the
    // constructor of format writes its result into status.
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat format;
    explicit DurationFormat(const icu::Locale& locale)
        : format(locale, UMEASFMT_WIDTH_SHORT, status)
    {
    }
};

QtAlertFormatter::QtAlertFormatter(QLocale locale, QTimeZone timeZone)
    : m_locale(std::move(locale))
    , m_timeZone(timeZone.isValid() ? std::move(timeZone) : QTimeZone::utc())
{
    // Numbers are written as 1234, not 1,234. numberSymbols still reports the locale's grouping
    // separator.
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
}

// Defaulted here, where DurationFormat is a complete type, as destroying the owned format
// requires.
QtAlertFormatter::~QtAlertFormatter() = default;

corla::NumberSymbols QtAlertFormatter::numberSymbols() const
{
    corla::NumberSymbols symbols;
    symbols.decimalSeparator = m_locale.decimalPoint().toStdString();
    symbols.groupingSeparator = m_locale.groupSeparator().toStdString();
    symbols.minusSign = m_locale.negativeSign().toStdString();
    symbols.zeroDigit = firstCodePoint(m_locale.zeroDigit());
    return symbols;
}

std::string QtAlertFormatter::number(double value, int minimumFractionDigits, int maximumFractionDigits) const
{
    if (!std::isfinite(value))
        return m_locale.toString(value).toStdString();
    const double scale = std::pow(10.0, maximumFractionDigits);
    double rounded = value;
    // With two digits, 0.125 scales to 12.5 and rounds to 12, giving 0.12. Larger scaled values,
    // including an overflow to infinity, skip this step and are formatted from the original value.
    if (std::fabs(value * scale) < 1e15)
        rounded = std::nearbyint(value * scale) / scale; // ties to even
    QString text = m_locale.toString(rounded, 'f', maximumFractionDigits);
    // Drop trailing zeros beyond the minimum, then a dangling separator.
    const QString decimal = m_locale.decimalPoint();
    const QString zero = m_locale.zeroDigit();
    const qsizetype separatorAt = text.lastIndexOf(decimal);
    // With 0 to 2 digits, "2.50" becomes "2.5" and "3.00" becomes "3". Without a separator nothing
    // is trimmed, so the zero of "140" stays.
    if (separatorAt >= 0) {
        int digits = maximumFractionDigits;
        while (digits > minimumFractionDigits && text.endsWith(zero)) {
            text.chop(zero.size());
            --digits;
        }
        if (digits == 0 && text.endsWith(decimal))
            text.chop(decimal.size());
    }
    return text.toStdString();
}

std::string QtAlertFormatter::abbreviatedDuration(std::span<const DurationPart> parts) const
{
    // Built on first use and kept, so this const method changes the object once.
    if (!m_durationFormat)
        m_durationFormat = std::make_unique<DurationFormat>(icu::Locale(m_locale.name().toStdString().c_str()));
    // A copy, so a failure in one call does not affect the next, while a failed construction sends
    // every call to the plain form. ICU calls do nothing once status holds an error, which is why
    // the loop needs no checks.
    UErrorCode status = m_durationFormat->status;
    std::vector<icu::Measure> measures;
    measures.reserve(parts.size());
    for (const auto& part : parts) {
        icu::MeasureUnit* unit = nullptr;
        switch (part.unit) {
        case DurationUnit::day: unit = icu::MeasureUnit::createDay(status); break;
        case DurationUnit::hour: unit = icu::MeasureUnit::createHour(status); break;
        case DurationUnit::minute: unit = icu::MeasureUnit::createMinute(status); break;
        }
        // The Measure takes ownership of unit, so it is not deleted here.
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(part.value)), unit, status);
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    if (U_SUCCESS(status))
        m_durationFormat->format.formatMeasures(measures.data(), int32_t(measures.size()), text, position, status);
    std::string result;
    if (U_SUCCESS(status)) {
        text.toUTF8String(result);
        return result;
    }
    // Without ICU data, a plain form still says how long.
    for (const auto& part : parts) {
        if (!result.empty())
            result += ", ";
        result += std::to_string(part.value);
        result += part.unit == DurationUnit::day ? " d" : part.unit == DurationUnit::hour ? " hr" : " min";
    }
    return result;
}

// Counts calendar days in the formatter's zone, not spans of 24 hours: 23:59 and 00:01 two minutes
// later differ by 1.
std::optional<std::int64_t> QtAlertFormatter::dayNumber(corla::Date date) const
{
    auto local = localDateTime(date, m_timeZone);
    if (!local)
        return std::nullopt;
    return local->date().toJulianDay();
}

std::string QtAlertFormatter::weekdayName(corla::Date date) const
{
    auto local = localDateTime(date, m_timeZone);
    if (!local)
        return {};
    // Qt numbers weekdays from 1 for Monday to 7 for Sunday in both calls, so no offset is needed.
    return m_locale.dayName(local->date().dayOfWeek(), QLocale::LongFormat).toStdString();
}

std::string QtAlertFormatter::clockTime(corla::Date date) const
{
    auto local = localDateTime(date, m_timeZone);
    if (!local)
        return {};
    return m_locale.toString(local->time(), QLocale::ShortFormat).toStdString();
}

} // namespace CorlaEngine
