#include "LibreLinkUp/Wire/GraphDateFormatter.h"

#include "LibreLinkUp/Wire/CivilTime.h"

#include <QDateTime>

#include <algorithm>
#include <cstdint>

namespace LibreLinkUp {
namespace {

struct CivilTime {
    std::int64_t year;
    unsigned month, day, hour, minute, second;
};

// Reads 1 or 2 digits (a field like "M", "d", "h" or "H") at `pos`, advancing it.
bool readShortNumber(std::string_view text, std::size_t& pos, unsigned& value)
{
    std::size_t length = 0;
    while (length < 2 && pos + length < text.size() && text[pos + length] >= '0'
        && text[pos + length] <= '9')
        ++length;
    if (length == 0)
        return false;
    Civil::readDigits(text.substr(pos, length), value);
    pos += length;
    // A third digit in a row does not match a one-or-two-digit field.
    return !(pos < text.size() && text[pos] >= '0' && text[pos] <= '9');
}

bool readFixed(std::string_view text, std::size_t& pos, std::size_t width, unsigned& value)
{
    if (pos + width > text.size() || !Civil::readDigits(text.substr(pos, width), value))
        return false;
    pos += width;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::optional<CivilTime> parseCivil(std::string_view text, ServiceDateFormat format)
{
    std::size_t pos = 0;
    unsigned month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!readShortNumber(text, pos, month) || !expect(text, pos, '/')
        || !readShortNumber(text, pos, day) || !expect(text, pos, '/')
        || !readFixed(text, pos, 4, year) || !expect(text, pos, ' ')
        || !readShortNumber(text, pos, hour) || !expect(text, pos, ':')
        || !readFixed(text, pos, 2, minute) || !expect(text, pos, ':')
        || !readFixed(text, pos, 2, second))
        return std::nullopt;
    // A fifth digit after the year or a third after minutes or seconds is no match either.
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        return std::nullopt;
    if (format == ServiceDateFormat::twelveHour) {
        if (!expect(text, pos, ' ') || text.size() - pos != 2)
            return std::nullopt;
        const std::string_view marker = text.substr(pos);
        const bool pm = equalsIgnoringASCIICase(marker, "PM");
        if (!pm && !equalsIgnoringASCIICase(marker, "AM"))
            return std::nullopt;
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (pm ? 12 : 0);
    } else {
        if (pos != text.size() || hour > 23)
            return std::nullopt;
    }
    if (!Civil::isValidDate(year, month, day) || minute > 59 || second > 59)
        return std::nullopt;
    return CivilTime{year, month, day, hour, minute, second};
}

bool isFixedUTC(const QTimeZone& zone)
{
    if (!zone.isValid())
        return true;
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    return !zone.hasTransitions() && !zone.hasDaylightTime() && zone.offsetFromUtc(epoch) == 0;
}

int offsetAt(const QTimeZone& zone, std::int64_t utcSeconds)
{
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC));
}

} // namespace

GraphDateFormatter::GraphDateFormatter(ServiceDateFormat format, QTimeZone timeZone)
    : format_(format)
    , timeZone_(std::move(timeZone))
    , isUTC_(isFixedUTC(timeZone_))
{
}

std::optional<corla::Date> GraphDateFormatter::date(std::string_view text) const
{
    const std::optional<CivilTime> civil = parseCivil(text, format_);
    if (!civil)
        return std::nullopt;
    const std::int64_t wall = static_cast<std::int64_t>(Civil::secondsSince1970(
        civil->year, civil->month, civil->day, civil->hour, civil->minute, civil->second));
    if (isUTC_)
        return static_cast<corla::Date>(wall);

    // The offsets in force a day before and a day after the wall time bracket any change
    // near it. Each gives a candidate instant, which is real when the zone has that offset
    // at that instant.
    const int before = offsetAt(timeZone_, wall - 86'400);
    const int after = offsetAt(timeZone_, wall + 86'400);
    const std::int64_t withBefore = wall - before;
    const std::int64_t withAfter = wall - after;
    const bool beforeReal = offsetAt(timeZone_, withBefore) == before;
    const bool afterReal = offsetAt(timeZone_, withAfter) == after;
    if (beforeReal && afterReal)
        return static_cast<corla::Date>(std::max(withBefore, withAfter));
    if (beforeReal)
        return static_cast<corla::Date>(withBefore);
    if (afterReal)
        return static_cast<corla::Date>(withAfter);
    // A wall time in a gap: read with the offset from before the change.
    return static_cast<corla::Date>(withBefore);
}

GraphDateFormatter graphDateFormatter(ServiceDateFormat format, const QTimeZone& timeZone)
{
    return GraphDateFormatter(format, timeZone);
}

TimestampReader graphDateFormatters(const QTimeZone& timeZone)
{
    return {graphDateFormatter(ServiceDateFormat::twelveHour, timeZone),
        graphDateFormatter(ServiceDateFormat::twentyFourHour, timeZone)};
}

} // namespace LibreLinkUp
