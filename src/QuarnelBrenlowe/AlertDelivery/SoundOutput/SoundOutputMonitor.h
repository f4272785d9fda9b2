#pragma once

#include "Platform/Sound/PulseSinkMonitor.h"

#include <QObject>

#include <optional>

namespace QuarnelBrenlowe {

/// Whether the default sound output can be heard: not when it is muted or its volume is below
/// 0.06; a sink that can't be read (no server, no default sink) counts as audible, so a
/// failure never raises a false alarm-sound notice. Main thread only.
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

    static bool audible(const std::optional<Platform::SinkState>& sink);

signals:
    void isAudibleChanged(bool isAudible);

private:
    Platform::PulseSinkMonitor* source_;
    bool isAudible_ = true;
    bool started_ = false;
};

} // namespace QuarnelBrenlowe
