#pragma once

#include "Platform/ServiceStart.h"
#include "Platform/Sound/PulseConnection.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace Platform {

/// The default sink as the monitor sees it.
struct SinkState {
    QString name;
    bool muted = false;
    /// The loudest channel, 1.0 at the sink's normal volume (can exceed 1).
    float volume = 1;
    /// What tells a real output from a stand-in that plays into nothing: the description
    /// ("Dummy Output"), the driver ("module-null-sink.c"), the `device.class` property
    /// ("sound" for a sound card, "abstract" for a null sink), how many ports it has, and
    /// whether its active port is known to be unplugged.
    QString description{};
    QString driver{};
    QString deviceClass{};
    int portCount = 0;
    bool activePortUnplugged = false;
    bool operator==(const SinkState&) const = default;
};

/// The application's own alarm stream (media role "alarm") as the server plays it: the
/// server's stream restore, a mixer or a policy may mute it or turn it down.
struct AlarmStreamState {
    bool muted = false;
    /// The loudest channel, 1.0 at full volume.
    float volume = 1;
    bool operator==(const AlarmStreamState&) const = default;
};

/// Follows the default sink of the PulseAudio (or PipeWire-pulse) server: its mute switch and
/// volume, a switch of the default sink, and the server going and coming back; and the
/// application's own alarm streams whenever one starts or is changed. Reports on the main
/// thread; no sink while the server can't be reached or has no default sink. An alarm stream
/// is reported while it plays and forgotten when it ends: the player starts every stream
/// unmuted at full volume whatever the server restored for its role, so a stream that was
/// muted says nothing of the next one, which is seen as it starts.
class PulseSinkMonitor : public QObject {
    Q_OBJECT
public:
    explicit PulseSinkMonitor(QObject* parent = nullptr);
    ~PulseSinkMonitor() override;

    void start();
    const std::optional<SinkState>& state() const { return state_; }
    const std::optional<AlarmStreamState>& alarmStream() const { return alarmStream_; }
    /// Internal: readings made on libpulse's thread, delivered on the main thread.
    void deliverState(std::optional<SinkState> state);
    void deliverAlarmStream(std::optional<AlarmStreamState> stream);
    /// Internal, on libpulse's thread: one of our alarm streams was read, or a stream ended.
    void alarmStreamSeen(std::uint32_t index, AlarmStreamState stream);
    void streamEnded(std::uint32_t index);

signals:
    void stateChanged(const std::optional<Platform::SinkState>& state);
    void alarmStreamChanged(const std::optional<Platform::AlarmStreamState>& stream);

private:
    void subscribe();
    void refresh();
    void publish(std::optional<SinkState> state);

    ServiceStart started_{"PulseSinkMonitor"};
    PulseConnection connection_;
    std::optional<SinkState> state_;
    std::optional<AlarmStreamState> alarmStream_;
    // The server's index of the latest alarm stream seen (libpulse's thread only).
    std::uint32_t alarmStreamIndex_ = ~std::uint32_t{0};
    bool everPublished_ = false;
};

} // namespace Platform
