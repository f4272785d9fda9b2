#pragma once

#include "CorlaEngine/History/HistoryArchive.h"

namespace CorlaEngine {

// A person's state file: the person, the alert state, when it was saved and the clock offset.
struct HistoryStateFile {
    corla::Patient patient;
    AlertState alertState;
    Date savedAt = 0;
    std::optional<double> serverClockOffset;

    static constexpr std::string_view formatIdentifier = "app.quarnel.brenlowe.history";
    static constexpr std::int64_t currentVersion = 3;
    // Far above a real state file (a few kilobytes); a larger file is set aside.
    static constexpr std::int64_t sizeLimit = 1024 * 1024;
    // The current form, and the state files of the former layout (read, never written).
    static constexpr std::array<AcceptedFormat, 2> acceptedFormats{{
        {"app.quarnel.brenlowe.history", 3},
        {"Tremvik.history", 2},
    }};

    static HistoryStateFile from(const HistoryArchive& archive);

    // Equal apart from `savedAt`.
    bool hasSameContent(const HistoryStateFile& other) const;

    std::expected<std::string, std::string> encoded() const;
    // "alerts" may be absent (an empty alert state); a "clockOffset" that is not a number
    // reads as unknown.
    static std::expected<HistoryStateFile, HistoryReadError> decoded(std::string_view text);

    bool operator==(const HistoryStateFile&) const = default;
};

} // namespace CorlaEngine
