#pragma once

#include "Platform/Sound/PulseSoundPlayer.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertAlarm.h"

namespace QuarnelBrenlowe {

/// The alarm's output in the application: both sounds synthesized once and handed to the
/// player; a sound the server can't take now, or turns down once started, sounds the
/// display's bell instead. Attention is the shell's (urgency on the windows, the tray icon,
/// see AlarmAttention): it passes the two operations in.
AlertAlarm::Output liveAlarmOutput(Platform::PulseSoundPlayer& player,
                                   std::function<std::int64_t(AlertAlarm::Attention)> requestAttention,
                                   std::function<void(std::int64_t)> cancelAttention,
                                   std::function<void()> beep);

} // namespace QuarnelBrenlowe
