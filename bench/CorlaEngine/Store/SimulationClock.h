/*
 * Runs coroutines that wait on simulated seconds instead of real ones. A sleep suspends its
 * coroutine in a shared list, advanceTo moves both times from one wake instant to the next and
 * resumes whoever is due, and a stop request takes a sleeper out early. Code under simulation
 * reaches this through the callbacks of engineClock, which capture the clock, so it must outlive
 * them.
 */
#pragma once

#include "CorlaEngine/Store/EngineClock.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <limits>
#include <list>
#include <memory>
#include <stop_token>

namespace StoreBench {

// Simulated time for the polling simulation: the wall clock and the uptime only move when
// the simulation advances them, and sleepers wake in order of their instants. Main thread
// only. (The tests have their own virtual clock; benchmarks do not link the test harness.)
class SimulationClock {
public:
    explicit SimulationClock(double wallStart) : wall_(wallStart) {}
    ~SimulationClock() { sleepers_.clear(); }

    double now() const { return wall_; }
    double uptime() const { return uptime_; }

    void advanceTo(double wall)
    {
        // The earliest instant is looked up again on each pass, since a resumed coroutine may
        // sleep again before wall. From 100 with sleepers at 130 and 160, advanceTo(150) steps 30,
        // wakes the first, then leaves the loop and adds the last 20.
        for (;;) {
            double next = std::numeric_limits<double>::infinity();
            for (const auto& s : sleepers_) {
                next = std::min(next, s->instant);
            }
            if (next > wall) {
                break;
            }
            const double step = std::max(0.0, next - wall_);
            wall_ += step;
            uptime_ += step;
            wakeDue();
        }
        uptime_ += wall - wall_;
        wall_ = wall;
    }

    QCoro::Task<bool> sleep(double seconds, std::stop_token stop)
    {
        const double wait = std::isnan(seconds) ? 0.0 : std::max(0.0, seconds);
        auto sleeper = std::make_shared<Sleeper>(Sleeper{wall_ + wait, {}, stop.stop_requested()});
        // A token already stopped runs this callback at once, before the sleeper is listed;
        // await_ready then skips the suspension and the result is false. A sleeper that wakeDue
        // has already taken is only marked here and resumed there, so no handle is resumed twice.
        std::stop_callback onStop(stop, [this, sleeper] {
            sleeper->stopped = true;
            auto it = std::find(sleepers_.begin(), sleepers_.end(), sleeper);
            if (it != sleepers_.end()) {
                sleepers_.erase(it);
                sleeper->handle.resume();
            }
        });
        Awaiter awaiter{this, sleeper};
        co_await awaiter;
        co_return !sleeper->stopped;
    }

    CorlaEngine::EngineClock engineClock()
    {
        CorlaEngine::EngineClock clock;
        clock.now = [this] { return now(); };
        clock.sleep = [this](double seconds, std::stop_token stop) { return sleep(seconds, std::move(stop)); };
        clock.uptime = [this] { return uptime(); };
        return clock;
    }

private:
    struct Sleeper {
        double instant;
        std::coroutine_handle<> handle;
        bool stopped = false;
    };
    struct Awaiter {
        SimulationClock* clock;
        std::shared_ptr<Sleeper> sleeper;
        bool await_ready() const noexcept { return sleeper->stopped || sleeper->instant <= clock->wall_; }
        void await_suspend(std::coroutine_handle<> h)
        {
            sleeper->handle = h;
            clock->sleepers_.push_back(sleeper);
        }
        void await_resume() const noexcept {}
    };

    void wakeDue()
    {
        // Due sleepers leave the shared list before the first one resumes, because a resumed
        // coroutine may add or erase entries in it.
        std::list<std::shared_ptr<Sleeper>> due;
        for (auto it = sleepers_.begin(); it != sleepers_.end();) {
            if ((*it)->instant <= wall_) {
                due.push_back(*it);
                it = sleepers_.erase(it);
            } else {
                ++it;
            }
        }
        due.sort([](const auto& a, const auto& b) { return a->instant < b->instant; });
        for (auto& s : due) {
            s->handle.resume();
        }
    }

    double wall_;
    double uptime_ = 1000;
    std::list<std::shared_ptr<Sleeper>> sleepers_;
};

} // namespace StoreBench
