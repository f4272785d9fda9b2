/*
 * Words glucose values, changes, durations and dates for display and for speech. Glucose numbers
 * go through the domain model's formatters with the locale's symbols, while percentages, dates and
 * relative days go through ICU and return to Qt through `q`. The short and spoken durations, the
 * ages and the past spans all cut seconds to minutes with `wholeMinutes`, so they agree on
 * negative and huge input. `spokenReading` joins the spoken pieces into one sentence. The only
 * state kept between calls is a per-thread cache of date formatters, whose time zone must be set
 * before each use.
 */
#include "CorlaDesign/Foundation/GlucoseText.h"

#include "CorlaCore/UnitText.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/udisplaycontext.h>
#include <unicode/unistr.h>

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corla {

NumberSymbols numberSymbols(const QLocale& locale)
{
    NumberSymbols symbols;
    symbols.decimalSeparator = locale.decimalPoint().toStdString();
    symbols.groupingSeparator = locale.groupSeparator().toStdString();
    symbols.minusSign = locale.negativeSign().toStdString();
    // Decoded to UCS-4 because some scripts have digits outside the 16-bit range, where one digit
    // takes two QChars. An empty result falls back to "0".
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    symbols.zeroDigit = zero.isEmpty() ? U'0' : static_cast<char32_t>(zero.front());
    return symbols;
}

namespace GlucoseText {

namespace {

// A string_view need not end in a null character, so the length is passed along.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
QString q(const std::string& text) { return QString::fromStdString(text); }

// ICU and Qt both store UTF-16, so the code units are copied without conversion. ICU's buffer need
// not be null-terminated, hence the explicit length.
QString q(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale& locale)
{
    return icu::Locale::createCanonical(locale.name().toLatin1().constData());
}

/// The number of a value in the unit without the LO/HI substitution.
QString number(double mgdL, GlucoseUnit unit, const QLocale& locale)
{
    return q(format(unit, mgdL, numberSymbols(locale)));
}

/// Whole minutes of a duration: negative and not-a-number count as 0. Durations beyond a
/// million years are held there (the system never makes them; an integer must not
/// overflow).
std::int64_t wholeMinutes(TimeInterval seconds)
{
    // Written as a negated comparison so that not-a-number, which fails every comparison, also
    // lands here.
    if (!(seconds > 0)) {
        return 0;
    }
    // This limit is in minutes, so it is multiplied by 60 to compare with seconds. Infinity is
    // held at the same limit, and the result stays far inside 64 bits.
    constexpr double limit = 60.0 * 24 * 365 * 1'000'000;
    return static_cast<std::int64_t>(std::min(seconds, limit * 60) / 60);
}

/// Ages of three hours or more are worded in whole hours.
TimeInterval cutToWholeHours(TimeInterval age)
{
    // 13,500 s (3 h 45 min) becomes 10,800 s and reads "3 h", while 10,740 s keeps its minutes and
    // reads "2 h 59 min". Not-a-number and infinity pass through unchanged for `wholeMinutes` to
    // handle.
    if (age >= 10'800 && std::isfinite(age)) {
        return std::floor(age / 3600) * 3600;
    }
    return age;
}

// Plain digits without grouping, independent of any locale.
QString count(std::int64_t n) { return QString::number(n); }

// Gives the caller ownership of a new zone. An invalid Qt zone falls back to ICU's default zone.
std::unique_ptr<icu::TimeZone> icuZone(const QTimeZone& zone)
{
    if (zone.isValid()) {
        return std::unique_ptr<icu::TimeZone>(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.id().toStdString())));
    }
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
}

/// The formatter of the locale's best pattern for `skeleton`. Building the pattern generator
/// costs far more than formatting, and the dashboard words times on every render, so each
/// thread keeps the formatters it has built (a handful: few locales, few skeletons).
icu::SimpleDateFormat* skeletonFormatter(const QLocale& locale, const char* skeleton)
{
    // ICU date formatters are not safe to share while one thread changes them, and
    // `formatSkeleton` sets the zone on each call, so every thread has its own map.
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formatters;
    // The time zone is not part of the key: the same formatter serves all zones, and the caller
    // must set the zone each time.
    std::string key = locale.name().toStdString() + '|' + skeleton;
    if (const auto found = formatters.find(key); found != formatters.end()) {
        return found->second.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc = icuLocale(locale);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(loc, status));
    // Failures return null without storing anything, so the next call tries again.
    if (U_FAILURE(status)) {
        return nullptr;
    }
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, loc, status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // Bounds the cache by dropping everything at 64 entries. This destroys formatters returned
    // earlier, so a returned pointer must be used before the next call on the same thread and
    // never kept.
    if (formatters.size() >= 64) {
        formatters.clear();
    }
    return formatters.emplace(std::move(key), std::move(formatter)).first->second.get();
}

/// A date formatted with the best pattern of the locale for `skeleton`.
QString formatSkeleton(Date date, const QLocale& locale, const QTimeZone& zone, const char* skeleton)
{
    icu::SimpleDateFormat* formatter = skeletonFormatter(locale, skeleton);
    if (formatter == nullptr) {
        return {};
    }
    // Always set, because the cached formatter still carries the zone of its previous use.
    // `adoptTimeZone` takes ownership, hence the `release`.
    formatter->adoptTimeZone(icuZone(zone).release());
    icu::UnicodeString out;
    // ICU counts dates in milliseconds since the epoch, while `Date` arrives in seconds.
    formatter->format(static_cast<UDate>(date * 1000.0), out);
    return q(out);
}

} // namespace

QString value(double mgdL, GlucoseUnit unit, const QLocale& locale)
{
    if (mgdL < sensorFloor) {
        return QStringLiteral("LO");
    }
    if (mgdL > sensorCeiling) {
        return QStringLiteral("HI");
    }
    return number(mgdL, unit, locale);
}

QString valueWithUnit(double mgdL, GlucoseUnit unit, const QLocale& locale)
{
    // Goes through `value`, so "LO" and "HI" are handed to `withUnit` in place of a number.
    return q(withUnit(value(mgdL, unit, locale).toStdString(), unit));
}

// Uses `number` rather than `value`, so the listener hears the limit instead of "LO" or "HI": 35
// mg/dL is spoken as "below 40" and the unit's spoken name.
QString spokenValue(double mgdL, GlucoseUnit unit, const QLocale& locale)
{
    QString text;
    if (mgdL < sensorFloor) {
        text = QStringLiteral("below ") + number(sensorFloor, unit, locale);
    } else if (mgdL > sensorCeiling) {
        text = QStringLiteral("above ") + number(sensorCeiling, unit, locale);
    } else {
        text = number(mgdL, unit, locale);
    }
    return text + u' ' + q(spokenName(unit));
}

QString band(RangeStatus status, const TargetRange& targetRange, GlucoseUnit unit, const QLocale& locale)
{
    // One display step: the low band ends and the high band starts one step from the range.
    const double step = unit == GlucoseUnit::mgdL ? 1.0 : 1.80182;
    const QString dash = QStringLiteral("\u2013");
    switch (status) {
    case RangeStatus::urgentLow:
        return QStringLiteral("< ") + number(TargetRange::urgentLowThreshold, unit, locale);
    case RangeStatus::low:
        return number(TargetRange::urgentLowThreshold, unit, locale) + dash +
               number(targetRange.low - step, unit, locale);
    case RangeStatus::inRange:
        return number(targetRange.low, unit, locale) + dash + number(targetRange.high, unit, locale);
    case RangeStatus::high:
        return number(targetRange.high + step, unit, locale) + dash +
               number(TargetRange::veryHighThreshold, unit, locale);
    case RangeStatus::veryHigh:
        return QStringLiteral("> ") + number(TargetRange::veryHighThreshold, unit, locale);
    }
    return {};
}

QString percent(double share, const QLocale& locale)
{
    const auto formatted = [&locale](double s) -> QString {
        UErrorCode status = U_ZERO_ERROR;
        const auto formatter = icu::number::NumberFormatter::withLocale(icuLocale(locale))
                                   .unit(icu::MeasureUnit::getPercent())
                                   .scale(icu::number::Scale::powerOfTen(2))
                                   .precision(icu::number::Precision::integer());
        const icu::UnicodeString out = formatter.formatDouble(s, status).toString(status);
        if (U_FAILURE(status)) {
            // If ICU fails, the share is still shown, with plain digits and a percent sign outside
            // the locale's pattern.
            return QString::number(std::lround(s * 100)) + u'%';
        }
        return q(out);
    };
    if (share > 0 && share < 0.005) {
        // A small nonzero share would otherwise round to zero. 0.003 is shown as "<" followed by
        // the locale's form of 1 %.
        return u'<' + formatted(0.01);
    }
    return formatted(share);
}

// No space is put between the parts, so "≥" and "70%" give "Goal ≥70%".
QString goal(const QString& comparison, const QString& percentText)
{
    return QStringLiteral("Goal ") + comparison + percentText;
}

QString delta(double mgdL, GlucoseUnit unit, const QLocale& locale)
{
    return q(formatDelta(unit, mgdL, numberSymbols(locale)));
}

QString spokenDelta(double mgdL, GlucoseUnit unit, const QLocale& locale)
{
    const double scale = unit == GlucoseUnit::mgdL ? 1.0 : 10.0;
    // Rounds to the displayed step in the chosen unit before the direction is picked, so a change
    // too small to show is not spoken as up or down. In mg/dL, 0.4 becomes 0 and reads
    // "unchanged"; in mmol/L the scale of 10 keeps one decimal.
    const double rounded = std::round(valueFromMgdL(unit, mgdL) * scale) / scale; // halves away from zero
    if (rounded == 0 || std::isnan(rounded)) {
        return QStringLiteral("unchanged");
    }
    const QString direction = rounded > 0 ? QStringLiteral("up") : QStringLiteral("down");
    // The rounded amount is converted back because `number` takes mg/dL. The sign is dropped,
    // since the direction word already carries it: -1.2 mg/dL reads "down 1 milligram per
    // deciliter".
    const QString magnitude = number(mgdLFrom(unit, std::abs(rounded)), unit, locale);
    // English takes the singular after a plain "1" only: "1.0" (mmol/L always shows a
    // decimal) keeps the plural.
    const bool one = fractionDigits(unit) == 0 && std::abs(rounded) == 1;
    const QString name = one ? (unit == GlucoseUnit::mmolL ? QStringLiteral("millimole per liter")
                                                           : QStringLiteral("milligram per deciliter"))
                             : q(spokenName(unit));
    return direction + u' ' + magnitude + u' ' + name;
}

// Shows at most two units and leaves out a zero second unit. 125 minutes read "2 h 5 min" and 120
// read "2 h"; from a day on the minutes are dropped, so 1,565 minutes read "1 d 2 h".
QString shortDuration(TimeInterval seconds)
{
    const std::int64_t minutes = wholeMinutes(seconds);
    const std::int64_t days = minutes / 1440;
    const std::int64_t hours = (minutes % 1440) / 60;
    const std::int64_t minutesOfHour = minutes % 60;
    if (minutes == 0) {
        return QStringLiteral("< 1 min");
    }
    if (minutes < 60) {
        return count(minutes) + QStringLiteral(" min");
    }
    if (minutes < 1440) {
        return minutesOfHour == 0 ? count(hours) + QStringLiteral(" h")
                                  : count(hours) + QStringLiteral(" h ") + count(minutesOfHour) + QStringLiteral(" min");
    }
    return hours == 0 ? count(days) + QStringLiteral(" d") : count(days) + QStringLiteral(" d ") + count(hours) + QStringLiteral(" h");
}

QString spokenDuration(TimeInterval seconds)
{
    const std::int64_t minutes = wholeMinutes(seconds);
    // Handled first, because with zero minutes no part would be added below and the result would
    // be empty.
    if (minutes == 0) {
        return QStringLiteral("less than a minute");
    }
    const std::int64_t days = minutes / 1440;
    const std::int64_t hours = (minutes % 1440) / 60;
    const std::int64_t minutesOfHour = minutes % 60;
    // Adds a plain "s" for every count but 1, which suits the three nouns passed in.
    const auto part = [](std::int64_t n, const char* noun) {
        return count(n) + u' ' + QLatin1String(noun) + (n == 1 ? QString() : QStringLiteral("s"));
    };
    QStringList parts;
    if (days > 0) {
        parts << part(days, "day");
    }
    if (hours > 0) {
        parts << part(hours, "hour");
    }
    // Minutes are left out once there are days: 1,565 minutes are spoken as "1 day 2 hours".
    // Without days, at least one of hours and minutes is above zero, so the list is never empty.
    if (days == 0 && minutesOfHour > 0) {
        parts << part(minutesOfHour, "minute");
    }
    return parts.join(u' ');
}

QString shortAge(TimeInterval age)
{
    // The test comes before the cut to hours so that anything under a minute, including a negative
    // age, reads "now" instead of "< 1 min".
    if (wholeMinutes(age) == 0) {
        return QStringLiteral("now");
    }
    return shortDuration(cutToWholeHours(age));
}

// Follows the same steps as `shortAge`, so the spoken and the written age change at the same
// moments.
QString spokenAge(TimeInterval age)
{
    if (wholeMinutes(age) == 0) {
        return QStringLiteral("just now");
    }
    return spokenDuration(cutToWholeHours(age)) + QStringLiteral(" ago");
}

QString age(TimeInterval ageSeconds, [[maybe_unused]] Date since, const QLocale& locale)
{
    const std::int64_t minutes = wholeMinutes(ageSeconds);
    if (minutes == 0) {
        return QStringLiteral("Just now");
    }
    // Below a day the age is worded by `shortDuration`; from 1,440 minutes on, `pastSpan` takes
    // over with the locale's own words, which already say that the span is past.
    if (minutes < 1440) {
        return shortDuration(cutToWholeHours(ageSeconds)) + QStringLiteral(" ago");
    }
    // The reading's date relative to that date plus the age: only the span between the two
    // dates matters, which is the age itself.
    return pastSpan(ageSeconds, locale, false);
}

QString hoursAndMinutes(TimeInterval seconds, const QLocale& locale, bool wide, MinuteRounding rounding)
{
    // Infinity counts as no time, like not-a-number. Finite values are held between 0 and 10
    // million seconds, so the conversion to an integer below cannot overflow.
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1.0e7) : 0.0;
    const double minutesExact = clamped / 60.0;
    // Rounding comes before the split into hours and minutes, so a rounded-up minute carries over:
    // 3,570 s (59.5 min) becomes 60 minutes and then one hour with `nearest`, but stays at 59
    // minutes with `down`.
    const auto totalMinutes = static_cast<std::int64_t>(
        rounding == MinuteRounding::down ? std::floor(minutesExact) : std::round(minutesExact));
    const std::int64_t hours = totalMinutes / 60;
    const std::int64_t minutes = totalMinutes % 60;
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat format(icuLocale(locale), wide ? UMEASFMT_WIDTH_WIDE : UMEASFMT_WIDTH_SHORT, status);
    std::vector<icu::Measure> measures;
    if (hours > 0) {
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(hours)), icu::MeasureUnit::createHour(status),
                              status);
    }
    // Minutes are also added when there are no hours, so a zero duration still has one measure to
    // format.
    if (minutes > 0 || hours == 0) {
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(minutes)), icu::MeasureUnit::createMinute(status),
                              status);
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status)) {
        return QStringLiteral("%1 min").arg(totalMinutes);
    }
    return q(text);
}

QString pastSpan(TimeInterval seconds, const QLocale& locale, bool wide)
{
    // A past day count in the locale's words, in the largest whole unit ("yesterday",
    // "3 days ago", "last wk.").
    const std::int64_t days = wholeMinutes(seconds) / 1440;
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icuLocale(locale), nullptr, wide ? UDAT_STYLE_LONG : UDAT_STYLE_SHORT,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status)) {
        return shortDuration(seconds) + QStringLiteral(" ago");
    }
    double amount = static_cast<double>(days);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_DAY;
    // Integer division keeps whole units only, with a month taken as 30 days and a year as 365. So
    // 13 days count as 1 week, 45 days as 1 month and 364 days as 12 months.
    if (days >= 365) {
        amount = static_cast<double>(days / 365);
        unit = UDAT_REL_UNIT_YEAR;
    } else if (days >= 30) {
        amount = static_cast<double>(days / 30);
        unit = UDAT_REL_UNIT_MONTH;
    } else if (days >= 7) {
        amount = static_cast<double>(days / 7);
        unit = UDAT_REL_UNIT_WEEK;
    }
    icu::UnicodeString out;
    // The negative amount puts the span in the past. `format`, unlike `formatNumeric`, lets ICU
    // choose a word such as "yesterday" where the locale has one.
    formatter.format(-amount, unit, out, status);
    if (U_FAILURE(status)) {
        return shortDuration(seconds) + QStringLiteral(" ago");
    }
    return q(out);
}

QString time(Date date, const QLocale& locale, const QTimeZone& timeZone)
{
    // "j": the locale's own hour cycle, with its day period where it uses one.
    return formatSkeleton(date, locale, timeZone, "jmm");
}

// The skeleton names only the fields wanted; the locale's pattern decides their order and
// punctuation.
QString shortDate(Date date, const QLocale& locale, const QTimeZone& timeZone)
{
    return formatSkeleton(date, locale, timeZone, "EEEMMMd");
}

QString dayAndTime(Date date, Date relativeTo, const QLocale& locale, const QTimeZone& timeZone)
{
    // Resolved once, so the day count, the day's name and the clock time below all use the same
    // zone.
    const QTimeZone zone = timeZone.isValid() ? timeZone : QTimeZone::systemTimeZone();
    const auto dayOf = [&zone](Date d) {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(d * 1000)), zone).date();
    };
    qint64 days = 0;
    // The limit keeps the milliseconds at or below 1e17, which fits in 64 bits; `llround` has no
    // defined result for values that do not fit.
    if (std::isfinite(date) && std::isfinite(relativeTo) && std::abs(date) < 1e14 && std::abs(relativeTo) < 1e14) {
        // Compares calendar dates, not elapsed time: 23:50 seen from 00:10 the next day is
        // "yesterday" although only 20 minutes have passed.
        const QDate from = dayOf(relativeTo);
        const QDate to = dayOf(date);
        days = from.isValid() && to.isValid() ? from.daysTo(to) : 0;
    }
    QString day;
    if (days >= -1 && days <= 1) {
        UErrorCode status = U_ZERO_ERROR;
        icu::RelativeDateTimeFormatter formatter(icuLocale(locale), nullptr, UDAT_STYLE_LONG,
                                                 UDISPCTX_CAPITALIZATION_FOR_MIDDLE_OF_SENTENCE, status);
        icu::UnicodeString out;
        if (U_SUCCESS(status)) {
            const UDateDirection direction = days < 0 ? UDAT_DIRECTION_LAST
                                             : days > 0 ? UDAT_DIRECTION_NEXT
                                                        : UDAT_DIRECTION_THIS;
            formatter.format(direction, UDAT_ABSOLUTE_DAY, out, status);
        }
        day = U_SUCCESS(status) ? q(out) : QString();
    } else if (days >= -6 && days <= 6) {
        day = formatSkeleton(date, locale, zone, "EEEE");
    } else {
        day = shortDate(date, locale, zone);
    }
    return day + QStringLiteral(" at ") + time(date, locale, zone);
}

// A missing value ends the sentence at once, whatever the freshness. A stale reading keeps its
// value but loses trend and band, and a lost signal withholds the value too, so old data is not
// spoken as current. Both take their age from `freshness`, which must hold one for these kinds;
// `ageSeconds` is used for fresh readings only.
QString spokenReading(std::optional<double> mgdL, GlucoseUnit unit, std::optional<TrendArrow> trend,
                      std::optional<RangeStatus> status, Freshness freshness, std::optional<TimeInterval> ageSeconds,
                      const QLocale& locale)
{
    if (!mgdL) {
        return QStringLiteral("No reading");
    }
    switch (freshness.kind()) {
    case Freshness::Kind::stale:
        return spokenValue(*mgdL, unit, locale) + QStringLiteral(", out of date, measured ") + spokenAge(*freshness.age());
    case Freshness::Kind::signalLoss:
        return QStringLiteral("No current reading. Last reading ") + spokenAge(*freshness.age());
    case Freshness::Kind::fresh:
        break;
    }
    // The value comes first and each optional part is added only if present, so a missing one
    // leaves no stray comma. Titles are lowercased because they stand mid-sentence.
    QStringList parts{spokenValue(*mgdL, unit, locale)};
    if (trend) {
        parts << q(title(*trend)).toLower();
    }
    if (status) {
        parts << q(title(*status)).toLower();
    }
    if (ageSeconds) {
        parts << spokenAge(*ageSeconds);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace GlucoseText
} // namespace corla
