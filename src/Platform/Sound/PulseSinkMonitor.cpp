/*
 * Turns PulseAudio's asynchronous answers into two change signals, one for the default sink and
 * one for the alarm stream. A ready connection leads to subscribe() and refresh(); refresh() asks
 * for the server info, onServerInfo() asks for the sink it names, and onSinkInfo() posts the
 * reading to the main thread, where publish() drops repeats. Sink and server events start that
 * chain again, while stream events are read on libpulse's thread and end in deliverAlarmStream().
 * state_ and alarmStream_ belong to the main thread, alarmStreamIndex_ to libpulse's.
 */
#include "Platform/Sound/PulseSinkMonitor.h"

#include <QMetaObject>
#include <QPointer>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

namespace Platform {

PulseSinkMonitor::PulseSinkMonitor(QObject* parent)
    : QObject(parent)
    , connection_(QStringLiteral("Quarnel Brenlowe"))
{
    connection_.onReady = [this] {
        // Subscribing comes before the first reading, so a change made between the two still
        // raises an event. Both are repeated on each reconnect because a subscription belongs to
        // its context, and the connection makes a new one.
        subscribe();
        refresh();
    };
    connection_.onLost = [this] {
        publish(std::nullopt);
        deliverAlarmStream(std::nullopt);
    };
}

PulseSinkMonitor::~PulseSinkMonitor() = default;

void PulseSinkMonitor::start()
{
    started_.markStarted();
    connection_.start();
}

// The callbacks below run on libpulse's thread and only post to the monitor. That is safe
// with a plain pointer: the connection member stops and joins that thread before the monitor's
// QObject part (which drops posted events) is destroyed.

namespace {

void deliver(PulseSinkMonitor* monitor, std::optional<SinkState> state)
{
    QMetaObject::invokeMethod(monitor, [monitor, state] { monitor->deliverState(state); }, Qt::QueuedConnection);
}

QString property(const pa_proplist* properties, const char* key)
{
    // A missing list or key gives an empty string, so a stream without an application id or role
    // fails the comparisons in onSinkInputInfo().
    const char* value = properties != nullptr ? pa_proplist_gets(properties, key) : nullptr;
    return value != nullptr ? QString::fromUtf8(value) : QString();
}

void onSinkInputInfo(pa_context*, const pa_sink_input_info* input, int eol, void* userdata)
{
    // libpulse calls once per entry with eol 0 and once more to close the list, or with a negative
    // eol on an error, such as a stream that ended before it was read.
    if (eol != 0 || input == nullptr) {
        return;
    }
    // Only this application's alarm streams: another program's stream of the same role is
    // none of the alarm's business.
    if (property(input->proplist, PA_PROP_APPLICATION_ID) != QLatin1String(PulseConnection::applicationID)
        || property(input->proplist, PA_PROP_MEDIA_ROLE) != QLatin1String("alarm")) {
        return;
    }
    // A stream without a volume of its own counts as full. Otherwise the loudest channel decides:
    // with PA_VOLUME_NORM at 65536, channels at 16384 and 32768 give 0.5.
    const float volume = input->has_volume != 0
                           ? static_cast<float>(pa_cvolume_max(&input->volume)) / static_cast<float>(PA_VOLUME_NORM)
                           : 1.0f;
    static_cast<PulseSinkMonitor*>(userdata)->alarmStreamSeen(input->index, AlarmStreamState{input->mute != 0, volume});
}

} // namespace

void PulseSinkMonitor::subscribe()
{
    connection_.withContext([this](pa_context* context) {
        pa_context_set_subscribe_callback(
            context,
            [](pa_context* c, pa_subscription_event_type_t event, uint32_t index, void* userdata) {
                auto* monitor = static_cast<PulseSinkMonitor*>(userdata);
                const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
                if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
                    // A stream started or changed (muted, turned down): read it if it is ours.
                    if ((event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
                        monitor->streamEnded(index);
                    } else {
                        pa_operation* op = pa_context_get_sink_input_info(c, index, &onSinkInputInfo, monitor);
                        // This gives up only the caller's reference; the request stays in flight
                        // and its callback still runs.
                        if (op != nullptr) {
                            pa_operation_unref(op);
                        }
                    }
                    return;
                }
                // Any sink or server change: read the default sink again (cheap, and a
                // server change may name a new default).
                QMetaObject::invokeMethod(monitor, [monitor] { monitor->refresh(); }, Qt::QueuedConnection);
            },
            this);
        pa_operation* op = pa_context_subscribe(
            context,
            static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER
                                                | PA_SUBSCRIPTION_MASK_SINK_INPUT),
            nullptr, nullptr);
        if (op != nullptr) {
            pa_operation_unref(op);
        }
    });
}

namespace {

void onSinkInfo(pa_context*, const pa_sink_info* sink, int eol, void* userdata)
{
    auto* monitor = static_cast<PulseSinkMonitor*>(userdata);
    // This case falls through to the next check, which returns because eol isn't 0.
    if (eol < 0) {
        deliver(monitor, std::nullopt); // the named default sink is gone
    }
    if (eol != 0 || sink == nullptr) {
        return;
    }
    // The strings in `sink` are valid only during this callback, so they are copied before the
    // state is posted. The volume may pass 1: 98304 / 65536 gives 1.5. A port of unknown
    // availability doesn't count as unplugged, nor does a sink without an active port.
    SinkState state{
        .name = QString::fromUtf8(sink->name),
        .muted = sink->mute != 0,
        .volume = static_cast<float>(pa_cvolume_max(&sink->volume)) / static_cast<float>(PA_VOLUME_NORM),
        .description = sink->description != nullptr ? QString::fromUtf8(sink->description) : QString(),
        .driver = sink->driver != nullptr ? QString::fromUtf8(sink->driver) : QString(),
        .deviceClass = property(sink->proplist, PA_PROP_DEVICE_CLASS),
        .portCount = static_cast<int>(sink->n_ports),
        .activePortUnplugged = sink->active_port != nullptr && sink->active_port->available == PA_PORT_AVAILABLE_NO,
    };
    deliver(monitor, std::move(state));
}

void onServerInfo(pa_context* context, const pa_server_info* info, void* userdata)
{
    auto* monitor = static_cast<PulseSinkMonitor*>(userdata);
    if (info == nullptr || info->default_sink_name == nullptr || info->default_sink_name[0] == '\0') {
        deliver(monitor, std::nullopt);
        return;
    }
    pa_operation* op = pa_context_get_sink_info_by_name(context, info->default_sink_name, &onSinkInfo, monitor);
    if (op != nullptr) {
        pa_operation_unref(op);
    }
}

} // namespace

void PulseSinkMonitor::refresh()
{
    const bool asked = connection_.withContext([this](pa_context* context) {
        pa_operation* op = pa_context_get_server_info(context, &onServerInfo, this);
        if (op != nullptr) {
            pa_operation_unref(op);
        }
    });
    // True means only that the query could be made; its answer comes later through onServerInfo().
    // Without a ready context no answer will come, so the sink is reported as absent here.
    if (!asked) {
        publish(std::nullopt);
    }
}

void PulseSinkMonitor::alarmStreamSeen(std::uint32_t index, AlarmStreamState stream)
{
    alarmStreamIndex_ = index;
    QMetaObject::invokeMethod(this, [this, stream] { deliverAlarmStream(stream); }, Qt::QueuedConnection);
}

void PulseSinkMonitor::streamEnded(std::uint32_t index)
{
    // Remove events arrive for every program's streams, and only the alarm stream read last
    // counts. If 7 was read and then 9, the end of 7 is ignored and the end of 9 clears the
    // report.
    if (index != alarmStreamIndex_) {
        return;
    }
    alarmStreamIndex_ = PA_INVALID_INDEX;
    QMetaObject::invokeMethod(this, [this] { deliverAlarmStream(std::nullopt); }, Qt::QueuedConnection);
}

void PulseSinkMonitor::deliverState(std::optional<SinkState> state)
{
    publish(std::move(state));
}

void PulseSinkMonitor::deliverAlarmStream(std::optional<AlarmStreamState> stream)
{
    if (stream == alarmStream_) {
        return;
    }
    alarmStream_ = stream;
    emit alarmStreamChanged(alarmStream_);
}

void PulseSinkMonitor::publish(std::optional<SinkState> state)
{
    // state_ starts out empty, so a first report of no sink would look like a repeat;
    // everPublished_ lets it through once.
    if (everPublished_ && state == state_) {
        return;
    }
    everPublished_ = true;
    state_ = std::move(state);
    emit stateChanged(state_);
}

} // namespace Platform
