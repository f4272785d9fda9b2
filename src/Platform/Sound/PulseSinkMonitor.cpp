#include "Platform/Sound/PulseSinkMonitor.h"

#include <QMetaObject>
#include <QPointer>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

namespace Platform {

PulseSinkMonitor::PulseSinkMonitor(QObject* parent)
    : QObject(parent)
    , connection_(QStringLiteral("Quarnel Brenlowe"))
{
    connection_.onReady = [this] {
        subscribe();
        refresh();
    };
    connection_.onLost = [this] { publish(std::nullopt); };
}

PulseSinkMonitor::~PulseSinkMonitor() = default;

void PulseSinkMonitor::start()
{
    connection_.start();
}

// The callbacks below run on libpulse's thread and only post to the monitor. That is safe
// with a plain pointer: the connection member stops and joins that thread before the monitor's
// QObject part (which drops posted events) is destroyed.

void PulseSinkMonitor::subscribe()
{
    connection_.withContext([this](pa_context* context) {
        pa_context_set_subscribe_callback(
            context,
            [](pa_context*, pa_subscription_event_type_t, uint32_t, void* userdata) {
                // Any sink or server change: read the default sink again (cheap, and a
                // server change may name a new default).
                auto* monitor = static_cast<PulseSinkMonitor*>(userdata);
                QMetaObject::invokeMethod(monitor, [monitor] { monitor->refresh(); }, Qt::QueuedConnection);
            },
            this);
        pa_operation* op = pa_context_subscribe(
            context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
            nullptr, nullptr);
        if (op != nullptr) {
            pa_operation_unref(op);
        }
    });
}

namespace {

void deliver(PulseSinkMonitor* monitor, std::optional<SinkState> state)
{
    QMetaObject::invokeMethod(monitor, [monitor, state] { monitor->deliverState(state); }, Qt::QueuedConnection);
}

void onSinkInfo(pa_context*, const pa_sink_info* sink, int eol, void* userdata)
{
    auto* monitor = static_cast<PulseSinkMonitor*>(userdata);
    if (eol < 0) {
        deliver(monitor, std::nullopt); // the named default sink is gone
    }
    if (eol != 0 || sink == nullptr) {
        return;
    }
    deliver(monitor, SinkState{QString::fromUtf8(sink->name), sink->mute != 0,
                               static_cast<float>(pa_cvolume_max(&sink->volume)) / static_cast<float>(PA_VOLUME_NORM)});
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
    if (!asked) {
        publish(std::nullopt);
    }
}

void PulseSinkMonitor::deliverState(std::optional<SinkState> state)
{
    publish(std::move(state));
}

void PulseSinkMonitor::publish(std::optional<SinkState> state)
{
    if (everPublished_ && state == state_) {
        return;
    }
    everPublished_ = true;
    state_ = std::move(state);
    emit stateChanged(state_);
}

} // namespace Platform
