#pragma once

#include "CorlaCore/GlucoseReading.h"

#include <nlohmann/json_fwd.hpp>

namespace CorlaEngine {

// A reading in its compact row form: [seconds since 1970, mg/dL] or [seconds, mg/dL, trend
// index]. Reading a row: a null or missing third element is no trend, an integer goes through
// the service's trend codes (0…5, anything else unknown), elements after the third are ignored.
struct HistoryRow {
    corla::GlucoseReading reading;

    // Throws HistoryCoding::EncodeFailure for a value that is not finite.
    nlohmann::json toJSON() const;
    // Throws HistoryCoding::DecodeFailure naming `path` for a malformed row.
    static HistoryRow fromJSON(const nlohmann::json& row, const std::string& path);

    bool operator==(const HistoryRow&) const = default;
};

} // namespace CorlaEngine
