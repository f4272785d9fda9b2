#pragma once

#include "Platform/ServiceStart.h"
#include "Platform/Sound/PulseConnection.h"

#include <QByteArray>
#include <QObject>

#include <array>
#include <functional>

struct pa_stream;

namespace Platform {

/// Plays short sounds (16-bit mono 44.1 kHz PCM, held in memory) on the default sink of the
/// PulseAudio or PipeWire-pulse server. Streams carry the media role "alarm", not "event", so the
/// desktop's system-sounds slider does not silence them; they ask for full volume and start
/// unmuted, whatever the server restored for that role. Playing a sound again restarts it.
class PulseSoundPlayer : public QObject {
    Q_OBJECT
public:
    static constexpr int slotCount = 2;

    explicit PulseSoundPlayer(QObject* parent = nullptr);
    ~PulseSoundPlayer() override;

    void start();
    bool isConnected() const { return connection_.isReady(); }
    /// The samples of sound `slot` (0 or 1), little-endian signed 16-bit.
    void setSound(int slot, QByteArray pcm);
    /// Plays the sound from its start; false when no server can take it now or the slot
    /// holds no sound.
    bool play(int slot);
    /// Stops the sound if it plays.
    void stop(int slot);

    /// Called on the main thread when the server turned down a stream that `play` had
    /// started (no sink to play on, a policy that refuses it): the sound was not heard.
    std::function<void(int slot)> onRefused;

    struct Slot {
        QByteArray pcm;
        qsizetype written = 0;
        pa_stream* stream = nullptr;
        /// The server took the stream (it became ready).
        bool accepted = false;
        PulseSoundPlayer* owner = nullptr;
        int index = 0;
    };

private:
    static void streamStateChanged(pa_stream* stream, void* userdata);

    ServiceStart started_{"PulseSoundPlayer"};
    PulseConnection connection_;
    std::array<Slot, slotCount> slots_;
};

} // namespace Platform
