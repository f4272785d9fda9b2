/*
 * Turns dates and shares into display text through ICU, and dates into calendar fields through Qt.
 * The two percent functions share one helper that differs only in its fraction digits, while the
 * hour text keeps a formatter per thread between calls. An ICU failure does not reach the caller
 * as an error: percents fall back to a plain number and the hour to an empty string. Where a time
 * zone is needed, an invalid one is replaced by the system's.
 */
#include "CorlaDesign/Chart/Model/ChartText.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <QDateTime>

#include <cmath>
#include <memory>

namespace corla::ChartText {

namespace {

// Both string types hold UTF-16 code units, so the buffer can be read as QChar; the QString copies
// it and does not depend on the ICU string afterwards.
QString q(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale& locale)
{
    return icu::Locale::createCanonical(locale.name().toLatin1().constData());
}

// Scaling by ten to the second turns 0.039 into 3.9. Half-up rounding is set because ICU rounds
// halves to even by default: 0.125 as a whole percent gives 13, not 12.
QString percent(double share, const QLocale& locale, int fractionDigits)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto formatter = icu::number::NumberFormatter::withLocale(icuLocale(locale))
                               .unit(icu::MeasureUnit::getPercent())
                               .scale(icu::number::Scale::powerOfTen(2))
                               .roundingMode(UNUM_ROUND_HALFUP)
                               .precision(icu::number::Precision::fixedFraction(fractionDigits));
    const icu::UnicodeString out = formatter.formatDouble(share, status).toString(status);
    // ICU calls do nothing once the status holds a failure, so one check covers both calls above.
    if (U_FAILURE(status)) {
        return QString::number(share * 100, 'f', fractionDigits) + u'%';
    }
    return q(out);
}

} // namespace

QString hour(Date date, const QLocale& locale, const QTimeZone& timeZone)
{
    const QTimeZone zone = timeZone.isValid() ? timeZone : QTimeZone::systemTimeZone();
    // Making a formatter costs far more than formatting: the chart labels several hours on
    // every render, so the last formatter is kept (per thread) for its locale and zone.
    struct Cached {
        QString locale;
        QByteArray zone;
        std::unique_ptr<icu::SimpleDateFormat> formatter;
    };
    thread_local Cached cached;
    // There is one slot per thread, so switching between two locales or zones rebuilds the
    // formatter at each switch.
    if (!cached.formatter || cached.locale != locale.name() || cached.zone != zone.id()) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale loc = icuLocale(locale);
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(loc, status));
        // Failures return before the slot is assigned, so an earlier formatter stays paired with
        // its own key.
        if (U_FAILURE(status)) {
            return {};
        }
        // "j": the locale's own hour cycle, with its day period (abbreviated) where it uses one.
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("j"), status);
        if (U_FAILURE(status)) {
            return {};
        }
        auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, loc, status);
        if (U_FAILURE(status)) {
            return {};
        }
        // The formatter takes ownership of the raw zone pointer.
        formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.id().toStdString())));
        cached = Cached{locale.name(), zone.id(), std::move(formatter)};
    }
    icu::UnicodeString out;
    // UDate counts milliseconds, Date seconds.
    cached.formatter->format(static_cast<UDate>(date * 1000.0), out);
    return q(out);
}

QString percentOneDecimal(double share, const QLocale& locale) { return percent(share, locale, 1); }

QString percentWhole(double share, const QLocale& locale) { return percent(share, locale, 0); }

LocalCalendar calendar(const QTimeZone& timeZone)
{
    const QTimeZone zone = timeZone.isValid() ? timeZone : QTimeZone::systemTimeZone();
    // The zone is captured by value, so the returned calendar may outlive the argument.
    return [zone](Date date) -> std::optional<CalendarComponents> {
        // Years beyond ±10,000 are not broken down (QDateTime's range is far wider, but no
        // reading lies there and the conversion to milliseconds must not overflow).
        if (!std::isfinite(date) || std::fabs(date) > 10'000.0 * 366 * 86'400) {
            return std::nullopt;
        }
        // Floor keeps times before 1970 in their own second: −0.5 becomes −1, where a plain cast
        // would give 0.
        const auto seconds = static_cast<qint64>(std::floor(date));
        const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, zone);
        if (!local.isValid()) {
            return std::nullopt;
        }
        const QDate d = local.date();
        const QTime t = local.time();
        return CalendarComponents{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    };
}

} // namespace corla::ChartText
