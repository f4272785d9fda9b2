#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

namespace Platform {

/// The error of an operation whose caller stopped waiting (its stop token was requested).
/// It carries nothing: the caller asked for it and needs no text.
struct Cancelled {
    bool operator==(const Cancelled&) const = default;
};

/// A stop callback that runs its function on the thread of `context` rather than on the
/// thread that requests the stop. Stop requests may come from any thread, but sockets,
/// timers and coroutines belong to one; this hands the reaction to that one. On the
/// context's own thread the function runs at once (inside `request_stop`); from another
/// thread it is queued. The callback must be made and destroyed on the context's thread,
/// and `context` must outlive it; destroying the callback disarms it: a function that has
/// not run yet never runs.
class StopCallbackOnThread {
public:
    StopCallbackOnThread(std::stop_token stop, QObject* context, std::function<void()> onStop)
        : armed_(std::make_shared<Armed>(std::move(onStop)))
        , callback_(std::move(stop), Relay{armed_, QPointer<QObject>(context)})
    {
    }
    ~StopCallbackOnThread() { armed_->disarmed = true; }
    StopCallbackOnThread(const StopCallbackOnThread&) = delete;
    StopCallbackOnThread& operator=(const StopCallbackOnThread&) = delete;

private:
    struct Armed {
        explicit Armed(std::function<void()> f) : function(std::move(f)) {}
        std::function<void()> function;
        // Read and written on the context's thread only (the queued call runs there).
        bool disarmed = false;
    };
    struct Relay {
        std::shared_ptr<Armed> armed;
        QPointer<QObject> context;
        void operator()() const
        {
            QObject* target = context.data();
            if (target == nullptr) {
                return;
            }
            if (target->thread() == QThread::currentThread()) {
                if (!armed->disarmed) {
                    armed->function();
                }
                return;
            }
            QMetaObject::invokeMethod(
                target,
                [a = armed] {
                    if (!a->disarmed) {
                        a->function();
                    }
                },
                Qt::QueuedConnection);
        }
    };

    std::shared_ptr<Armed> armed_;
    std::stop_callback<Relay> callback_;
};

} // namespace Platform
