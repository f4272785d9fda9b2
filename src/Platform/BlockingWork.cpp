#include "Platform/BlockingWork.h"

#include <QThreadPool>

#include <limits>

namespace Platform {

QThreadPool& blockingWorkPool()
{
    // Never destroyed: destroying a pool waits for its jobs, and a hung one never ends.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("blocking work"));
        made->setMaxThreadCount(std::numeric_limits<int>::max());
        // Idle threads end soon: the loads come at launch and when the followed person changes.
        made->setExpiryTimeout(5'000);
        return made;
    }();
    return *pool;
}

} // namespace Platform
