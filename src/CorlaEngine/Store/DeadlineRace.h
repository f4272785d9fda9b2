#pragma once

#include "CorlaEngine/Store/EngineClock.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace CorlaEngine {

// A value produced once and awaited by any number of callers, each of whom may stop waiting
// alone. Waiters are resumed in the order they came, on the thread that produces the value.
// Everything here runs on the main thread, like the store that uses it, so no lock is needed:
// coroutines interleave only where they suspend.
template <typename T>
class Completion : public std::enable_shared_from_this<Completion<T>> {
public:
    bool isDone() const { return result_.has_value(); }
    const std::optional<T>& result() const { return result_; }

    // Stores the value unless one is stored already, then resumes every waiter.
    void set(T value)
    {
        if (result_) {
            return;
        }
        result_.emplace(std::move(value));
        auto self = this->shared_from_this();
        auto waiters = std::move(waiters_);
        waiters_.clear();
        for (auto& waiter : waiters) {
            if (!waiter->resumed) {
                waiter->resumed = true;
                waiter->handle.resume();
            }
        }
    }

    // The value, or `unlessCancelled()` at once when `stop` is requested first. Stopping one
    // waiter touches neither the producer nor the other waiters.
    QCoro::Task<T> value(std::stop_token stop, std::function<T()> unlessCancelled)
    {
        auto self = this->shared_from_this();
        if (!result_ && !stop.stop_requested()) {
            auto waiter = std::make_shared<Waiter>();
            std::stop_callback onStop(stop, [waiter] {
                if (!waiter->resumed && waiter->handle) {
                    waiter->resumed = true;
                    waiter->cancelled = true;
                    waiter->handle.resume();
                }
            });
            Awaiter awaiter{self.get(), waiter};
            co_await awaiter;
            if (waiter->cancelled) {
                co_return unlessCancelled();
            }
        }
        if (result_) {
            T copy = *result_;
            co_return copy;
        }
        co_return unlessCancelled();
    }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        bool resumed = false;
        bool cancelled = false;
    };
    struct Awaiter {
        Completion* completion;
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return completion->result_.has_value(); }
        void await_suspend(std::coroutine_handle<> h)
        {
            waiter->handle = h;
            completion->waiters_.push_back(waiter);
        }
        void await_resume() const noexcept {}
    };

    std::optional<T> result_;
    std::vector<std::shared_ptr<Waiter>> waiters_;
};

// The shared state of one race of an operation against a deadline: the first result to
// arrive is kept, the competitors are told to stop, and the waiting caller is resumed.
template <typename T>
class DeadlineRace {
public:
    DeadlineRace() : completion_(std::make_shared<Completion<T>>()) {}

    bool isDecided() const { return decided_; }
    // Keeps the first value only; stops the operation and the timer, then resumes the
    // waiter. A competitor that answers while being stopped finds the race decided.
    void finish(T value)
    {
        if (decided_) {
            return;
        }
        decided_ = true;
        auto keep = completion_;
        operationStop_.request_stop();
        timerStop_.request_stop();
        keep->set(std::move(value));
    }
    std::stop_token operationToken() const { return operationStop_.get_token(); }
    std::stop_token timerToken() const { return timerStop_.get_token(); }
    const std::shared_ptr<Completion<T>>& completion() const { return completion_; }

private:
    std::shared_ptr<Completion<T>> completion_;
    bool decided_ = false;
    std::stop_source operationStop_;
    std::stop_source timerStop_;
};

namespace detail {

template <typename T>
QCoro::Task<void> raceOperation(std::shared_ptr<DeadlineRace<T>> race,
                                std::function<QCoro::Task<T>(std::stop_token)> operation)
{
    auto running = operation(race->operationToken());
    T value = co_await running;
    race->finish(std::move(value));
}

template <typename T>
QCoro::Task<void> raceTimer(std::shared_ptr<DeadlineRace<T>> race, double deadline, EngineClock::Sleep sleep,
                            std::function<T()> timedOut)
{
    auto sleeping = sleep(deadline, race->timerToken());
    const bool elapsed = co_await sleeping;
    if (elapsed) {
        race->finish(timedOut());
    }
}

} // namespace detail

// Runs `operation` against a deadline of `deadline` seconds measured with `sleep`, and
// returns whichever comes first: the operation's value, `timedOut()`, or `cancelled()` when
// the caller's `stop` is requested. The loser is told to stop and its late value is
// dropped; the caller never waits beyond the deadline for it.
template <typename T>
QCoro::Task<T> withDeadline(double deadline, EngineClock::Sleep sleep, std::function<T()> timedOut,
                            std::function<T()> cancelled, std::function<QCoro::Task<T>(std::stop_token)> operation,
                            std::stop_token stop = {})
{
    auto race = std::make_shared<DeadlineRace<T>>();
    std::stop_callback onCallerStop(stop, [race, cancelled] {
        auto keep = race;
        keep->finish(cancelled());
    });
    if (!race->isDecided()) {
        detail::raceOperation<T>(race, std::move(operation));
    }
    if (!race->isDecided()) {
        detail::raceTimer<T>(race, deadline, std::move(sleep), std::move(timedOut));
    }
    auto completion = race->completion();
    auto waiting = completion->value({}, cancelled);
    T value = co_await waiting;
    co_return value;
}

// The value of another piece of work, or `unlessCancelled()` at once when the caller stops
// waiting; the work itself goes on for its other waiters.
template <typename T>
QCoro::Task<T> valueOf(std::shared_ptr<Completion<T>> work, std::function<T()> unlessCancelled, std::stop_token stop)
{
    auto waiting = work->value(std::move(stop), std::move(unlessCancelled));
    T value = co_await waiting;
    co_return value;
}

} // namespace CorlaEngine
