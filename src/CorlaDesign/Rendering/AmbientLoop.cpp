#include "CorlaDesign/Rendering/AmbientLoop.h"

#include <algorithm>
#include <cmath>

namespace corla {

AmbientLoop::AmbientLoop(double periodSeconds, QObject* parent)
    : QObject(parent)
    , periodMs_(std::isfinite(periodSeconds) ? std::max<qint64>(frameMs, std::llround(periodSeconds * 1000)) : frameMs)
{
    timer_.setInterval(frameMs);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { emit frame(phase()); });
}

void AmbientLoop::start()
{
    clock_.start();
    timer_.start();
}

void AmbientLoop::stop()
{
    timer_.stop();
    clock_.invalidate();
}

double AmbientLoop::phase() const
{
    if (!clock_.isValid()) {
        return 0;
    }
    return static_cast<double>(clock_.elapsed() % periodMs_) / static_cast<double>(periodMs_);
}

} // namespace corla
