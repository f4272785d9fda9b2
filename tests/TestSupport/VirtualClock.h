#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <list>
#include <memory>
#include <stop_token>

namespace TestSupport {

/// A clock that only moves when a test says so. It keeps the three clocks of the
/// application — wall (seconds since 1970), uptime (stops in suspend) and continuous (runs
/// through suspend) — and lets coroutines sleep until an instant of the continuous clock.
/// Sleepers wake, in order of their deadlines, as `advance` passes them. Main thread only.
class VirtualClock {
public:
    explicit VirtualClock(double wallStart = 1'800'000'000.0, double uptimeStart = 1'000.0);
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    double now() const { return wall_; }
    double uptime() const { return uptime_; }
    double continuous() const { return continuous_; }

    /// Moves every clock forward by `seconds`, waking sleepers whose instant has come.
    void advance(double seconds);
    /// A suspend of `seconds`: wall and continuous move, uptime does not.
    void suspend(double seconds);
    /// Sets the wall clock alone (a user changing the time), waking nobody.
    void setWall(double wall) { wall_ = wall; }

    /// Sleeps until the continuous clock reaches `instant`. Returns false when `stop` was
    /// requested first (the sleeper then wakes at once).
    QCoro::Task<bool> sleepUntil(double instant, std::stop_token stop = {});

    std::size_t sleeperCount() const { return sleepers_.size(); }
    /// The earliest instant someone sleeps until, or +infinity.
    double nextWake() const;

private:
    struct Sleeper {
        double instant;
        std::coroutine_handle<> handle;
        bool stopped = false;
    };
    struct Awaiter;
    void wakeDue();

    double wall_;
    double uptime_;
    double continuous_;
    std::list<std::shared_ptr<Sleeper>> sleepers_;
};

} // namespace TestSupport
