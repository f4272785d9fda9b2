#include "QuarnelBrenlowe/AlertDelivery/SoundOutput/SoundOutputMonitor.h"

namespace QuarnelBrenlowe {

SoundOutputMonitor::SoundOutputMonitor(Platform::PulseSinkMonitor* source, QObject* parent)
    : QObject(parent)
    , source_(source)
{
}

void SoundOutputMonitor::start()
{
    if (started_ || source_ == nullptr) {
        return;
    }
    started_ = true;
    connect(source_, &Platform::PulseSinkMonitor::stateChanged, this, &SoundOutputMonitor::update);
    source_->start();
    update(source_->state());
}

bool SoundOutputMonitor::audible(const std::optional<Platform::SinkState>& sink)
{
    if (!sink) {
        return true;
    }
    if (sink->muted) {
        return false;
    }
    return !(sink->volume < audibleThreshold);
}

void SoundOutputMonitor::update(const std::optional<Platform::SinkState>& sink)
{
    const bool now = audible(sink);
    if (now == isAudible_) {
        return;
    }
    isAudible_ = now;
    emit isAudibleChanged(now);
}

} // namespace QuarnelBrenlowe
