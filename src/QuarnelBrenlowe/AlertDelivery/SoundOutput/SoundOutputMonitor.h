#pragma once

#include "Platform/Sound/PulseSinkMonitor.h"

#include <QObject>

#include <optional>

namespace QuarnelBrenlowe {

/// Whether the alarm can be heard. Not when the default output is muted or below 0.06, when it
/// plays into nothing (the server's "Dummy Output", a null sink that is no sound card, an
/// unplugged port), or while an alarm stream plays muted or below 0.06 (a mixer or a policy).
/// An alarm stream that ended no longer counts: the next one starts unmuted at full volume.
/// A sink or stream that can't be read (no server, no default sink, no alarm playing) counts
/// as audible, so a failure never raises a false alarm-sound notice. Main thread only.
class SoundOutputMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAudible READ isAudible NOTIFY isAudibleChanged)
public:
    static constexpr float audibleThreshold = 0.06f;

    /// Without a source the monitor stays audible (and tests feed `update` directly).
    explicit SoundOutputMonitor(Platform::PulseSinkMonitor* source = nullptr, QObject* parent = nullptr);

    bool isAudible() const { return isAudible_; }
    /// Begins following the source; a second call does nothing.
    void start();
    /// Works out audibility from a sink reading.
    void update(const std::optional<Platform::SinkState>& sink);
    /// Works out audibility from a reading of the alarm's own stream.
    void updateAlarmStream(const std::optional<Platform::AlarmStreamState>& stream);

    static bool audible(const std::optional<Platform::SinkState>& sink);
    static bool audible(const std::optional<Platform::AlarmStreamState>& stream);
    /// Whether the sink is a real output and not a stand-in that plays into nothing: the
    /// server's dummy (`auto_null`, "Dummy Output"), a null sink without ports that doesn't
    /// claim to be a sound card (`device.class` other than "sound"), or a sink whose active
    /// port is unplugged.
    static bool hasRealOutput(const Platform::SinkState& sink);

signals:
    void isAudibleChanged(bool isAudible);

private:
    void publish();

    Platform::PulseSinkMonitor* source_;
    std::optional<Platform::SinkState> sink_;
    std::optional<Platform::AlarmStreamState> stream_;
    bool isAudible_ = true;
    bool started_ = false;
};

} // namespace QuarnelBrenlowe
