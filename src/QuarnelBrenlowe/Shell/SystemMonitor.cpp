/*
 * Forwards power and network signals to the target's two callbacks once start() has connected
 * them; an empty callback is skipped, and so is a source that is null or already destroyed.
 */
#include "QuarnelBrenlowe/Shell/SystemMonitor.h"

namespace QuarnelBrenlowe {

SystemMonitor::SystemMonitor(Target target, Platform::PowerEvents* power, Platform::NetworkReachability* network,
                             QObject* parent)
    : QObject(parent)
    , target_(std::move(target))
    , power_(power)
    , network_(network)
{
}

void SystemMonitor::start()
{
    // A second pass would connect everything again and run each callback twice per signal.
    if (started_) {
        return;
    }
    started_ = true;
    if (power_) {
        // Direct connections: the sleep handler must finish before the inhibitor goes.
        connect(power_, &Platform::PowerEvents::aboutToSleep, this, [this] {
            if (target_.persistNow) {
                target_.persistNow();
            }
        }, Qt::DirectConnection);
        connect(power_, &Platform::PowerEvents::resumed, this, [this] {
            if (target_.wake) {
                target_.wake();
            }
        });
    }
    if (network_) {
        connect(network_, &Platform::NetworkReachability::pathUsable, this, [this] {
            if (target_.wake) {
                target_.wake();
            }
        });
        // Started after connecting, so a report made during the start is heard.
        network_->start();
    }
}

} // namespace QuarnelBrenlowe
