#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertAlarm.h"

#include <utility>

namespace QuarnelBrenlowe {

AlertAlarm::AlertAlarm(Output output, AlertClock clock)
    : output_(std::move(output))
    , clock_(std::move(clock))
{
}

AlertAlarm::~AlertAlarm()
{
    // The repeat task finds the alarm gone either way; stopping it here also frees its sleep.
    if (ringing_) {
        ringing_->request_stop();
    }
}

void AlertAlarm::ring(const std::string& alertID, bool restart)
{
    if (restart) {
        stop();
    } else if (ringing_) {
        ringingFor_ = alertID;
        return;
    }
    ringingFor_ = alertID;
    output_.play(Sound::urgent);
    std::stop_source source;
    ringing_ = source;
    repeatUrgent(this, alive_, clock_, source.get_token());
}

void AlertAlarm::stop()
{
    if (!ringing_) {
        return;
    }
    ringing_->request_stop();
    ringing_.reset();
    ringingFor_.reset();
    output_.stopUrgent();
}

QCoro::Task<void> AlertAlarm::repeatUrgent(AlertAlarm* alarm, std::weak_ptr<void> alive, AlertClock clock,
                                           std::stop_token stop)
{
    for (;;) {
        // Each wait starts right after the previous play started, so plays come every 30 s
        // whatever the sound's length.
        const double wake = clock.now() + repeatInterval;
        auto sleeping = clock.sleepUntil(wake, stop);
        const bool came = co_await sleeping;
        if (!came || stop.stop_requested() || alive.expired()) {
            co_return;
        }
        alarm->output_.play(Sound::urgent);
    }
}

} // namespace QuarnelBrenlowe
