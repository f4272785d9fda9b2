#pragma once

#include <QObject>

namespace Platform {

/// What the system says about sleeping and shutting down.
///
/// `aboutToSleep` is delivered synchronously: the system waits (within its own limit) until
/// every handler has returned, so a handler that writes to disk finishes before the
/// computer sleeps. `resumed` follows every wake. `aboutToShutDown` is the system's request
/// to quit; the system waits likewise until the process has ended or its limit has passed.
class PowerEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void aboutToSleep();
    void resumed();
    void aboutToShutDown();
};

/// Tests and previews emit the signals by hand.
class InMemoryPowerEvents final : public PowerEvents {
    Q_OBJECT
public:
    using PowerEvents::PowerEvents;
    void sleep() { emit aboutToSleep(); }
    void wake() { emit resumed(); }
    void shutDown() { emit aboutToShutDown(); }
};

} // namespace Platform
