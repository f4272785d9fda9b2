/*
 * Folds two readings, the default sink's and the alarm stream's, into one audible flag. Each new
 * reading replaces the stored one of its kind, and publish then judges both together and signals
 * when the result flips.
 */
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
    connect(source_, &Platform::PulseSinkMonitor::alarmStreamChanged, this, &SoundOutputMonitor::updateAlarmStream);
    // The connections stand before the source starts, so a change it reports while starting isn't
    // lost; the two reads below then pick up its current state.
    source_->start();
    sink_ = source_->state();
    stream_ = source_->alarmStream();
    publish();
}

bool SoundOutputMonitor::hasRealOutput(const Platform::SinkState& sink)
{
    if (sink.name == QLatin1String("auto_null") || sink.description == QLatin1String("Dummy Output")) {
        return false;
    }
    if (sink.driver.startsWith(QLatin1String("module-null-sink")) && sink.portCount == 0
        && sink.deviceClass != QLatin1String("sound")) {
        return false;
    }
    return !sink.activePortUnplugged;
}

bool SoundOutputMonitor::audible(const std::optional<Platform::SinkState>& sink)
{
    if (!sink) {
        return true;
    }
    if (sink->muted || !hasRealOutput(*sink)) {
        return false;
    }
    // The negated comparison lets a volume that is not a number count as audible. A volume of 0.06
    // passes, 0.05 does not.
    return !(sink->volume < audibleThreshold);
}

bool SoundOutputMonitor::audible(const std::optional<Platform::AlarmStreamState>& stream)
{
    return !stream || (!stream->muted && !(stream->volume < audibleThreshold));
}

void SoundOutputMonitor::update(const std::optional<Platform::SinkState>& sink)
{
    sink_ = sink;
    publish();
}

void SoundOutputMonitor::updateAlarmStream(const std::optional<Platform::AlarmStreamState>& stream)
{
    stream_ = stream;
    publish();
}

void SoundOutputMonitor::publish()
{
    const bool now = audible(sink_) && audible(stream_);
    if (now == isAudible_) {
        return;
    }
    isAudible_ = now;
    emit isAudibleChanged(now);
}

} // namespace QuarnelBrenlowe
