/*
 * Converts one reading to and from its JSON array, throwing on the first problem found.
 */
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
    // The length is checked before any element is read, because indexing a const JSON array past
    // its end is undefined.
    if (row.size() < 2)
        throw DecodeFailure{"dataCorrupted: " + path + " has fewer than two elements"};
    HistoryRow result;
    result.reading.date = number(row[0], path + "[0]");
    result.reading.mgdL = number(row[1], path + "[1]");
    // A row that skips this block keeps the trend of a default-constructed reading, just as a row
    // without a third element does.
    if (row.size() >= 3 && !row[2].is_null()) {
        const auto code = wholeNumber(row[2]);
        if (!code)
            throw DecodeFailure{"typeMismatch: " + path + "[2] is not an integer"};
        result.reading.trend = corla::trendArrowFromLibreCode(*code);
    }
    return result;
}

} // namespace CorlaEngine
