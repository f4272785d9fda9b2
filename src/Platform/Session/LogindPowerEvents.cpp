/*
 * Follows logind's sleep and shut-down signals and holds a delay lock so that handlers can finish
 * first. The constructor subscribes and then asks for the lock; the answer arrives later through
 * the event loop. The two slots turn each announcement into the matching signal and drop, keep or
 * retake the lock. `requesting_`, `sleeping_` and `delay_` together keep one request or one lock
 * at a time, also when a reply crosses a sleep announcement.
 */
#include "Platform/Session/LogindPowerEvents.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

namespace Platform {

namespace {
Q_LOGGING_CATEGORY(lcPower, "app.quarnel.brenlowe.Power")

const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

LogindPowerEvents::LogindPowerEvents(QDBusConnection systemBus, QObject* parent, QString service)
    : PowerEvents(parent)
    , bus_(std::move(systemBus))
    , service_(std::move(service))
{
    // Without a bus the object stays usable but silent: it emits nothing and `holdsDelay()` stays
    // false.
    if (!bus_.isConnected()) {
        qCInfo(lcPower) << "No system bus: sleep and shut-down are not followed";
        return;
    }
    // Naming the service makes the bus deliver only signals sent by that name's owner.
    const bool sleepConnected = bus_.connect(service_, managerPath, managerInterface,
                                             QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
    const bool shutdownConnected = bus_.connect(service_, managerPath, managerInterface,
                                                QStringLiteral("PrepareForShutdown"), this,
                                                SLOT(onPrepareForShutdown(bool)));
    if (!sleepConnected || !shutdownConnected) {
        qCWarning(lcPower) << "Couldn’t follow logind’s sleep and shut-down signals";
    }
    takeDelay();
}

LogindPowerEvents::~LogindPowerEvents()
{
    if (bus_.isConnected()) {
        bus_.disconnect(service_, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                        SLOT(onPrepareForSleep(bool)));
        bus_.disconnect(service_, managerPath, managerInterface, QStringLiteral("PrepareForShutdown"), this,
                        SLOT(onPrepareForShutdown(bool)));
    }
}

void LogindPowerEvents::takeDelay()
{
    // With a request in flight or a lock already held, another call would take a second
    // descriptor, so callers may call this freely.
    if (requesting_ || delay_.isValid() || !bus_.isConnected()) {
        return;
    }
    requesting_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(service_, managerPath, managerInterface,
                                                       QStringLiteral("Inhibit"));
    // Inhibit takes what, who, why and mode, in this order; "delay" only postpones the sleep or
    // shut-down, where "block" would forbid it.
    call << QStringLiteral("sleep:shutdown") << QStringLiteral("Quarnel Brenlowe")
         << QStringLiteral("Saving the glucose history") << QStringLiteral("delay");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // Passing `this` as context drops the connection with the object, so a late reply never
    // reaches a destroyed one.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        requesting_ = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        // A refusal leaves `delay_` invalid; the next wake or called-off shut-down asks again.
        if (reply.isError()) {
            qCInfo(lcPower) << "No delay inhibitor:" << reply.error().name();
        } else if (sleeping_) {
            // The computer began to sleep while we asked: let it go at once.
        } else {
            delay_ = reply.value();
        }
        emit delayRequestFinished();
    });
}

void LogindPowerEvents::releaseDelay()
{
    // The lock ends when every copy of the descriptor is closed; we hold the only one.
    delay_ = QDBusUnixFileDescriptor();
}

void LogindPowerEvents::onPrepareForSleep(bool start)
{
    if (start) {
        // Set before the handlers run, so that a reply arriving from here until the wake isn't
        // stored as a lock.
        sleeping_ = true;
        qCInfo(lcPower) << "The computer is about to sleep";
        // Directly connected handlers finish inside this emit; releasing the lock earlier would
        // let the computer sleep while they still write.
        emit aboutToSleep();
        releaseDelay();
    } else {
        sleeping_ = false;
        qCInfo(lcPower) << "The computer woke";
        // If a request from before the sleep is still unanswered, this returns at once, and that
        // reply is kept because `sleeping_` is false again.
        takeDelay();
        emit resumed();
    }
}

void LogindPowerEvents::onPrepareForShutdown(bool start)
{
    if (start) {
        qCInfo(lcPower) << "The computer is about to shut down";
        emit aboutToShutDown();
    } else {
        // A shut-down that was called off: the lock is still ours if we held it.
        takeDelay();
    }
}

} // namespace Platform
