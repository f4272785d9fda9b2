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

bool isDigit(char c) { return c >= '0' && c <= '9'; }

unsigned digit(char c) { return static_cast<unsigned>(c - '0'); }

// Reads a field of one or two digits (like "M", "d", "h" or "H") that must be followed by
// `separator`, advancing `pos` past the separator. A third digit in a row is no match.
bool readShortField(std::string_view text, std::size_t& pos, char separator, unsigned& value)
{
    if (pos >= text.size() || !isDigit(text[pos]))
        return false;
    value = digit(text[pos++]);
    if (pos < text.size() && isDigit(text[pos]))
        value = value * 10 + digit(text[pos++]);
    if (pos >= text.size() || text[pos] != separator)
        return false;
    ++pos;
    return true;
}

// Reads exactly `width` digits at `pos`, advancing it.
bool readFixed(std::string_view text, std::size_t& pos, std::size_t width, unsigned& value)
{
    if (text.size() - pos < width)
        return false;
    unsigned result = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = text[pos + i];
        if (!isDigit(c))
            return false;
        result = result * 10 + digit(c);
    }
    value = result;
    pos += width;
    return true;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads the text in one pass, by hand: this runs for every entry of a day's graph, so it
// takes no locale, no allocation and no general formatter.
std::optional<CivilTime> parseCivil(std::string_view text, ServiceDateFormat format)
{
    std::size_t pos = 0;
    unsigned month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!readShortField(text, pos, '/', month) || !readShortField(text, pos, '/', day)
        || !readFixed(text, pos, 4, year) || pos >= text.size() || text[pos++] != ' '
        || !readShortField(text, pos, ':', hour) || !readFixed(text, pos, 2, minute)
        || pos >= text.size() || text[pos++] != ':' || !readFixed(text, pos, 2, second))
        return std::nullopt;
    if (format == ServiceDateFormat::twelveHour) {
        // Exactly " AM" or " PM" (any letter case) must follow.
        if (text.size() - pos != 3 || text[pos] != ' ' || asciiLower(text[pos + 2]) != 'm')
            return std::nullopt;
        const char marker = asciiLower(text[pos + 1]);
        if (marker != 'a' && marker != 'p')
            return std::nullopt;
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (marker == 'p' ? 12 : 0);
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
