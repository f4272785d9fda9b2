#include "Platform/WallClockTimer.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>

namespace Platform {

namespace {
Q_LOGGING_CATEGORY(lcWallClockTimer, "app.quarnel.brenlowe.wallclocktimer")

constexpr double latestMoment = 253'402'300'799.0; // 9999-12-31T23:59:59Z
} // namespace

WallClockTimer::WallClockTimer(QObject* parent) : QObject(parent)
{
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) {
        qCWarning(lcWallClockTimer) << "timerfd_create failed, errno" << errno;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    notifier_->setEnabled(false);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &WallClockTimer::onReadable);
}

WallClockTimer::~WallClockTimer()
{
    notifier_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void WallClockTimer::startAt(double epochSeconds)
{
    stop();
    if (fd_ < 0 || std::isnan(epochSeconds) || epochSeconds > latestMoment) {
        return;
    }
    // A moment before 1970 is simply past: the smallest valid absolute time fires at once.
    const double moment = epochSeconds < 0 ? 0 : epochSeconds;
    double whole = 0;
    const double fraction = std::modf(moment, &whole);
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(whole);
    spec.it_value.tv_nsec = static_cast<long>(fraction * 1e9);
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) {
        spec.it_value.tv_nsec = 1; // zero would disarm the timer
    }
    if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0) {
        qCWarning(lcWallClockTimer) << "timerfd_settime failed, errno" << errno;
        return;
    }
    active_ = true;
    notifier_->setEnabled(true);
}

void WallClockTimer::stop()
{
    if (fd_ < 0) {
        return;
    }
    itimerspec off{};
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &off, nullptr);
    std::uint64_t expirations = 0;
    while (::read(fd_, &expirations, sizeof expirations) > 0) {
    }
    notifier_->setEnabled(false);
    active_ = false;
}

void WallClockTimer::onReadable()
{
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
    if (n < 0 && errno == EAGAIN) {
        return; // nothing to read after all
    }
    // Either the moment came, or the wall clock was set (ECANCELED): fire in both cases, so
    // the owner plans again against the new time.
    notifier_->setEnabled(false);
    active_ = false;
    emit timeout();
}

} // namespace Platform
