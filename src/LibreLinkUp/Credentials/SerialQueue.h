#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QThread>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace LibreLinkUp {

/// A background thread that runs the jobs given to it one at a time, in the order they
/// were given. For blocking calls (the keyring) that must never run on the main thread.
class SerialQueue {
public:
    /// `label` names the thread.
    explicit SerialQueue(const QString& label);
    /// Runs every job already given, then ends the thread.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return label_; }

    /// Queues `job` to run on the queue's thread.
    void post(std::function<void()> job);

private:
    QString label_;
    QThread thread_;
    QObject* worker_;
};

namespace detail {

template <typename R>
struct QueuedJobState {
    std::optional<R> result;
    std::coroutine_handle<> handle;
};

template <typename R>
struct QueuedJobAwaiter {
    std::shared_ptr<SerialQueue> queue;
    std::function<R()> job;
    std::shared_ptr<QueuedJobState<R>> state;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->handle = handle;
        queue->post([job = std::move(job), state = state] {
            state->result.emplace(job());
            // Back to the main thread, where the caller runs.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [state] { state->handle.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept {}
};

} // namespace detail

/// Runs `job` on `queue` and lets the caller (on the main thread) await its result without
/// blocking. The job is queued before the caller suspends, so jobs reach the queue in the
/// order of the calls. The caller is resumed exactly once, from the main thread's event
/// loop; the job is never interrupted.
template <typename R>
QCoro::Task<R> runOnQueue(std::shared_ptr<SerialQueue> queue, std::function<R()> job)
{
    auto state = std::make_shared<detail::QueuedJobState<R>>();
    detail::QueuedJobAwaiter<R> awaiter{std::move(queue), std::move(job), state};
    co_await awaiter;
    co_return std::move(*state->result);
}

} // namespace LibreLinkUp
