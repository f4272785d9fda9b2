/*
 * Keeps the current permission status and replaces it with whatever the injected read functions
 * return. Refreshing and asking share one coroutine, store, which awaits the answer and passes it
 * to setStatus, where repeated values are dropped before the signal.
 */
#include "FeatureSettings/Notifications/NotificationPermission.h"

namespace FeatureSettings {

NotificationPermission::NotificationPermission(Status status, Read query, Read request,
                                               std::function<void()> openSettings, QObject* parent)
    : QObject(parent)
    , status_(status)
    , query_(std::move(query))
    , request_(std::move(request))
    , openSettings_(std::move(openSettings))
{
}

std::unique_ptr<NotificationPermission> NotificationPermission::preview(Status status)
{
    auto fixed = [status]() -> QCoro::Task<Status> { co_return status; };
    return std::make_unique<NotificationPermission>(status, fixed, fixed, std::function<void()>{});
}

void NotificationPermission::setStatus(Status status)
{
    if (status == status_) {
        return;
    }
    status_ = status;
    emit statusChanged();
}

// Static, with both parameters by value: the coroutine frame owns the function it runs, and the
// guarded pointer turns null if the object is destroyed during the wait. The answer is then
// discarded.
QCoro::Task<void> NotificationPermission::store(QPointer<NotificationPermission> self, Read read)
{
    if (!read) {
        co_return;
    }
    // Calls may overlap: each stores what it learned when it completes.
    auto reading = read();
    const Status status = co_await reading;
    if (self) {
        self->setStatus(status);
    }
}

QCoro::Task<void> NotificationPermission::refresh()
{
    return store(QPointer<NotificationPermission>(this), query_);
}

QCoro::Task<void> NotificationPermission::requestAuthorization()
{
    return store(QPointer<NotificationPermission>(this), request_);
}

void NotificationPermission::openSystemSettings()
{
    if (openSettings_) {
        openSettings_();
    }
}

} // namespace FeatureSettings
