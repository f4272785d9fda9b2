#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace CorlaEngine {

// A file that does not identify itself as a history file this program reads.
struct HistoryFormatError {
    enum class Kind { unsupportedVersion, notAHistoryFile };
    Kind kind = Kind::notAHistoryFile;
    // The version found in the file, for `unsupportedVersion`.
    std::int64_t version = 0;

    static HistoryFormatError unsupportedVersion(std::int64_t version) { return {Kind::unsupportedVersion, version}; }
    static HistoryFormatError notAHistoryFile() { return {Kind::notAHistoryFile, 0}; }
    bool operator==(const HistoryFormatError&) const = default;
};

// Malformed JSON, a missing or mistyped key, an unknown unit or a malformed row. The text
// names the position (JSON byte offset or key path), never the file's content.
struct HistoryDecodingError {
    std::string description;
    bool operator==(const HistoryDecodingError&) const = default;
};

using HistoryReadError = std::variant<HistoryFormatError, HistoryDecodingError>;

// The full textual form of a read failure, for the log.
std::string describe(const HistoryReadError& error);

// One format identifier and the one version accepted with it.
struct AcceptedFormat {
    std::string_view identifier;
    std::int64_t version;
};

// Checks "format" (a string, looked up exactly) and then "version" (an integer, the one the
// table gives for that identifier). A missing or mistyped key is a decoding error.
std::expected<void, HistoryReadError> checkFormat(const nlohmann::json& object, std::span<const AcceptedFormat> accepted);

} // namespace CorlaEngine
