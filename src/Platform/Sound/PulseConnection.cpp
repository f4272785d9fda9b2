/*
 * Keeps one libpulse context going across server outages. start() brings up the loop thread once
 * and connectNow() replaces the context under the loop lock. State changes arrive on libpulse's
 * thread; stateCallback() queues them to the object's thread, where stateChangedOnMainThread()
 * updates ready_, calls the hooks and arms the timer that leads back to connectNow(). ready_ and
 * retryMs_ are touched only on the object's thread, so they need no lock.
 */
#include "Platform/Sound/PulseConnection.h"

#include <QMetaObject>
#include <QPointer>

#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

namespace Platform {

PulseConnection::PulseConnection(QString clientName, QObject* parent)
    : QObject(parent)
    , clientName_(std::move(clientName))
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &PulseConnection::connectNow);
}

PulseConnection::~PulseConnection()
{
    if (mainloop_ != nullptr) {
        // Stopping joins the loop's thread, so no callback runs afterwards and the context can be
        // torn down without the lock. The lock must not be held here.
        pa_threaded_mainloop_stop(mainloop_);
        if (context_ != nullptr) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_free(mainloop_);
    }
}

void PulseConnection::start()
{
    if (mainloop_ != nullptr) {
        return;
    }
    mainloop_ = pa_threaded_mainloop_new();
    if (mainloop_ == nullptr || pa_threaded_mainloop_start(mainloop_) < 0) {
        return;
    }
    connectNow();
}

void PulseConnection::connectNow()
{
    pa_threaded_mainloop_lock(mainloop_);
    if (context_ != nullptr) {
        // Detached first, since disconnecting ends the context and would queue news of one being
        // thrown away.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, clientName_.toUtf8().constData());
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, applicationID);
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(mainloop_), clientName_.toUtf8().constData(),
                                            props);
    pa_proplist_free(props);
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, &PulseConnection::stateCallback, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_unref(context_);
            context_ = nullptr;
        }
    }
    const bool failed = context_ == nullptr;
    pa_threaded_mainloop_unlock(mainloop_);
    if (failed) {
        retry_.start(retryMs_);
        // The timer already has its delay; this sets the next one: 1000, 2000, 4000, 8000, 16000,
        // then 32000 cut to 30000.
        retryMs_ = std::min(retryMs_ * 2, lastRetryMs);
    }
}

void PulseConnection::stateCallback(pa_context* context, void* self)
{
    // On libpulse's thread: hand the news to the main thread.
    const int state = pa_context_get_state(context);
    if (state != PA_CONTEXT_READY && state != PA_CONTEXT_FAILED && state != PA_CONTEXT_TERMINATED) {
        return;
    }
    auto* connection = static_cast<PulseConnection*>(self);
    QMetaObject::invokeMethod(
        connection, [connection, state, context] { connection->stateChangedOnMainThread(state, context); },
        Qt::QueuedConnection);
}

void PulseConnection::stateChangedOnMainThread(int state, pa_context* context)
{
    if (context != context_) {
        return; // news of a context already replaced
    }
    if (state == PA_CONTEXT_READY) {
        ready_ = true;
        retryMs_ = firstRetryMs;
        if (onReady) {
            onReady();
        }
        return;
    }
    const bool wasReady = ready_;
    // Cleared before the hook runs, so withContext() refuses work from inside onLost.
    ready_ = false;
    if (wasReady && onLost) {
        onLost();
    }
    retry_.start(retryMs_);
    retryMs_ = std::min(retryMs_ * 2, lastRetryMs);
}

bool PulseConnection::withContext(const std::function<void(pa_context*)>& work)
{
    if (!ready_ || mainloop_ == nullptr) {
        return false;
    }
    pa_threaded_mainloop_lock(mainloop_);
    // ready_ is updated through the event queue and can lag behind libpulse, so the real state is
    // checked again under the lock. True means only that `work` ran.
    const bool ok = context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY;
    if (ok) {
        work(context_);
    }
    pa_threaded_mainloop_unlock(mainloop_);
    return ok;
}

} // namespace Platform
