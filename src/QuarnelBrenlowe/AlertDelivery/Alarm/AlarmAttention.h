#pragma once

#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertAlarm.h"

#include <cstdint>
#include <functional>
#include <set>

namespace QuarnelBrenlowe {

/// The alarm's requests for attention on this desktop. A request marks the application's
/// windows as demanding attention (the taskbar or dock flashes or highlights them; the window
/// manager clears the mark when the window is activated): a critical request until it is
/// withdrawn, an informational one for a moment. A critical request also puts the tray item
/// into its attention state until every critical request is withdrawn. Main thread only.
class AlarmAttention {
public:
    /// How long an informational request marks the windows.
    static constexpr int informationalMs = 3'000;

    struct Targets {
        /// Marks the visible windows; 0 ms until unmarked. Default: the application's windows.
        std::function<void(int ms)> markWindows;
        /// Takes the mark off again.
        std::function<void()> unmarkWindows;
        /// Turns the tray item's attention state on or off; none without a tray item.
        std::function<void(bool)> trayAttention;
    };

    explicit AlarmAttention(Targets targets);

    /// Never 0: a request is always made, even with no window shown (the tray still shows it).
    std::int64_t request(AlertAlarm::Attention attention);
    /// Withdraws a request; unknown and informational identifiers change nothing.
    void cancel(std::int64_t id);
    bool holdsCriticalRequest() const { return !critical_.empty(); }

    /// The alarm output's two attention operations, over this object (which must outlive them).
    std::function<std::int64_t(AlertAlarm::Attention)> requestOperation();
    std::function<void(std::int64_t)> cancelOperation();

    /// Marks every visible top-level window of the application through Qt's alert, and takes
    /// the mark off again.
    static void markApplicationWindows(int ms);
    static void unmarkApplicationWindows();

private:
    Targets targets_;
    std::int64_t next_ = 1;
    std::set<std::int64_t> critical_;
};

} // namespace QuarnelBrenlowe
