#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace TestSupport {

/// Spins the event loop until `done` holds or `limitMs` passes (real IPC, no sleeping).
inline bool waitUntil(const std::function<bool()>& done, int limitMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace TestSupport
