#pragma once

#include "Platform/Session/NetworkReachability.h"
#include "Platform/Session/PowerEvents.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace QuarnelBrenlowe {

// Ties what the system reports to the glucose data: before sleep everything is written to
// disk (the system waits, within its limit, until this returns); after wake, and whenever the
// network path becomes usable (the first report after start included), polling re-plans.
class SystemMonitor final : public QObject {
    Q_OBJECT
public:
    struct Target {
        // Writes the history at once and waits (bounded) until it is on disk.
        std::function<void()> persistNow;
        // Re-plans the next poll, polling at once when one is due.
        std::function<void()> wake;
    };

    SystemMonitor(Target target, Platform::PowerEvents* power, Platform::NetworkReachability* network,
                  QObject* parent = nullptr);

    // Starts following; once.
    void start();
    bool isStarted() const { return started_; }

private:
    Target target_;
    QPointer<Platform::PowerEvents> power_;
    QPointer<Platform::NetworkReachability> network_;
    bool started_ = false;
};

} // namespace QuarnelBrenlowe
