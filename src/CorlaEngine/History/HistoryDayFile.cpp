#include "CorlaEngine/History/HistoryDayFile.h"

#include "CorlaEngine/History/HistoryCoding.h"

#include <cmath>
#include <cstdio>

namespace CorlaEngine {

using namespace HistoryCoding;

std::expected<std::string, std::string> HistoryDayFile::encoded() const
{
    return encodeDocument([this] {
        return nlohmann::json{
            {"day", day},
            {"format", formatIdentifier},
            {"readings", rowsJSON(readings)},
            {"version", currentVersion},
        };
    });
}

std::expected<HistoryDayFile, HistoryReadError> HistoryDayFile::decoded(std::string_view text)
{
    return decodeDocument<HistoryDayFile>(text, acceptedFormats, [](const nlohmann::json& document) {
        HistoryDayFile file;
        file.day = string(required(document, "day", ""), "day");
        file.readings = readingRows(document, "readings");
        return file;
    });
}

std::optional<std::int64_t> utcDayNumber(double date)
{
    // Far beyond any date a history holds, and well inside what the calendar below can name.
    constexpr double limit = 1.0e14;
    if (!std::isfinite(date) || std::abs(date) > limit)
        return std::nullopt;
    return static_cast<std::int64_t>(std::floor(date / 86400.0));
}

std::string dayName(std::int64_t dayNumber)
{
    // Civil date from a count of days since 1970-01-01 (proleptic Gregorian calendar).
    const std::int64_t z = dayNumber + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                  static_cast<long long>(d));
    return buffer;
}

std::string dayName(double date)
{
    const auto number = utcDayNumber(date);
    return number ? dayName(*number) : std::string();
}

std::vector<HistoryDay> groupedByDay(std::span<const corla::GlucoseReading> readings)
{
    std::vector<HistoryDay> days;
    std::optional<std::int64_t> previous;
    for (const auto& reading : readings) {
        const auto number = utcDayNumber(reading.date);
        if (!number)
            continue;
        if (!previous || *number != *previous) {
            days.push_back(HistoryDay{dayName(*number), {}});
            previous = number;
        }
        days.back().readings.push_back(reading);
    }
    return days;
}

} // namespace CorlaEngine
