#pragma once

// Shared reading and writing helpers of the history file formats (not part of the module's
// interface): typed access to JSON members that names the failing key path, and the compact
// key-sorted text every history file is written as.

#include "CorlaCore/Patient.h"
#include "CorlaEngine/HistoryFormatError.h"

#include <nlohmann/json.hpp>

#include <string>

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

// Parses a document that must be an object; a parse error names only its id and byte offset.
std::expected<nlohmann::json, HistoryReadError> parseObject(std::string_view text);

// Compact, keys in ascending order (nlohmann's objects keep them sorted). Throws
// EncodeFailure when a number is not finite (JSON cannot hold it).
std::string encode(const nlohmann::json& document);

} // namespace CorlaEngine::HistoryCoding
