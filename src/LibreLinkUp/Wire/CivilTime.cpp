#include "LibreLinkUp/Wire/CivilTime.h"

namespace LibreLinkUp::Civil {

std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // Howard Hinnant's days_from_civil.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool isValidDate(std::int64_t year, unsigned month, unsigned day)
{
    if (month < 1 || month > 12 || day < 1)
        return false;
    static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const unsigned length = month == 2 && leap ? 29 : lengths[month - 1];
    return day <= length;
}

double secondsSince1970(std::int64_t year, unsigned month, unsigned day, unsigned hour,
    unsigned minute, unsigned second)
{
    const std::int64_t days = daysFromCivil(year, month, day);
    return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second);
}

bool readDigits(std::string_view text, unsigned& value)
{
    if (text.empty() || text.size() > 9)
        return false;
    unsigned result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + static_cast<unsigned>(c - '0');
    }
    value = result;
    return true;
}

} // namespace LibreLinkUp::Civil
