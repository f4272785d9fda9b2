/*
 * Writes and reads the text that holds one UTC day's readings, and splits a list of readings into
 * such days. Encoding builds one JSON value; decoding runs a SAX reader whose callbacks follow the
 * nesting depth and the current top-level key, turning each row into a reading as its bracket
 * closes. Row errors found on the way are held back and judged after the whole text has parsed,
 * which gives them their fixed order. The day functions floor seconds to a day number and turn
 * that into a calendar name.
 */
#include "CorlaEngine/History/HistoryDayFile.h"

#include "CorlaEngine/History/HistoryCoding.h"

#include <cmath>
#include <cstdio>

namespace CorlaEngine {

using namespace HistoryCoding;

std::expected<std::string, std::string> HistoryDayFile::encoded() const
{
    // nlohmann::json keeps object keys in a sorted map, so the order of the entries below does not
    // affect the text.
    return encodeDocument([this] {
        return nlohmann::json{
            {"day", day},
            {"format", formatIdentifier},
            {"readings", rowsJSON(readings)},
            {"version", currentVersion},
        };
    });
}

namespace {

// Reads a day file in one pass over its text, filling the readings as the rows go by rather
// than building the whole document first (restoring a history is mostly this). It gives the
// same values and the same errors, in the same order, as reading the document: the format and
// version first, then "day", then the first malformed row; a key given twice counts with its
// last value; other keys are skipped.
class DayFileReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    // Serves one text per reader: the depth and error fields are not reset here, and the readings
    // are moved out at the end. The checks run from the broadest failure to the narrowest, so a
    // file of another format is reported as such even when its rows are malformed too.
    std::expected<HistoryDayFile, HistoryReadError> read(std::string_view text)
    {
        const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), this);
        if (failure_)
            return std::unexpected(HistoryDecodingError{*failure_});
        if (!parsed || !isObject_)
            return std::unexpected(HistoryDecodingError{"typeMismatch: the document is not an object"});
        if (auto checked = checkFormat(top_, HistoryDayFile::acceptedFormats); !checked)
            return std::unexpected(checked.error());
        try {
            HistoryDayFile file;
            // The qualified name is needed because the member function string hides
            // HistoryCoding::string inside this class.
            file.day = HistoryCoding::string(required(top_, "day", ""), "day");
            switch (rows_) {
            case Rows::absent:
                throw DecodeFailure{"keyNotFound: readings"};
            case Rows::notArray:
                throw DecodeFailure{"typeMismatch: readings is not an array"};
            case Rows::array:
                if (rowError_)
                    throw DecodeFailure{*rowError_};
            }
            file.readings = std::move(readings_);
            return file;
        } catch (const DecodeFailure& failure) {
            return std::unexpected(HistoryDecodingError{failure.description});
        }
    }

    bool null() override { return scalar(nlohmann::json()); }
    bool boolean(bool value) override { return scalar(nlohmann::json(value)); }
    bool number_integer(number_integer_t value) override
    {
        if (inRow())
            return rowNumber(static_cast<double>(value), value);
        return scalar(nlohmann::json(value));
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        if (inRow())
            return rowNumber(static_cast<double>(value), clampedWholeNumber(value));
        return scalar(nlohmann::json(value));
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        if (inRow())
            return rowNumber(value, clampedWholeNumber(value));
        return scalar(nlohmann::json(value));
    }
    bool string(string_t& value) override { return scalar(nlohmann::json(std::move(value))); }
    bool binary(binary_t&) override { return scalar(nlohmann::json()); }

    bool start_object(std::size_t) override
    {
        if (depth_ == 0)
            isObject_ = true;
        else
            structured();
        return enter();
    }
    bool end_object() override
    {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override
    {
        // Depth counts the brackets already open: 1 is inside the root object, 2 inside the
        // readings array, 3 inside a row. A second "readings" key lands here again and starts from
        // nothing, so rows and errors of the first do not survive.
        if (depth_ == 1 && key_ == Key::readings) {
            rows_ = Rows::array;
            readings_.clear();
            rowError_.reset();
            rowIndex_ = 0;
        } else if (depth_ == 2 && inReadings()) {
            rowOpen_ = true;
            rowElements_ = 0;
            elementError_.reset();
            // Clears the trend too, which a two-element row never sets; without this the previous
            // row's arrow would carry over.
            row_ = {};
            return enter();
        } else if (depth_ != 0) {
            structured();
        }
        return enter();
    }
    bool end_array() override
    {
        --depth_;
        // Depth 2 after the decrement means an array at row level has closed; rowOpen_ tells a row
        // from an array at the same depth under another key. An array nested in a row closes to
        // depth 3 and leaves the row open.
        if (depth_ == 2 && rowOpen_)
            endRow();
        return true;
    }
    bool key(string_t& name) override
    {
        if (depth_ == 1)
            key_ = name == "format"     ? Key::format
                 : name == "version"    ? Key::version
                 : name == "day"        ? Key::day
                 : name == "readings"   ? Key::readings
                                        : Key::other;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // The parser also reports a number too large for a double through this callback, as an
        // out_of_range exception without a byte position; 0 is passed for it.
        const auto* syntax = dynamic_cast<const nlohmann::json::parse_error*>(&error);
        failure_ = malformed(error, syntax ? syntax->byte : 0);
        return false;
    }

private:
    enum class Key { other, format, version, day, readings };
    enum class Rows { absent, notArray, array };

    // Testing rows_ as well as the key keeps the members of an object given for "readings" from
    // being taken for rows.
    bool inReadings() const { return key_ == Key::readings && rows_ == Rows::array; }
    bool inRow() const { return depth_ == 3 && rowOpen_; }

    bool enter()
    {
        if (++depth_ > maximumNesting) {
            failure_ = "dataCorrupted: nested deeper than " + std::to_string(maximumNesting) + " levels";
            return false;
        }
        return true;
    }

    std::string rowPath() const { return "readings[" + std::to_string(rowIndex_) + "]"; }

    // A value that is not a number where a row wants one, or an array or object anywhere.
    void structured()
    {
        if (depth_ == 1)
            topValue(nlohmann::json::object());
        else if (depth_ == 2 && inReadings())
            notARow();
        else if (inRow())
            rowElement(std::nullopt, std::nullopt);
    }

    bool scalar(nlohmann::json value)
    {
        if (depth_ == 1)
            topValue(std::move(value));
        else if (depth_ == 2 && inReadings())
            notARow();
        else if (inRow())
            rowElement(std::nullopt, std::nullopt, value.is_null());
        return true;
    }

    void topValue(nlohmann::json value)
    {
        switch (key_) {
        case Key::format:
            top_["format"] = std::move(value);
            break;
        case Key::version:
            top_["version"] = std::move(value);
            break;
        case Key::day:
            top_["day"] = std::move(value);
            break;
        case Key::readings:
            // Only an array starts the rows (start_array); anything else replaces them.
            rows_ = Rows::notArray;
            readings_.clear();
            rowError_.reset();
            break;
        case Key::other:
            break;
        }
    }

    void notARow()
    {
        // The first bad entry is remembered, while the index moves on for rows and other values
        // alike: in [[0,100],7,[5]] the message names readings[1].
        if (!rowError_)
            rowError_ = "typeMismatch: " + rowPath() + " is not an array";
        ++rowIndex_;
    }

    bool rowNumber(double value, std::optional<std::int64_t> whole)
    {
        rowElement(value, whole);
        return true;
    }

    // One element of the current row: a number (with its whole value, if it has one), null, or
    // something else.
    void rowElement(std::optional<double> number, std::optional<std::int64_t> whole, bool isNull = false)
    {
        // Elements are counted even after an error, because endRow tests the count first: ["x"] is
        // reported as too short, not as holding something other than a number.
        const std::size_t index = rowElements_++;
        if (elementError_ || index > 2)
            return;
        if (index < 2) {
            if (!number) {
                elementError_ = "typeMismatch: " + rowPath() + "[" + std::to_string(index) + "] is not a number";
                return;
            }
            (index == 0 ? row_.date : row_.mgdL) = *number;
            return;
        }
        if (isNull)
            return;
        if (!whole) {
            elementError_ = "typeMismatch: " + rowPath() + "[2] is not an integer";
            return;
        }
        row_.trend = corla::trendArrowFromLibreCode(*whole);
    }

    void endRow()
    {
        rowOpen_ = false;
        // After a failed row, later good ones are not collected, since read throws on rowError_
        // unless another "readings" key resets it.
        if (!rowError_) {
            if (rowElements_ < 2)
                rowError_ = "dataCorrupted: " + rowPath() + " has fewer than two elements";
            else if (elementError_)
                rowError_ = std::move(elementError_);
            else
                readings_.push_back(row_);
        }
        ++rowIndex_;
    }

    nlohmann::json top_ = nlohmann::json::object();
    bool isObject_ = false;
    std::size_t depth_ = 0;
    Key key_ = Key::other;
    std::optional<std::string> failure_;

    Rows rows_ = Rows::absent;
    std::vector<corla::GlucoseReading> readings_;
    std::optional<std::string> rowError_;
    std::size_t rowIndex_ = 0;

    bool rowOpen_ = false;
    corla::GlucoseReading row_{};
    std::size_t rowElements_ = 0;
    std::optional<std::string> elementError_;
};

} // namespace

std::expected<HistoryDayFile, HistoryReadError> HistoryDayFile::decoded(std::string_view text)
{
    return DayFileReader().read(text);
}

std::optional<std::int64_t> utcDayNumber(double date)
{
    // Far beyond any date a history holds, and well inside what the calendar below can name.
    constexpr double limit = 1.0e14;
    // NaN needs the isfinite test: its comparison with the limit is false and would let it through
    // to the cast.
    if (!std::isfinite(date) || std::abs(date) > limit)
        return std::nullopt;
    // Unlike a truncating cast, floor puts times before 1970 on the right day: -1 s gives day -1,
    // 1969-12-31, where truncation would give 0.
    return static_cast<std::int64_t>(std::floor(date / 86400.0));
}

// Counts years from the 1st of March, so that a leap day comes last in its year. Day 0 gives z
// 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, hence d 1, m 1 and y 1970.
std::string dayName(std::int64_t dayNumber)
{
    // Civil date from a count of days since 1970-01-01 (proleptic Gregorian calendar).
    const std::int64_t z = dayNumber + 719468;
    // Division truncates toward zero, so a negative z is lowered first to round down: z = -1 gives
    // era -1 and keeps doe within 0 to 146096.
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

// Only the previous day number is compared, so unsorted input can yield several groups for one
// day. A reading that cannot be named is skipped without touching previous, so its neighbours can
// still share a group.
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
