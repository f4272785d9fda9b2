#pragma once

#include "Platform/ServiceStart.h"

#include <QObject>

namespace Platform {

/// Tells when the network path becomes usable: once right after `start()` when it already
/// is, then after every change that leaves it usable (it came back, or the interface
/// changed). Changes that leave it unusable say nothing.
class NetworkReachability : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;

signals:
    void pathUsable();
};

/// Tests emit by hand.
class InMemoryNetworkReachability final : public NetworkReachability {
    Q_OBJECT
public:
    using NetworkReachability::NetworkReachability;
    void start() override { started = true; }
    void report() { emit pathUsable(); }
    bool started = false;
};

/// The desktop's own view through Qt's network information (NetworkManager on Debian). Without
/// a backend it never reports, and the reader keeps its own schedule.
class QtNetworkReachability final : public NetworkReachability {
    Q_OBJECT
public:
    using NetworkReachability::NetworkReachability;
    void start() override;

private:
    ServiceStart start_{"QtNetworkReachability"};
    bool started_ = false;
};

} // namespace Platform
