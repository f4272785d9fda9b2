#pragma once

#include "Platform/Sound/PulseConnection.h"

#include <QObject>
#include <QString>

#include <optional>

namespace Platform {

/// The default sink as the monitor sees it.
struct SinkState {
    QString name;
    bool muted = false;
    /// The loudest channel, 1.0 at the sink's normal volume (can exceed 1).
    float volume = 1;
    bool operator==(const SinkState&) const = default;
};

/// Follows the default sink of the PulseAudio (or PipeWire-pulse) server: its mute switch and
/// volume, a switch of the default sink, and the server going and coming back. Reports on the
/// main thread; none while the server can't be reached or has no default sink.
class PulseSinkMonitor : public QObject {
    Q_OBJECT
public:
    explicit PulseSinkMonitor(QObject* parent = nullptr);
    ~PulseSinkMonitor() override;

    void start();
    const std::optional<SinkState>& state() const { return state_; }
    /// Internal: a reading made on libpulse's thread, delivered on the main thread.
    void deliverState(std::optional<SinkState> state);

signals:
    void stateChanged(const std::optional<Platform::SinkState>& state);

private:
    void subscribe();
    void refresh();
    void publish(std::optional<SinkState> state);

    PulseConnection connection_;
    std::optional<SinkState> state_;
    bool everPublished_ = false;
};

} // namespace Platform
