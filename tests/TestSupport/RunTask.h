#pragma once

#include <QEventLoop>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

namespace TestSupport {

namespace detail {
template <typename T>
struct RunState {
    std::optional<T> value;
    bool done = false;
    QEventLoop loop;
};
} // namespace detail

/// Drives `task` to completion on a nested event loop and returns its result, or nothing
/// when it did not finish within `limit` (the test should then fail). A task that finishes
/// later still finishes safely: its state outlives this call.
template <typename T>
    requires(!std::is_void_v<T>)
std::optional<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto state = std::make_shared<detail::RunState<T>>();
    auto drive = [](QCoro::Task<T> inner, std::shared_ptr<detail::RunState<T>> s) -> QCoro::Task<void> {
        s->value.emplace(co_await inner);
        s->done = true;
        s->loop.quit();
    };
    auto driver = drive(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(limit, &state->loop, [s = state.get()] { s->loop.exit(1); });
        state->loop.exec();
    }
    return state->done ? std::move(state->value) : std::nullopt;
}

/// The same for a task without a result: true when it finished within `limit`.
inline bool runTask(QCoro::Task<void> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    struct Done {};
    auto wrap = [](QCoro::Task<void> inner) -> QCoro::Task<Done> {
        co_await inner;
        co_return Done{};
    };
    return runTask(wrap(std::move(task)), limit).has_value();
}

/// Lets queued calls and zero-length timers run, without waiting for anything else.
inline void processEvents(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace TestSupport
