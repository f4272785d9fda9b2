#pragma once

#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/Patient.h"
#include "CorlaEngine/Alerts/AlertState.h"
#include "CorlaEngine/History/HistoryFormatError.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace CorlaEngine {

// What the glucose store and the history persistence exchange: the followed person, the
// readings (oldest first), the alert state, when the store built it and the service clock's
// offset when known. Its own JSON form is the single-file archive of an earlier layout, read
// only when a history is migrated.
struct HistoryArchive {
    using FormatError = HistoryFormatError;

    corla::Patient patient;
    std::vector<corla::GlucoseReading> readings;
    AlertState alertState;
    Date savedAt = 0;
    std::optional<double> serverClockOffset;

    static constexpr std::string_view formatIdentifier = "Tremvik.history";
    static constexpr std::int64_t currentVersion = 1;
    // Far above 14 days of one-minute readings (about 0.5 MB); a larger file is set aside.
    static constexpr std::int64_t sizeLimit = 32 * 1024 * 1024;
    static constexpr std::array<AcceptedFormat, 1> acceptedFormats{{{"Tremvik.history", 1}}};

    // The legacy single-file form; it has no clock offset.
    std::expected<std::string, std::string> encoded() const;
    // Reads the legacy form; a clock offset in the file is ignored.
    static std::expected<HistoryArchive, HistoryReadError> decoded(std::string_view text);

    bool operator==(const HistoryArchive&) const = default;
};

std::size_t hashValue(const HistoryArchive& archive);

} // namespace CorlaEngine

template <>
struct std::hash<CorlaEngine::HistoryArchive> {
    std::size_t operator()(const CorlaEngine::HistoryArchive& a) const { return CorlaEngine::hashValue(a); }
};
