#include "FeatureDashboard/Statistics/RelativeDateParts.h"

#include "CorlaDesign/Foundation/GlucoseText.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace FeatureDashboard {

namespace {

/// The calendar day of an instant in the zone; invalid for a date that is not a number or
/// lies beyond any calendar.
QDate calendarDay(Date date, const QTimeZone& zone)
{
    if (!std::isfinite(date) || std::abs(date) > 1e13) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(date * 1000)), zone).date();
}

} // namespace

QString RelativeDateParts::captionText() const
{
    if (!day) {
        return QStringLiteral("Today at ") + time;
    }
    if (isYesterday) {
        return QStringLiteral("Yesterday at ") + time;
    }
    return *day + QStringLiteral(" at ") + time;
}

QString RelativeDateParts::sentenceText() const
{
    if (!day) {
        return QStringLiteral("at ") + time;
    }
    if (isYesterday) {
        return *day + QStringLiteral(" at ") + time;
    }
    return QStringLiteral("on ") + *day + QStringLiteral(" at ") + time;
}

QString RelativeDateParts::dayAndTimeText() const
{
    return day ? *day + QStringLiteral(" at ") + time : time;
}

RelativeDateParts relativeDayAndTime(Date date, Date now, const QTimeZone& calendar, const QLocale& locale)
{
    const QTimeZone zone = calendar.isValid() ? calendar : QTimeZone::systemTimeZone();
    RelativeDateParts parts;
    parts.time = corla::GlucoseText::time(date, locale, zone);
    const QDate dateDay = calendarDay(date, zone);
    const QDate today = calendarDay(now, zone);
    if (dateDay.isValid() && dateDay == today) {
        return parts;
    }
    // The day before is counted in calendar days, not as 86,400 seconds, so a day of 23 or 25
    // hours around a daylight-saving change is still one day.
    const QDate yesterday = today.isValid() ? today.addDays(-1) : QDate();
    if (dateDay.isValid() && yesterday.isValid() && dateDay == yesterday) {
        parts.day = QStringLiteral("yesterday");
        parts.isYesterday = true;
        return parts;
    }
    parts.day = corla::GlucoseText::shortDate(date, locale, zone);
    return parts;
}

} // namespace FeatureDashboard
