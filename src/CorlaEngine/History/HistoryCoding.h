#pragma once

// Shared reading and writing helpers of the history file formats (not part of the module's
// interface): typed access to JSON members that names the failing key path, and the compact
// key-sorted text every history file is written as.

#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/Patient.h"
#include "CorlaEngine/History/HistoryFormatError.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace CorlaEngine::HistoryCoding {

// Thrown inside a decoder and turned into a HistoryDecodingError at its edge.
struct DecodeFailure {
    std::string description;
};
// Thrown inside an encoder when a number cannot be written as JSON.
struct EncodeFailure {
    std::string description;
};

const nlohmann::json& required(const nlohmann::json& object, const char* key, const std::string& path);
// Absent and null both give nullptr.
const nlohmann::json* optional(const nlohmann::json& object, const char* key);
double number(const nlohmann::json& value, const std::string& path);
std::string string(const nlohmann::json& value, const std::string& path);
const nlohmann::json& object(const nlohmann::json& value, const std::string& path);
const nlohmann::json& array(const nlohmann::json& value, const std::string& path);

// A finite number as JSON; throws EncodeFailure otherwise.
nlohmann::json finite(double value, const char* what);

nlohmann::json patientJSON(const corla::Patient& patient);
// Throws DecodeFailure naming `path`.
corla::Patient patientFromJSON(const nlohmann::json& value, const std::string& path);

// How deeply arrays and objects may nest in a history file; the real files nest a few levels.
inline constexpr std::size_t maximumNesting = 32;
// A decoding error when `text` nests arrays and objects deeper than `maximumNesting`.
std::optional<std::string> nestingError(std::string_view text);

// A whole number as the format means it: an integer, or a number with no fraction written as
// a float (112 and 112.0 are the same value). Values beyond the signed 64-bit range are
// clamped to it; a fraction, infinity or anything not a number gives none.
std::optional<std::int64_t> wholeNumber(const nlohmann::json& value);
std::optional<std::int64_t> clampedWholeNumber(double value);
std::int64_t clampedWholeNumber(std::uint64_t value);

// The text of a JSON syntax error: its id and byte offset, never the bytes themselves.
std::string malformed(const nlohmann::json::exception& error, std::size_t byte);

// Parses a document that must be an object; a parse error names only its id and byte offset.
std::expected<nlohmann::json, HistoryReadError> parseObject(std::string_view text);

// Compact, keys in ascending order (nlohmann's objects keep them sorted). Throws
// EncodeFailure when a number is not finite (JSON cannot hold it).
std::string encode(const nlohmann::json& document);

// The rows of a list of readings, and back; `readingRows` throws DecodeFailure.
nlohmann::json rowsJSON(const std::vector<corla::GlucoseReading>& readings);
std::vector<corla::GlucoseReading> readingRows(const nlohmann::json& document, const char* key);

// Runs `build` (which makes the document and may throw EncodeFailure) and encodes its result.
template <typename Build>
std::expected<std::string, std::string> encodeDocument(Build build)
{
    try {
        return encode(build());
    } catch (const EncodeFailure& failure) {
        return std::unexpected(failure.description);
    }
}

// Parses `text`, checks its format against `accepted`, then runs `read` (which may throw
// DecodeFailure) on the document.
template <typename T, typename Read>
std::expected<T, HistoryReadError> decodeDocument(std::string_view text, std::span<const AcceptedFormat> accepted, Read read)
{
    auto document = parseObject(text);
    if (!document)
        return std::unexpected(document.error());
    if (auto checked = checkFormat(*document, accepted); !checked)
        return std::unexpected(checked.error());
    try {
        return read(*document);
    } catch (const DecodeFailure& failure) {
        return std::unexpected(HistoryDecodingError{failure.description});
    }
}

} // namespace CorlaEngine::HistoryCoding
