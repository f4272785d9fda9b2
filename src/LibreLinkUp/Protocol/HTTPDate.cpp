/*
 * Parses a date of fixed width by position rather than by searching for separators. Length,
 * weekday name and separators are checked first, then the month name and the numbers, and last the
 * ranges, before the conversion to seconds. The length check must stay first, because the fixed
 * offsets after it rely on 29 characters being there.
 */
#include "LibreLinkUp/Protocol/HTTPDate.h"

#include "LibreLinkUp/Wire/CivilTime.h"

#include <array>

namespace LibreLinkUp {
namespace {

std::string_view trimSpacesAndTabsASCII(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::optional<double> parseHTTPDate(std::string_view text)
{
    static constexpr std::array<std::string_view, 7> days{
        "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static constexpr std::array<std::string_view, 12> months{
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

    const std::string_view s = trimSpacesAndTabsASCII(text);
    // "Sun, 06 Nov 1994 08:49:37 GMT" has exactly 29 characters.
    if (s.size() != 29)
        return std::nullopt;
    bool knownDay = false;
    // The weekday only has to be one of the seven names, in this exact case; it is not compared
    // with the date.
    for (std::string_view day : days)
        knownDay = knownDay || s.substr(0, 3) == day;
    if (!knownDay || s.substr(3, 2) != ", " || s[7] != ' ' || s[11] != ' ' || s[16] != ' '
        || s[19] != ':' || s[22] != ':' || s.substr(25) != " GMT")
        return std::nullopt;
    unsigned month = 0;
    for (unsigned i = 0; i < months.size(); ++i) {
        // The names are in calendar order, so "Nov" at index 10 gives month 11. Month 0 means that
        // no name matched.
        if (s.substr(8, 3) == months[i])
            month = i + 1;
    }
    unsigned day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (month == 0 || !Civil::readDigits(s.substr(5, 2), day)
        || !Civil::readDigits(s.substr(12, 4), year) || !Civil::readDigits(s.substr(17, 2), hour)
        || !Civil::readDigits(s.substr(20, 2), minute)
        || !Civil::readDigits(s.substr(23, 2), second))
        return std::nullopt;
    // A leap second, written as 60, is refused as well.
    if (!Civil::isValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return Civil::secondsSince1970(year, month, day, hour, minute, second);
}

} // namespace LibreLinkUp
