#include "CorlaDesign/Rendering/AmbientLoop.h"

#include <algorithm>
#include <cmath>

namespace corla {

AmbientLoop::AmbientLoop(double periodSeconds, QObject* parent) : AmbientLoop(periodSeconds, {}, parent) {}

AmbientLoop::AmbientLoop(double periodSeconds, std::function<double(double phase)> level, QObject* parent)
    : QObject(parent)
    , periodMs_(std::isfinite(periodSeconds) ? std::max<qint64>(frameMs, std::llround(periodSeconds * 1000)) : frameMs)
    , level_(std::move(level))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &AmbientLoop::tick);
}

void AmbientLoop::start()
{
    clock_.start();
    shownLevel_ = level_ ? level_(0) : 0;
    timer_.start(nextFrameIn(0, shownLevel_));
}

void AmbientLoop::stop()
{
    timer_.stop();
    clock_.invalidate();
}

void AmbientLoop::tick()
{
    const qint64 elapsed = clock_.elapsed();
    const double now = phaseAt(elapsed);
    if (level_) {
        shownLevel_ = level_(now);
    }
    // The next frame is planned before this one is handed out, which may stop the loop.
    timer_.start(nextFrameIn(elapsed, shownLevel_));
    emit frame(now);
}

double AmbientLoop::phaseAt(qint64 elapsedMs) const
{
    return static_cast<double>(elapsedMs % periodMs_) / static_cast<double>(periodMs_);
}

double AmbientLoop::phase() const
{
    return clock_.isValid() ? phaseAt(clock_.elapsed()) : 0;
}

int AmbientLoop::nextFrameIn(qint64 elapsedMs, double shownLevel) const
{
    if (!level_) {
        return frameMs;
    }
    // The first moment, in steps of 2 ms, at which the drawing has moved on by a step.
    constexpr int stepMs = 2;
    for (int wait = frameMs; wait < longestFrameMs; wait += stepMs) {
        if (std::abs(level_(phaseAt(elapsedMs + wait)) - shownLevel) >= levelStep) {
            return wait;
        }
    }
    return longestFrameMs;
}

} // namespace corla
