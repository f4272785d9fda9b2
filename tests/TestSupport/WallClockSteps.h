#pragma once

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace TestSupport {

/// Tells whether the machine's wall clock was set since it was made. Wall-clock timers rightly
/// fire at once after such a step, so a test that measures when they fire, or counts what they
/// redraw, learns nothing from a run the step fell into (time synchronisation on a test machine,
/// a virtual machine's clock set after a pause).
class WallClockSteps {
public:
    WallClockSteps()
        : fd_(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        // Armed for a moment that never comes: only a step of the clock ends the wait.
        itimerspec never{};
        never.it_value.tv_sec = 4'000'000'000;
        if (fd_ >= 0) {
            ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never, nullptr);
        }
    }
    ~WallClockSteps()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    WallClockSteps(const WallClockSteps&) = delete;
    WallClockSteps& operator=(const WallClockSteps&) = delete;

    bool seen() const
    {
        std::uint64_t expirations = 0;
        return fd_ >= 0 && ::read(fd_, &expirations, sizeof expirations) < 0 && errno == ECANCELED;
    }

private:
    int fd_;
};

} // namespace TestSupport
