#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

namespace AlertDeliveryTests {

/// Runs the event loop until the condition holds or the limit passes (bus messages between
/// processes take real, if short, time). True when it held.
inline bool waitUntil(const std::function<bool()>& condition, int limitMs = 5'000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

} // namespace AlertDeliveryTests
