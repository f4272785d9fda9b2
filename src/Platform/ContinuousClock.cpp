#include "Platform/ContinuousClock.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <coroutine>
#include <ctime>
#include <memory>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>

namespace Platform {

namespace {

double readClock(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// Owns a file descriptor and closes it once.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int f) : fd(f) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

/// What the awaiter and the notifier share: the suspended coroutine, resumed once.
struct Wake {
    std::coroutine_handle<> handle;
    bool fired = false;
    /// The notifier's signal is resuming it.
    bool inNotifier = false;

    void resume()
    {
        if (fired) {
            return;
        }
        fired = true;
        if (handle) {
            handle.resume();
        }
    }
};

struct WakeAwaiter {
    Wake* wake;
    bool await_ready() const noexcept { return wake->fired; }
    void await_suspend(std::coroutine_handle<> h) noexcept { wake->handle = h; }
    void await_resume() const noexcept {}
};

/// Arms `fd` to expire at once: the stop callback's way of waking the sleeper. It is a
/// plain system call, safe from any thread; the wake-up itself is delivered by the
/// notifier on the sleeper's own thread.
void expireNow(int fd)
{
    itimerspec spec{};
    spec.it_value.tv_nsec = 1;
    timerfd_settime(fd, 0, &spec, nullptr);
}

// Beyond this the deadline is treated as "never" (about 31,700 years).
constexpr double farFuture = 1e12;

/// Sleeps with a Qt timer where no timerfd can be had; suspended time is then not counted,
/// but the sleeper still wakes and the stop token is still honoured.
QCoro::Task<bool> sleepWithTimer(double instant, std::stop_token stop)
{
    auto wake = std::make_shared<Wake>();
    QTimer timer;
    timer.setSingleShot(true);
    auto fire = [wake] {
        if (!wake->fired) {
            wake->fired = true;
            if (wake->handle) {
                wake->handle.resume();
            }
        }
    };
    QObject::connect(&timer, &QTimer::timeout, fire);
    QObject context;
    std::stop_callback onStop(stop, [&context, &timer] {
        QMetaObject::invokeMethod(&context, [&timer] { timer.start(0); }, Qt::QueuedConnection);
    });
    const double remaining = instant - continuousNow();
    if (remaining < farFuture) {
        timer.start(static_cast<int>(std::clamp(remaining * 1000.0, 0.0, 2'000'000'000.0)));
    }
    WakeAwaiter awaiter{wake.get()};
    co_await awaiter;
    co_return !stop.stop_requested();
}

} // namespace

double continuousNow()
{
    return readClock(CLOCK_BOOTTIME);
}

double uptimeNow()
{
    return readClock(CLOCK_MONOTONIC);
}

QCoro::Task<bool> sleepUntilContinuous(double instant, std::stop_token stop)
{
    if (stop.stop_requested()) {
        co_return false;
    }
    if (std::isnan(instant) || instant <= continuousNow()) {
        co_return true;
    }
    FileDescriptor timer(timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC));
    if (timer.fd < 0) {
        co_return co_await sleepWithTimer(instant, stop);
    }
    if (instant < farFuture) {
        itimerspec spec{};
        double whole = 0;
        const double fraction = std::modf(instant, &whole);
        spec.it_value.tv_sec = static_cast<time_t>(whole);
        spec.it_value.tv_nsec = static_cast<long>(std::clamp(fraction * 1e9, 1.0, 999'999'999.0));
        timerfd_settime(timer.fd, TFD_TIMER_ABSTIME, &spec, nullptr);
    }

    auto wake = std::make_shared<Wake>();
    // Resumed from inside the notifier's signal, the coroutine ends there: the notifier is
    // then deleted later. Stopped on its own thread, it ends with no event loop to come
    // (the owner's destructor at quit): the notifier goes at once.
    const auto release = [wake](QSocketNotifier* n) {
        if (wake->inNotifier) {
            n->deleteLater();
        } else {
            delete n;
        }
    };
    std::unique_ptr<QSocketNotifier, decltype(release)> notifier(
        new QSocketNotifier(timer.fd, QSocketNotifier::Read), release);
    const int fd = timer.fd;
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [wake, fd, n = notifier.get()] {
        std::uint64_t expirations = 0;
        while (::read(fd, &expirations, sizeof expirations) < 0 && errno == EINTR) {
        }
        if (wake->fired) {
            return;
        }
        n->setEnabled(false);
        wake->inNotifier = true;
        wake->resume();
    });
    // A stop on the sleeper's own thread resumes it at once, inside `request_stop`: an owner
    // that stops its sleeper on destruction (at quit, when the event loop has ended) leaves
    // no suspended frame behind. From another thread the timer expires at once and the
    // notifier resumes the sleeper on its own thread. Destroyed before the descriptor closes
    // (reverse order of declaration); a callback running on another thread finishes before
    // its destructor returns, and one running on this thread may end the coroutine, and so
    // destroy itself, as it resumes it.
    const std::thread::id sleeperThread = std::this_thread::get_id();
    std::stop_callback onStop(stop, [fd, wake, sleeperThread] {
        if (std::this_thread::get_id() == sleeperThread) {
            // Held here: the coroutine may end, and with it this callback, while it resumes.
            const std::shared_ptr<Wake> held = wake;
            held->resume();
        } else {
            expireNow(fd);
        }
    });

    WakeAwaiter awaiter{wake.get()};
    co_await awaiter;
    co_return !stop.stop_requested();
}

} // namespace Platform
