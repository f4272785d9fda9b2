#pragma once

#include "CorlaCore/Date.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace FeatureDashboard {

using corla::Date;

/// A past (or coming) moment named relative to a reference time: the day, when it is not
/// the reference's own calendar day, and the clock time. The "calendar" is the Gregorian
/// calendar of a time zone.
struct RelativeDateParts {
    /// None on the reference's calendar day; "yesterday" on the day before; otherwise the
    /// abbreviated weekday, day and abbreviated month in the locale.
    std::optional<QString> day;
    bool isYesterday = false;
    /// The clock time in the locale.
    QString time;

    /// The capitalised start of a caption: "Today at 9:41", "Yesterday at 9:41",
    /// "Mon, Jan 12 at 9:41".
    QString captionText() const;
    /// The phrase for the middle of a sentence: "at 9:41", "yesterday at 9:41",
    /// "on Mon, Jan 12 at 9:41".
    QString sentenceText() const;
    /// The day (when there is one), " at " and the time; the time alone on the same day. This
    /// words when a pause ends and since when something has been so.
    QString dayAndTimeText() const;

    friend bool operator==(const RelativeDateParts&, const RelativeDateParts&) = default;
};

/// The parts of `date` relative to `now` in the calendar of `calendar` and the locale.
RelativeDateParts relativeDayAndTime(Date date, Date now, const QTimeZone& calendar, const QLocale& locale);

/// The sentence phrasing of the parts.
inline QString dayAndTimePhrase(const RelativeDateParts& parts) { return parts.sentenceText(); }

/// When something resumes or since when it has been so: the time alone on `now`'s calendar
/// day, else the day label, " at " and the time.
inline QString untilText(Date date, Date now, const QTimeZone& calendar, const QLocale& locale)
{
    return relativeDayAndTime(date, now, calendar, locale).dayAndTimeText();
}

} // namespace FeatureDashboard
