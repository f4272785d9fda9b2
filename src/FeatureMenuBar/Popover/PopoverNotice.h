#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Date.h"
#include "CorlaEngine/Store/ConnectionPhase.h"
#include "FeatureMenuBar/Popover/PopoverModel.h"

#include <QString>

#include <optional>
#include <variant>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureMenuBar {

/// What the popover's notice is chosen from, read from the store at one instant.
struct NoticeInputs {
    CorlaEngine::GlucoseDisplayState display;
    corla::Date now = 0;
    std::optional<double> readingDelay;
    std::optional<CorlaEngine::ConnectionNotice> connectionNotice;
    bool clockSkewSuspected = false;
    std::optional<double> serverClockOffset;
    bool futureReadingsIgnored = false;

    static NoticeInputs read(const CorlaEngine::GlucoseStore& store, const CorlaEngine::GlucoseDisplayState& display,
                             corla::Date now);
};

/// The one line under the hero reading that says why the reading is late, missing or not to be
/// trusted, or what went wrong with the connection.
struct PopoverNotice {
    struct Error {
        corla::CorlaError error;
        bool operator==(const Error&) const = default;
    };
    struct Delayed {
        std::optional<double> lateBy;
        bool operator==(const Delayed&) const = default;
    };
    struct ClockSkew {
        std::optional<double> offset;
        std::optional<double> lateBy;
        bool operator==(const ClockSkew&) const = default;
    };
    struct SignalLost { bool operator==(const SignalLost&) const = default; };
    struct FutureReadings { bool operator==(const FutureReadings&) const = default; };

    std::variant<Error, Delayed, ClockSkew, SignalLost, FutureReadings> value;

    /// A reading delay shorter than this is not worth telling.
    static constexpr double delayThreshold = 240;

    static std::optional<PopoverNotice> make(const NoticeInputs& inputs);
    static QString clockSkewMessage(std::optional<double> offset, std::optional<double> lateBy);

    /// The card's symbol, title and message (every case but `error`, which is an error banner).
    struct Card {
        QString symbol;
        QString title;
        QString message;
    };
    std::optional<Card> card() const;
    /// The command an error's action sends; none when the error offers none.
    static std::optional<PopoverCommand> errorAction(const corla::CorlaError& error);

    bool operator==(const PopoverNotice&) const = default;
};

} // namespace FeatureMenuBar
