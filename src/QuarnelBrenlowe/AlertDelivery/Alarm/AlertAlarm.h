#pragma once

#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertClock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace QuarnelBrenlowe {

/// The application's own alarm: the urgent sound at once and every 30 seconds on the
/// continuous clock while it rings for an alert, plus the operations that draw the user's
/// attention to the window and tray icon. It decides nothing: the alert notifier says when it
/// rings, for which alert, and when it stops. Main thread only.
class AlertAlarm {
public:
    enum class Sound { urgent, chime };

    /// How insistently to draw attention: `critical` until the window is activated or the
    /// request is withdrawn, `informational` once.
    enum class Attention { critical, informational };

    /// Everything the alarm does to the system, replaceable in tests.
    struct Output {
        /// Plays the sound from its beginning (a sound still playing restarts).
        std::function<void(Sound)> play;
        /// Silences the urgent sound if it is playing.
        std::function<void()> stopUrgent;
        /// Asks for the user's attention; the request's identifier, 0 when none was made.
        std::function<std::int64_t(Attention)> requestAttention;
        /// Withdraws the request with that identifier.
        std::function<void(std::int64_t)> cancelAttention;
    };

    static constexpr double repeatInterval = 30;

    AlertAlarm(Output output, AlertClock clock);
    ~AlertAlarm();
    AlertAlarm(const AlertAlarm&) = delete;
    AlertAlarm& operator=(const AlertAlarm&) = delete;

    /// Starts ringing for the alert, or, when already ringing and `restart` is false, moves
    /// the alarm to that alert and keeps the rhythm. With `restart`, the urgent sound plays
    /// again at once and a new 30-second cycle begins.
    void ring(const std::string& alertID, bool restart);
    /// Ends ringing; nothing when idle.
    void stop();

    bool isRinging() const { return ringing_.has_value(); }
    const std::optional<std::string>& ringingFor() const { return ringingFor_; }
    const Output& output() const { return output_; }

    /// The outstanding critical attention request. The notifier keeps it here; the alarm's own
    /// operations never touch it.
    std::optional<std::int64_t> criticalAttention;

private:
    static QCoro::Task<void> repeatUrgent(AlertAlarm* alarm, std::weak_ptr<void> alive, AlertClock clock,
                                          std::stop_token stop);

    Output output_;
    AlertClock clock_;
    std::optional<std::stop_source> ringing_;
    std::optional<std::string> ringingFor_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace QuarnelBrenlowe
