#pragma once

#include "Platform/Cancellation.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <utility>
#include <vector>

namespace Platform {

/// One piece of asynchronous work whose outcome any number of callers await.
///
/// The work starts when the operation is made, before anybody waits. Callers that come
/// while it runs join it; every waiter receives the same outcome, value or error. Each
/// waiter may be cancelled alone through its own stop token: it stops waiting with
/// `Cancelled`, and only when no waiter is left is the work itself cancelled (its stop
/// token is requested), unless the work holds its run (`holdRun`). An operation so
/// abandoned restarts its work, as a new run, for the next caller; whatever the abandoned
/// run still produces is discarded. A finished operation hands its stored outcome to every
/// later caller at once, even a cancelled one.
///
/// Use it from the thread that made it (which runs a Qt event loop); stop tokens may be
/// requested from any thread. Waiters are resumed from the event loop, never from inside a
/// stop request or the work's own completion, so nobody runs inside somebody else's call.
/// The work receives a stop token and must end soon after it is requested; a running task
/// keeps the operation alive until it ends, so dropping the operation cancels nothing.
template <typename T, typename E>
    requires std::constructible_from<E, Cancelled>
class SharedOperation : public std::enable_shared_from_this<SharedOperation<T, E>> {
    struct Token {};

public:
    using Outcome = std::expected<T, E>;
    using Work = std::function<QCoro::Task<Outcome>(std::stop_token)>;

    /// Makes the operation and starts its first run.
    static std::shared_ptr<SharedOperation> start(Work work)
    {
        auto operation = std::make_shared<SharedOperation>(Token{}, std::move(work));
        std::stop_token token;
        std::int64_t run = 0;
        {
            std::lock_guard lock(operation->mutex_);
            run = operation->beginRunLocked(token);
        }
        operation->launch(run, token);
        return operation;
    }

    SharedOperation(Token, Work work) : work_(std::move(work)), context_(std::make_unique<QObject>()) {}
    SharedOperation(const SharedOperation&) = delete;
    SharedOperation& operator=(const SharedOperation&) = delete;

    /// Waits as one more waiter and gives the outcome, or `Cancelled` when `stop` was
    /// requested before an outcome existed.
    QCoro::Task<Outcome> value(std::stop_token stop = {})
    {
        auto self = this->shared_from_this();
        std::int64_t id = 0;
        {
            std::lock_guard lock(mutex_);
            id = ++lastWaiterID_;
        }
        auto slot = std::make_shared<Slot>();
        StopCallbackOnThread onStop(stop, context_.get(), [self, id] { self->cancel(id); });
        // Named local: g++ 12 mishandles non-trivial temporaries inside co_await.
        Awaiter awaiter{self.get(), id, slot};
        co_await awaiter;
        co_return std::move(*slot->result);
    }

    /// Lets the current run finish even when every waiter leaves: each still stops waiting
    /// with `Cancelled`, but the work is not stopped, the operation stays pending, later
    /// callers join it and its outcome is kept. For work past the point where stopping would
    /// throw away what it learned (an answer already coming in). Call from the work's thread.
    void holdRun()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }

    /// No outcome yet and not abandoned: what owners consult before joining.
    bool isPending() const
    {
        std::lock_guard lock(mutex_);
        return !outcome_ && !abandoned_;
    }

    /// The number of the current run: 1 after creation, one more at each restart.
    std::int64_t run() const
    {
        std::lock_guard lock(mutex_);
        return run_;
    }

    std::size_t waiterCount() const
    {
        std::lock_guard lock(mutex_);
        return waiters_.size();
    }

private:
    struct Slot {
        std::optional<Outcome> result;
        std::coroutine_handle<> handle;
    };

    struct Awaiter {
        SharedOperation* operation;
        std::int64_t id;
        std::shared_ptr<Slot> slot;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> h) { return operation->add(id, slot, h); }
        void await_resume() const noexcept {}
    };

    // Raises the run number and makes its stop source. Mutex held.
    std::int64_t beginRunLocked(std::stop_token& token)
    {
        ++run_;
        abandoned_ = false;
        held_ = false;
        runStop_ = std::stop_source();
        token = runStop_.get_token();
        return run_;
    }

    void launch(std::int64_t run, std::stop_token token)
    {
        // The driver holds the operation until the work ends; its task object is dropped
        // here and the coroutine frees itself when it finishes.
        drive(this->shared_from_this(), run, std::move(token));
    }

    static QCoro::Task<void> drive(std::shared_ptr<SharedOperation> self, std::int64_t run, std::stop_token token)
    {
        auto task = self->work_(token);
        Outcome outcome = co_await task;
        self->complete(run, std::move(outcome));
    }

    // Registers a suspended caller; false when it already has its result and must not
    // suspend.
    bool add(std::int64_t id, const std::shared_ptr<Slot>& slot, std::coroutine_handle<> handle)
    {
        bool cancelRun = false;
        bool restart = false;
        std::stop_token token;
        std::int64_t run = 0;
        {
            std::lock_guard lock(mutex_);
            if (outcome_) {
                slot->result = *outcome_;
                return false;
            }
            if (cancelledEarly_.erase(id) > 0) {
                slot->result = std::unexpected(E(Cancelled{}));
                if (waiters_.empty() && !held_) {
                    abandoned_ = true;
                    cancelRun = true;
                }
            } else {
                if (abandoned_) {
                    run = beginRunLocked(token);
                    restart = true;
                }
                slot->handle = handle;
                waiters_.emplace(id, slot);
            }
        }
        if (cancelRun) {
            stopRun();
            return false;
        }
        if (slot->result) {
            return false;
        }
        if (restart) {
            launch(run, token);
        }
        return true;
    }

    // A waiter's stop request, on this operation's thread.
    void cancel(std::int64_t id)
    {
        std::shared_ptr<Slot> removed;
        bool cancelRun = false;
        {
            std::lock_guard lock(mutex_);
            if (outcome_) {
                return;
            }
            auto it = waiters_.find(id);
            if (it == waiters_.end()) {
                cancelledEarly_.insert(id);
                return;
            }
            removed = it->second;
            waiters_.erase(it);
            if (waiters_.empty() && !held_) {
                abandoned_ = true;
                cancelRun = true;
            }
        }
        removed->result = std::unexpected(E(Cancelled{}));
        resumeLater({removed});
        if (cancelRun) {
            stopRun();
        }
    }

    void complete(std::int64_t run, Outcome outcome)
    {
        std::vector<std::shared_ptr<Slot>> resumed;
        {
            std::lock_guard lock(mutex_);
            if (run != run_ || abandoned_) {
                return;
            }
            outcome_ = std::move(outcome);
            for (auto& [id, slot] : waiters_) {
                slot->result = *outcome_;
                resumed.push_back(slot);
            }
            waiters_.clear();
        }
        resumeLater(std::move(resumed));
    }

    void stopRun()
    {
        std::stop_source source;
        {
            std::lock_guard lock(mutex_);
            source = runStop_;
        }
        source.request_stop();
    }

    void resumeLater(std::vector<std::shared_ptr<Slot>> pending)
    {
        if (pending.empty()) {
            return;
        }
        // The call holds the operation: a resumed waiter may drop the last other reference,
        // and the context must not be destroyed while it delivers this call.
        QMetaObject::invokeMethod(
            context_.get(),
            [self = this->shared_from_this(), pending = std::move(pending)] {
                for (const auto& slot : pending) {
                    slot->handle.resume();
                }
            },
            Qt::QueuedConnection);
    }

    Work work_;
    std::unique_ptr<QObject> context_;
    mutable std::mutex mutex_;
    std::int64_t run_ = 0;
    std::stop_source runStop_;
    std::map<std::int64_t, std::shared_ptr<Slot>> waiters_;
    std::int64_t lastWaiterID_ = 0;
    std::set<std::int64_t> cancelledEarly_;
    std::optional<Outcome> outcome_;
    bool abandoned_ = false;
    // The current run finishes whoever waits (`holdRun`).
    bool held_ = false;
};

} // namespace Platform
