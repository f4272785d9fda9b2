#include "Platform/Sound/PulseSoundPlayer.h"

#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/volume.h>

#include <algorithm>

namespace Platform {

namespace {

// Runs on libpulse's thread with the main loop locked.
void endStream(PulseSoundPlayer::Slot& slot)
{
    if (slot.stream == nullptr) {
        return;
    }
    pa_stream_set_write_callback(slot.stream, nullptr, nullptr);
    pa_stream_set_state_callback(slot.stream, nullptr, nullptr);
    pa_stream_disconnect(slot.stream);
    pa_stream_unref(slot.stream);
    slot.stream = nullptr;
}

void writeMore(pa_stream* stream, size_t requested, void* userdata)
{
    auto* slot = static_cast<PulseSoundPlayer::Slot*>(userdata);
    if (stream != slot->stream) {
        return;
    }
    const qsizetype left = slot->pcm.size() - slot->written;
    if (left <= 0) {
        return;
    }
    const auto chunk = static_cast<qsizetype>(std::min<size_t>(requested, static_cast<size_t>(left)));
    pa_stream_write(stream, slot->pcm.constData() + slot->written, static_cast<size_t>(chunk), nullptr, 0,
                    PA_SEEK_RELATIVE);
    slot->written += chunk;
    if (slot->written >= slot->pcm.size()) {
        pa_operation* op = pa_stream_drain(stream, nullptr, nullptr);
        if (op != nullptr) {
            pa_operation_unref(op);
        }
    }
}

} // namespace

PulseSoundPlayer::PulseSoundPlayer(QObject* parent)
    : QObject(parent)
    , connection_(QStringLiteral("Quarnel Brenlowe alarm"))
{
    for (int i = 0; i < slotCount; ++i) {
        slots_[static_cast<std::size_t>(i)].owner = this;
        slots_[static_cast<std::size_t>(i)].index = i;
    }
    connection_.onLost = [this] {
        // The context's streams died with it; only their handles are left to free.
        if (connection_.mainloop() == nullptr) {
            return;
        }
        pa_threaded_mainloop_lock(connection_.mainloop());
        for (Slot& slot : slots_) {
            endStream(slot);
        }
        pa_threaded_mainloop_unlock(connection_.mainloop());
    };
}

PulseSoundPlayer::~PulseSoundPlayer()
{
    if (connection_.mainloop() != nullptr) {
        pa_threaded_mainloop_lock(connection_.mainloop());
        for (Slot& slot : slots_) {
            endStream(slot);
        }
        pa_threaded_mainloop_unlock(connection_.mainloop());
    }
}

// Runs on libpulse's thread with the main loop locked.
void PulseSoundPlayer::streamStateChanged(pa_stream* stream, void* userdata)
{
    auto* slot = static_cast<Slot*>(userdata);
    if (stream != slot->stream) {
        return;
    }
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        slot->accepted = true;
    }
    // Only a stream turned down before it played counts; one that played and was torn down
    // later (its sink removed) was heard.
    if (state != PA_STREAM_FAILED || slot->accepted) {
        return;
    }
    // Tell the main thread; a player destroyed meanwhile takes the queued call with it.
    PulseSoundPlayer* owner = slot->owner;
    const int index = slot->index;
    QMetaObject::invokeMethod(
        owner,
        [owner, index, stream] {
            const Slot& current = owner->slots_[static_cast<std::size_t>(index)];
            if (current.stream != stream) {
                return; // played again or stopped meanwhile
            }
            owner->stop(index);
            if (owner->onRefused) {
                owner->onRefused(index);
            }
        },
        Qt::QueuedConnection);
}

void PulseSoundPlayer::start()
{
    started_.markStarted();
    connection_.start();
}

void PulseSoundPlayer::setSound(int slot, QByteArray pcm)
{
    if (slot < 0 || slot >= slotCount) {
        return;
    }
    stop(slot);
    slots_[static_cast<std::size_t>(slot)].pcm = std::move(pcm);
}

bool PulseSoundPlayer::play(int index)
{
    if (index < 0 || index >= slotCount) {
        return false;
    }
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    if (slot.pcm.isEmpty()) {
        return false;
    }
    bool started = false;
    connection_.withContext([&](pa_context* context) {
        endStream(slot);
        const pa_sample_spec spec{PA_SAMPLE_S16LE, 44'100, 1};
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "alarm");
        pa_proplist_sets(props, PA_PROP_MEDIA_NAME, index == 0 ? "Urgent alarm" : "Alert chime");
        pa_stream* stream = pa_stream_new_with_proplist(context, index == 0 ? "Urgent alarm" : "Alert chime", &spec,
                                                        nullptr, props);
        pa_proplist_free(props);
        if (stream == nullptr) {
            return;
        }
        slot.stream = stream;
        slot.written = 0;
        slot.accepted = false;
        pa_stream_set_write_callback(stream, &writeMore, &slot);
        pa_stream_set_state_callback(stream, &PulseSoundPlayer::streamStateChanged, &slot);
        // The server's stream restore keys streams by role: one mute or a low volume set once
        // for an "alarm" stream would silence every later alarm. This stream sets its own
        // volume (full, relative to the output) and starts unmuted, so nothing restored
        // applies; what a mixer does to it while it plays, the sound-output monitor sees.
        pa_cvolume volume;
        pa_cvolume_set(&volume, spec.channels, PA_VOLUME_NORM);
        if (pa_stream_connect_playback(stream, nullptr, nullptr, PA_STREAM_START_UNMUTED, &volume, nullptr) < 0) {
            endStream(slot);
            return;
        }
        started = true;
    });
    return started;
}

void PulseSoundPlayer::stop(int index)
{
    if (index < 0 || index >= slotCount || connection_.mainloop() == nullptr) {
        return;
    }
    pa_threaded_mainloop_lock(connection_.mainloop());
    endStream(slots_[static_cast<std::size_t>(index)]);
    pa_threaded_mainloop_unlock(connection_.mainloop());
}

} // namespace Platform
