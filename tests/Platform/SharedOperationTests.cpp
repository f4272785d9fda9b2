/*
 * Runs one shared operation against a scripted job and checks who gets its outcome.
 * Operation::start launches the coroutine made by Script::work, value() hands out tasks that wait
 * for the outcome, and the virtual clock decides when the job finishes. The tests move time with
 * clock.advance and pass the tasks to collect, which drives them to their end. Script's counters
 * tell how often the work ran and how often a run found its stop requested. The Script is declared
 * before its operation because the coroutine uses it through a pointer.
 */
#include "Platform/SharedOperation.h"

#include "TestSupport/RunTask.h"
#include "TestSupport/VirtualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <variant>

using namespace std::chrono_literals;

namespace {

using Error = std::variant<std::string, Platform::Cancelled>;
using Operation = Platform::SharedOperation<int, Error>;
using Outcome = Operation::Outcome;

/// Work driven by a virtual clock: each run waits until `finishAt` (honouring its stop token
/// unless told to ignore it) and then returns `100 + run`, or fails when `fail` is set.
struct Script {
    TestSupport::VirtualClock clock;
    double finishAt = 1'010.0;
    int runs = 0;
    int stoppedRuns = 0;
    bool ignoreStop = false;
    bool fail = false;

    Operation::Work work()
    {
        // The captured pointer lives in the lambda object, not in the coroutine frame, so that
        // object and the Script must both outlive a suspended run.
        return [this](std::stop_token stop) -> QCoro::Task<Outcome> {
            // Taken before the wait, so a run that finishes late still returns its own number even
            // if another has started since.
            const int run = ++runs;
            // A default-made stop token can't be stopped, so the sleep lasts until finishAt. The
            // real token is still checked after it.
            std::stop_token watched = ignoreStop ? std::stop_token{} : stop;
            const bool woke = co_await clock.sleepUntil(finishAt, watched);
            // Counts a sleep cut short as well as one that lasted to its end with the stop already
            // requested.
            if (!woke || stop.stop_requested()) {
                ++stoppedRuns;
            }
            if (!woke) {
                co_return std::unexpected(Error(Platform::Cancelled{}));
            }
            if (fail) {
                co_return std::unexpected(Error(std::string("boom")));
            }
            co_return 100 + run;
        };
    }
};

Outcome collect(QCoro::Task<Outcome> task)
{
    auto result = TestSupport::runTask(std::move(task), 5s);
    EXPECT_TRUE(result.has_value()) << "waiter never resumed";
    // A timeout becomes a string error, so isCancelled can't mistake a waiter that hung for one
    // that was cancelled.
    return result.value_or(std::unexpected(Error(std::string("never resumed"))));
}

bool isCancelled(const Outcome& o)
{
    return !o && std::holds_alternative<Platform::Cancelled>(o.error());
}

TEST(SharedOperation, ManyWaitersShareOneRunAndLaterCallersGetTheStoredOutcome)
{
    Script script;
    auto op = Operation::start(script.work());
    EXPECT_EQ(script.runs, 1) << "the work starts before anybody waits";
    auto a = op->value();
    auto b = op->value();
    auto c = op->value();
    EXPECT_TRUE(op->isPending());
    script.clock.advance(10);
    EXPECT_FALSE(op->isPending());
    // Tasks can be moved but not copied, hence the loop over pointers.
    for (auto* t : {&a, &b, &c}) {
        EXPECT_EQ(collect(std::move(*t)), Outcome(101));
    }
    // Finished: a later caller, even one already cancelled, gets the outcome at once.
    std::stop_source cancelled;
    cancelled.request_stop();
    EXPECT_EQ(collect(op->value(cancelled.get_token())), Outcome(101));
    EXPECT_EQ(script.runs, 1);
    EXPECT_EQ(op->run(), 1);
}

TEST(SharedOperation, AFailureReachesEveryWaiterAndEveryLaterCaller)
{
    Script script;
    script.fail = true;
    auto op = Operation::start(script.work());
    auto a = op->value();
    auto b = op->value();
    script.clock.advance(10);
    const Outcome expected = std::unexpected(Error(std::string("boom")));
    EXPECT_EQ(collect(std::move(a)), expected);
    EXPECT_EQ(collect(std::move(b)), expected);
    EXPECT_EQ(collect(op->value()), expected);
    EXPECT_EQ(script.runs, 1);
}

TEST(SharedOperation, CancellingOneOfTwoWaitersLeavesTheWorkRunningForTheOther)
{
    Script script;
    auto op = Operation::start(script.work());
    std::stop_source first;
    auto a = op->value(first.get_token());
    auto b = op->value();
    first.request_stop();
    // Collected before the clock moves: the cancelled waiter must return without waiting for the
    // work.
    EXPECT_TRUE(isCancelled(collect(std::move(a))));
    EXPECT_TRUE(op->isPending());
    script.clock.advance(10);
    EXPECT_EQ(collect(std::move(b)), Outcome(101));
    EXPECT_EQ(script.runs, 1);
    EXPECT_EQ(script.stoppedRuns, 0);
}

TEST(SharedOperation, TheLastWaiterLeavingAbandonsTheRunAndTheNextCallerRestartsIt)
{
    Script script;
    script.ignoreStop = true; // the first run's late result must be discarded
    auto op = Operation::start(script.work());
    std::stop_source only;
    auto a = op->value(only.get_token());
    only.request_stop();
    EXPECT_TRUE(isCancelled(collect(std::move(a))));
    EXPECT_FALSE(op->isPending()) << "abandoned";

    // The first run is already sleeping until 1'010, so this affects the second alone. One
    // advance(10) ends the first run, the next one the second.
    script.finishAt = 1'020.0;
    auto b = op->value();
    EXPECT_EQ(op->run(), 2);
    EXPECT_TRUE(op->isPending());
    script.clock.advance(10); // the abandoned first run finishes now: discarded
    EXPECT_TRUE(op->isPending());
    // The first run woke normally at 1'010, so it is counted through stop_requested, not through a
    // failed sleep.
    EXPECT_EQ(script.stoppedRuns, 1) << "the abandoned run saw its stop request";
    script.clock.advance(10);
    EXPECT_EQ(collect(std::move(b)), Outcome(102));
    EXPECT_EQ(script.runs, 2);
}

TEST(SharedOperation, AnAlreadyCancelledCallerLeavesAloneOrAbandonsWhenNobodyElseWaits)
{
    for (const bool otherWaits : {true, false}) {
        SCOPED_TRACE(otherWaits ? "another waiter" : "no other waiter");
        Script script;
        auto op = Operation::start(script.work());
        std::optional<QCoro::Task<Outcome>> other;
        if (otherWaits) {
            // Calling value() is enough to count as a waiter; the task needn't be awaited yet.
            other.emplace(op->value());
        }
        std::stop_source early;
        early.request_stop();
        EXPECT_TRUE(isCancelled(collect(op->value(early.get_token()))));
        EXPECT_EQ(op->isPending(), otherWaits);
        EXPECT_EQ(script.stoppedRuns, otherWaits ? 0 : 1);
        script.clock.advance(10);
        if (other) {
            EXPECT_EQ(collect(std::move(*other)), Outcome(101));
        }
    }
}

TEST(SharedOperation, AStopRequestedOnAnotherThreadResumesTheWaiterOnItsOwnThread)
{
    Script script;
    auto op = Operation::start(script.work());
    std::stop_source source;
    const auto mainThread = std::this_thread::get_id();
    // The operation, token and thread id are parameters, which the coroutine frame keeps, rather
    // than captures.
    auto waiter = [](std::shared_ptr<Operation> o, std::stop_token stop, std::thread::id expected) -> QCoro::Task<Outcome> {
        auto inner = o->value(stop);
        Outcome outcome = co_await inner;
        EXPECT_EQ(std::this_thread::get_id(), expected);
        co_return outcome;
    };
    auto task = waiter(op, source.get_token(), mainThread);
    // Joining ensures the request has been made before the main thread goes on to collect the
    // waiter.
    std::thread([&source] { source.request_stop(); }).join();
    EXPECT_TRUE(isCancelled(collect(std::move(task))));
    EXPECT_FALSE(op->isPending());
    EXPECT_EQ(script.stoppedRuns, 1);
}

TEST(SharedOperation, DroppingTheOperationCancelsNothing)
{
    Script script;
    std::weak_ptr<Operation> weak;
    QCoro::Task<Outcome> waiter = [&] {
        auto op = Operation::start(script.work());
        weak = op;
        return op->value();
    }();
    // The local pointer is gone, so the pending run and waiter must be what keeps the operation
    // alive.
    EXPECT_FALSE(weak.expired());
    script.clock.advance(10);
    EXPECT_EQ(collect(std::move(waiter)), Outcome(101));
    TestSupport::processEvents();
    EXPECT_TRUE(weak.expired()) << "freed once its run and its waiters are done";
}

} // namespace
