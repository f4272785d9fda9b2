#include "TestSupport/VirtualClock.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace TestSupport {

struct VirtualClock::Awaiter {
    VirtualClock* clock;
    Sleeper* sleeper;
    std::shared_ptr<Sleeper> owner;
    bool await_ready() const noexcept { return sleeper->instant <= clock->continuous_ || sleeper->stopped; }
    void await_suspend(std::coroutine_handle<> h)
    {
        sleeper->handle = h;
        clock->sleepers_.push_back(owner);
    }
    void await_resume() const noexcept {}
};

VirtualClock::VirtualClock(double wallStart, double uptimeStart)
    : wall_(wallStart), uptime_(uptimeStart), continuous_(uptimeStart)
{
}

VirtualClock::~VirtualClock()
{
    // Sleepers still waiting are abandoned with the clock; their frames are owned by their
    // tasks, which the test destroys.
    sleepers_.clear();
}

void VirtualClock::advance(double seconds)
{
    const double target = continuous_ + seconds;
    // Step through each sleeper's instant so that code woken early sees the clock at its
    // own deadline, as it would in real time.
    for (;;) {
        double next = nextWake();
        if (next > target) {
            break;
        }
        const double step = std::max(0.0, next - continuous_);
        wall_ += step;
        uptime_ += step;
        continuous_ += step;
        wakeDue();
    }
    const double rest = target - continuous_;
    wall_ += rest;
    uptime_ += rest;
    continuous_ = target;
}

void VirtualClock::suspend(double seconds)
{
    wall_ += seconds;
    continuous_ += seconds;
    wakeDue();
}

double VirtualClock::nextWake() const
{
    double next = std::numeric_limits<double>::infinity();
    for (const auto& s : sleepers_) {
        next = std::min(next, s->instant);
    }
    return next;
}

void VirtualClock::wakeDue()
{
    std::vector<std::shared_ptr<Sleeper>> due;
    for (auto it = sleepers_.begin(); it != sleepers_.end();) {
        if ((*it)->instant <= continuous_) {
            due.push_back(*it);
            it = sleepers_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a->instant < b->instant; });
    for (auto& s : due) {
        s->handle.resume();
    }
}

QCoro::Task<bool> VirtualClock::sleepUntil(double instant, std::stop_token stop)
{
    auto sleeper = std::make_shared<Sleeper>(Sleeper{instant, {}, stop.stop_requested()});
    std::stop_callback onStop(stop, [this, sleeper] {
        sleeper->stopped = true;
        auto it = std::find(sleepers_.begin(), sleepers_.end(), sleeper);
        if (it != sleepers_.end()) {
            sleepers_.erase(it);
            sleeper->handle.resume();
        }
    });
    // g++ 12 destroys non-trivial temporaries of a co_await expression twice: keep the
    // awaiter in a named local.
    Awaiter awaiter{this, sleeper.get(), sleeper};
    co_await awaiter;
    co_return !sleeper->stopped;
}

} // namespace TestSupport
