/*
 * Turns history documents between JSON text and typed values, naming the key path when a value is
 * missing or has the wrong type. On the way in, decodeDocument runs parseObject, then checkFormat,
 * then a reader built from helpers such as required, number and readingRows. Those helpers throw
 * DecodeFailure, which decodeDocument turns into an error value. On the way out, a builder
 * assembles the document, and encode checks its numbers before producing text. The functions share
 * no state.
 */
#include "CorlaEngine/History/HistoryCoding.h"

#include "CorlaCore/JSONCoding.h"
#include "CorlaEngine/History/HistoryRow.h"


#include <cmath>

namespace CorlaEngine {

std::string describe(const HistoryReadError& error)
{
    // Any kind other than notAHistoryFile is described as an unsupported version, so a new kind
    // needs its own branch here.
    if (const auto* format = std::get_if<HistoryFormatError>(&error)) {
        if (format->kind == HistoryFormatError::Kind::notAHistoryFile)
            return "notAHistoryFile";
        return "unsupportedVersion(" + std::to_string(format->version) + ")";
    }
    return std::get<HistoryDecodingError>(error).description;
}

// The identifier is judged before the version, so a foreign document is reported as
// notAHistoryFile even when its version is missing or odd. With the accepted entry
// {"Tremvik.history", 1}, version 1 or 1.0 passes, 2 gives unsupportedVersion(2) and "1" is a type
// mismatch.
std::expected<void, HistoryReadError> checkFormat(const nlohmann::json& object, std::span<const AcceptedFormat> accepted)
{
    if (!object.is_object())
        return std::unexpected(HistoryDecodingError{"typeMismatch: the document is not an object"});
    const auto format = object.find("format");
    if (format == object.end())
        return std::unexpected(HistoryDecodingError{"keyNotFound: format"});
    if (!format->is_string())
        return std::unexpected(HistoryDecodingError{"typeMismatch: format is not a string"});
    const auto& identifier = format->get_ref<const std::string&>();
    // The last matching entry wins, so an identifier listed twice is accepted only with the
    // version of its later entry.
    const AcceptedFormat* match = nullptr;
    for (const auto& entry : accepted)
        if (entry.identifier == identifier)
            match = &entry;
    if (!match)
        return std::unexpected(HistoryFormatError::notAHistoryFile());
    const auto version = object.find("version");
    if (version == object.end())
        return std::unexpected(HistoryDecodingError{"keyNotFound: version"});
    const auto found = HistoryCoding::wholeNumber(*version);
    if (!found)
        return std::unexpected(HistoryDecodingError{"typeMismatch: version is not an integer"});
    if (*found != match->version)
        return std::unexpected(HistoryFormatError::unsupportedVersion(*found));
    return {};
}

namespace HistoryCoding {

std::optional<std::int64_t> wholeNumber(const nlohmann::json& value)
{
    // nlohmann's parser stores non-negative integers as unsigned, negative ones as signed, and
    // integers too large for 64 bits as floats, so one field can arrive as any of the three.
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
        return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned:
        return clampedWholeNumber(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
        return clampedWholeNumber(value.get<double>());
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> clampedWholeNumber(double value)
{
    // 112.5 differs from its floor, 112, and is refused. Infinity equals its own floor and needs
    // the separate test.
    if (!std::isfinite(value) || value != std::floor(value))
        return std::nullopt;
    // 2^63 is the first double beyond the signed range.
    if (value >= 9223372036854775808.0)
        return INT64_MAX;
    // The test is strict because -2^63 itself fits. Casting a double outside the range would be
    // undefined behaviour.
    if (value < -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

std::int64_t clampedWholeNumber(std::uint64_t value)
{
    return value > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(value);
}

// Scans the raw text without parsing it. Bracket kinds are not matched against each other, since
// the parser reports bad syntax later. Brackets inside strings do not count, so a name such as
// "[[[" adds no depth.
std::optional<std::string> nestingError(std::string_view text)
{
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // An escaped quote does not end the string. In \\" the second backslash is the escaped
            // character, so the quote after it does.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The 32nd open level still passes; the 33rd is refused.
            if (++depth > maximumNesting)
                return "dataCorrupted: nested deeper than " + std::to_string(maximumNesting) + " levels";
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

namespace {
std::string member(const std::string& path, const char* key)
{
    return path.empty() ? std::string(key) : path + "." + key;
}
} // namespace

// A null member counts as present. The result refers into `object`, which must outlive it. On a
// value that is not an object, find returns end() and the error reads keyNotFound, so check with
// object() first.
const nlohmann::json& required(const nlohmann::json& object, const char* key, const std::string& path)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw DecodeFailure{"keyNotFound: " + member(path, key)};
    return *it;
}

const nlohmann::json* optional(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

double number(const nlohmann::json& value, const std::string& path)
{
    if (!value.is_number())
        throw DecodeFailure{"typeMismatch: " + path + " is not a number"};
    return value.get<double>();
}

std::string string(const nlohmann::json& value, const std::string& path)
{
    if (!value.is_string())
        throw DecodeFailure{"typeMismatch: " + path + " is not a string"};
    return value.get<std::string>();
}

const nlohmann::json& object(const nlohmann::json& value, const std::string& path)
{
    if (!value.is_object())
        throw DecodeFailure{"typeMismatch: " + path + " is not an object"};
    return value;
}

const nlohmann::json& array(const nlohmann::json& value, const std::string& path)
{
    if (!value.is_array())
        throw DecodeFailure{"typeMismatch: " + path + " is not an array"};
    return value;
}

// `what` lets the error name the value, which the general check in encode cannot do.
nlohmann::json finite(double value, const char* what)
{
    if (!std::isfinite(value))
        throw EncodeFailure{std::string("invalidValue: ") + what + " is not a finite number"};
    return value;
}

// The offset is a separate argument because only parse_error carries one.
std::string malformed(const nlohmann::json::exception& error, std::size_t byte)
{
    return "dataCorrupted: malformed JSON (error " + std::to_string(error.id) + " at byte " + std::to_string(byte) + ")";
}

std::expected<nlohmann::json, HistoryReadError> parseObject(std::string_view text)
{
    // The parser builds one value per bracket: a file of brackets alone would fill the memory.
    if (auto nested = nestingError(text))
        return std::unexpected(HistoryDecodingError{std::move(*nested)});
    try {
        // A top-level array or number also parses here; checkFormat turns it away.
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& error) {
        return std::unexpected(HistoryDecodingError{malformed(error, error.byte)});
    } catch (const nlohmann::json::exception& error) {
        // A number beyond the range of a double is reported as out of range, not as a parse error.
        return std::unexpected(HistoryDecodingError{malformed(error, 0)});
    }
}

namespace {
void requireFinite(const nlohmann::json& value)
{
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        throw EncodeFailure{"invalidValue: a number is not finite"};
    if (value.is_structured())
        for (const auto& element : value)
            requireFinite(element);
}
} // namespace

std::string encode(const nlohmann::json& document)
{
    // dump would write NaN or infinity as null, which optional() reads back as absent.
    requireFinite(document);
    // Invalid UTF-8 becomes the replacement character. The strict handler would throw a nlohmann
    // exception, which encodeDocument does not catch.
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace HistoryCoding
} // namespace CorlaEngine

namespace CorlaEngine::HistoryCoding {

nlohmann::json patientJSON(const corla::Patient& patient)
{
    // patientFromJSON must use the same date form, or stored dates would be misread.
    return corla::toJSON(patient, corla::JSONDateForm::secondsSince1970);
}

corla::Patient patientFromJSON(const nlohmann::json& value, const std::string& path)
{
    auto patient = corla::fromJSON<corla::Patient>(value, corla::JSONDateForm::secondsSince1970);
    if (!patient)
        throw DecodeFailure{"dataCorrupted: " + patient.error().inside(path).message()};
    return std::move(*patient);
}

} // namespace CorlaEngine::HistoryCoding

namespace CorlaEngine::HistoryCoding {

nlohmann::json rowsJSON(const std::vector<corla::GlucoseReading>& readings)
{
    // Starting from array() makes an empty list come out as []; a default value would be null,
    // which readingRows refuses.
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& reading : readings)
        rows.push_back(HistoryRow{reading}.toJSON());
    return rows;
}

// One bad row fails the whole list. Its index goes into the path, so the fourth row of "readings"
// is reported under readings[3].
std::vector<corla::GlucoseReading> readingRows(const nlohmann::json& document, const char* key)
{
    const auto& rows = array(required(document, key, ""), key);
    std::vector<corla::GlucoseReading> readings;
    readings.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        readings.push_back(HistoryRow::fromJSON(rows[i], std::string(key) + "[" + std::to_string(i) + "]").reading);
    return readings;
}

} // namespace CorlaEngine::HistoryCoding
