#include "QuarnelBrenlowe/AlertDelivery/Alarm/LiveAlarmOutput.h"

#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlarmSynthesis.h"

#include <QApplication>

namespace QuarnelBrenlowe {

AlertAlarm::Output liveAlarmOutput(Platform::PulseSoundPlayer& player,
                                   std::function<std::int64_t(AlertAlarm::Attention)> requestAttention,
                                   std::function<void(std::int64_t)> cancelAttention, std::function<void()> beep)
{
    // Rendered once for the life of the process; the player keeps the samples.
    player.setSound(0, AlarmSynthesis::urgentWav().mid(44));
    player.setSound(1, AlarmSynthesis::chimeWav().mid(44));
    if (!beep) {
        beep = [] { QApplication::beep(); };
    }
    // A sound the server turned down after it was started was not heard either.
    player.onRefused = [beep](int) { beep(); };
    return AlertAlarm::Output{
        .play = [&player, beep](AlertAlarm::Sound sound) {
            if (!player.play(sound == AlertAlarm::Sound::urgent ? 0 : 1)) {
                beep();
            }
        },
        .stopUrgent = [&player] { player.stop(0); },
        .requestAttention = std::move(requestAttention),
        .cancelAttention = std::move(cancelAttention),
    };
}

} // namespace QuarnelBrenlowe
