#include "CorlaEngine/History/HistoryRow.h"

#include "CorlaEngine/History/HistoryCoding.h"

namespace CorlaEngine {

using namespace HistoryCoding;

nlohmann::json HistoryRow::toJSON() const
{
    nlohmann::json row = nlohmann::json::array({finite(reading.date, "reading date"), finite(reading.mgdL, "reading value")});
    if (reading.trend)
        row.push_back(corla::rawValue(*reading.trend));
    return row;
}

HistoryRow HistoryRow::fromJSON(const nlohmann::json& row, const std::string& path)
{
    if (!row.is_array())
        throw DecodeFailure{"typeMismatch: " + path + " is not an array"};
    if (row.size() < 2)
        throw DecodeFailure{"dataCorrupted: " + path + " has fewer than two elements"};
    HistoryRow result;
    result.reading.date = number(row[0], path + "[0]");
    result.reading.mgdL = number(row[1], path + "[1]");
    if (row.size() >= 3 && !row[2].is_null()) {
        const auto& trend = row[2];
        if (!trend.is_number_integer())
            throw DecodeFailure{"typeMismatch: " + path + "[2] is not an integer"};
        std::int64_t code = -1;
        if (trend.is_number_unsigned())
            code = trend.get<std::uint64_t>() > 5 ? -1 : static_cast<std::int64_t>(trend.get<std::uint64_t>());
        else
            code = trend.get<std::int64_t>();
        result.reading.trend = corla::trendArrowFromLibreCode(code);
    }
    return result;
}

} // namespace CorlaEngine
