#include "Platform/WallClockTimer.h"
#include "Platform/WallClockTimerTesting.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace Platform {

namespace {
Q_LOGGING_CATEGORY(lcWallClockTimer, "app.quarnel.brenlowe.wallclocktimer")

constexpr double latestMoment = 253'402'300'799.0; // 9999-12-31T23:59:59Z

double wallNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::atomic<KernelTimerSetter> kernelTimerSetter{nullptr};

int setKernelTimer(int fd, int flags, const itimerspec* value)
{
    const KernelTimerSetter setter = kernelTimerSetter.load();
    return setter != nullptr ? setter(fd, flags, value, nullptr) : ::timerfd_settime(fd, flags, value, nullptr);
}
} // namespace

/// The one kernel timer (a CLOCK_REALTIME timerfd) behind every WallClockTimer of a thread.
/// It is set for the latest moment that still lets the earliest timer fire within its
/// coalescing window, and fires every timer due by then.
class WallClockAlarms final : public std::enable_shared_from_this<WallClockAlarms> {
public:
    static std::shared_ptr<WallClockAlarms> forThisThread()
    {
        static thread_local std::weak_ptr<WallClockAlarms> shared;
        std::shared_ptr<WallClockAlarms> alarms = shared.lock();
        if (!alarms) {
            alarms = std::make_shared<WallClockAlarms>();
            shared = alarms;
        }
        return alarms;
    }

    WallClockAlarms()
    {
        fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ < 0) {
            qCWarning(lcWallClockTimer) << "timerfd_create failed, errno" << errno;
            return;
        }
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        notifier_->setEnabled(false);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { onReadable(); });
    }

    ~WallClockAlarms()
    {
        notifier_.reset();
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    WallClockAlarms(const WallClockAlarms&) = delete;
    WallClockAlarms& operator=(const WallClockAlarms&) = delete;

    bool isUsable() const { return fd_ >= 0; }

    void arm(WallClockTimer* timer)
    {
        if (std::find(armed_.begin(), armed_.end(), timer) == armed_.end()) {
            armed_.push_back(timer);
        }
        rearm();
    }

    void disarm(WallClockTimer* timer)
    {
        const auto it = std::find(armed_.begin(), armed_.end(), timer);
        if (it != armed_.end()) {
            armed_.erase(it);
            rearm();
        }
    }

private:
    void rearm()
    {
        if (fd_ < 0) {
            return;
        }
        if (armed_.empty()) {
            itimerspec off{};
            ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &off, nullptr);
            std::uint64_t expirations = 0;
            while (::read(fd_, &expirations, sizeof expirations) > 0) {
            }
            notifier_->setEnabled(false);
            return;
        }
        // The earliest timer may wait until its window closes; the kernel timer goes off at
        // the last moment due by then, so every timer due by then fires in one wake-up.
        double windowEnd = armed_.front()->moment_ + WallClockTimer::coalescing;
        for (const WallClockTimer* t : armed_) {
            windowEnd = std::min(windowEnd, t->moment_ + WallClockTimer::coalescing);
        }
        double fireAt = 0;
        for (const WallClockTimer* t : armed_) {
            if (t->moment_ <= windowEnd) {
                fireAt = std::max(fireAt, t->moment_);
            }
        }
        double whole = 0;
        // Rounded up to the nanosecond: never before the moment.
        const double nanoseconds = std::ceil(std::modf(fireAt, &whole) * 1e9);
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(whole) + (nanoseconds >= 1e9 ? 1 : 0);
        spec.it_value.tv_nsec = nanoseconds >= 1e9 ? 0 : static_cast<long>(nanoseconds);
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) {
            spec.it_value.tv_nsec = 1; // zero would disarm the timer
        }
        const bool refused = setKernelTimer(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec) != 0;
        if (refused && errno != ECANCELED) {
            qCWarning(lcWallClockTimer) << "timerfd_settime failed, errno" << errno;
            return;
        }
        notifier_->setEnabled(true);
        if (refused) {
            // ECANCELED: the wall clock was set since the kernel timer was last read. The
            // timer is armed all the same, but the next read will not tell of the step, so
            // the timers fire now as after any step and their owners plan again.
            fireAfterClockStep();
        }
    }

    void fireAfterClockStep()
    {
        if (clockStepPending_) {
            return;
        }
        clockStepPending_ = true;
        // Not from within the start or stop that set the kernel timer: from the event loop.
        QMetaObject::invokeMethod(
            notifier_.get(),
            [this] {
                clockStepPending_ = false;
                fire(true);
            },
            Qt::QueuedConnection);
    }

    void onReadable()
    {
        std::uint64_t expirations = 0;
        const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
        if (n < 0 && errno == EAGAIN) {
            return; // nothing to read after all
        }
        // Either the moment came, or the wall clock was set (ECANCELED).
        fire(n < 0 && errno == ECANCELED);
    }

    /// Fires the timers that are due, or after a step of the wall clock every timer, so
    /// that its owner plans again against the new time.
    void fire(bool clockSet)
    {
        // A slot may delete the last timer of the thread: these alarms go only after the
        // signal that called here has returned.
        std::shared_ptr<WallClockAlarms> self = shared_from_this();
        const auto release = qScopeGuard([&self] {
            if (self.use_count() == 1) {
                QTimer::singleShot(0, [last = std::move(self)] {});
            }
        });
        const double now = wallNow();
        std::vector<std::pair<QPointer<WallClockTimer>, quint64>> due;
        std::erase_if(armed_, [&](WallClockTimer* t) {
            if (!clockSet && t->moment_ > now) {
                return false;
            }
            t->active_ = false;
            due.emplace_back(t, t->generation_);
            return true;
        });
        rearm();
        // An owner's slot may start, stop or delete another due timer: that one stays quiet.
        for (const auto& [timer, generation] : due) {
            if (timer && timer->generation_ == generation) {
                emit timer->timeout();
            }
        }
    }

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<WallClockTimer*> armed_;
    bool clockStepPending_ = false;
};

WallClockTimer::WallClockTimer(QObject* parent) : QObject(parent), alarms_(WallClockAlarms::forThisThread()) {}

WallClockTimer::~WallClockTimer()
{
    alarms_->disarm(this);
}

void WallClockTimer::startAt(double epochSeconds)
{
    stop();
    if (!alarms_->isUsable() || std::isnan(epochSeconds) || epochSeconds > latestMoment) {
        return;
    }
    // A moment before 1970 is simply past: the smallest valid absolute time fires at once.
    moment_ = epochSeconds < 0 ? 0 : epochSeconds;
    active_ = true;
    alarms_->arm(this);
}

void setKernelTimerSetterForTesting(KernelTimerSetter setter)
{
    kernelTimerSetter.store(setter);
}

void WallClockTimer::stop()
{
    ++generation_;
    active_ = false;
    alarms_->disarm(this);
}

} // namespace Platform
