#pragma once

#include "CorlaCore/DemoDataSource.h"
#include "CorlaEngine/History/InMemoryHistoryPersistence.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "Platform/BlockingWork.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/VirtualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace StoreTest {

using namespace CorlaEngine;
using corla::CorlaError;
using corla::FeedResult;
using corla::GlucoseFeed;
using corla::GlucoseReading;

inline constexpr double t0 = 1'800'000'000.0;

inline corla::Patient person(std::string id = "person-a", std::string first = "Ada")
{
    corla::Patient p;
    p.id = std::move(id);
    p.firstName = std::move(first);
    p.lastName = "Lovelace";
    p.targetRange = corla::TargetRange{70, 180};
    p.accountUnit = corla::GlucoseUnit::mgdL;
    return p;
}

inline GlucoseReading reading(double date, double mgdL = 120, std::optional<corla::TrendArrow> trend = corla::TrendArrow::stable)
{
    return GlucoseReading{date, mgdL, trend};
}

// A feed whose newest reading is dated `newest` (service clock), with `count` readings a
// minute apart before it.
inline GlucoseFeed feed(double newest, int count = 1, corla::Patient who = person(),
                        std::optional<double> offset = std::nullopt, double mgdL = 120)
{
    GlucoseFeed f;
    f.patient = std::move(who);
    for (int i = count - 1; i >= 1; --i) {
        f.history.push_back(reading(newest - 60.0 * i, mgdL));
    }
    f.current = reading(newest, mgdL);
    f.serverClockOffset = offset;
    return f;
}

// The store's clock over the virtual clock of the test.
inline EngineClock engineClock(TestSupport::VirtualClock& clock, bool withUptime = true)
{
    EngineClock c;
    c.now = [&clock] { return clock.now(); };
    c.sleep = [&clock](double seconds, std::stop_token stop) {
        const double wait = std::isnan(seconds) ? 0.0 : std::max(0.0, seconds);
        return clock.sleepUntil(clock.continuous() + wait, std::move(stop));
    };
    if (withUptime) {
        c.uptime = [&clock] { return clock.uptime(); };
    }
    return c;
}

inline PollingPolicy fixedPolicy(double random = 0.5)
{
    PollingPolicy policy;
    policy.random = [random] { return random; };
    return policy;
}

// A data source that answers from a script: each call takes the next answer, or, when the
// answer is to hang, waits until the test releases it (or the caller stops waiting).
class ScriptedSource : public corla::GlucoseDataSource {
public:
    struct Call {
        bool retry = false;
        double at = 0;
    };

    // Used when no scripted answer is left.
    std::function<FeedResult()> answer;
    std::deque<std::optional<FeedResult>> script; // nullopt: hang
    std::vector<Call> calls;
    std::vector<std::shared_ptr<Completion<FeedResult>>> hanging;
    std::function<double()> now;
    int stopsSeen = 0;

    QCoro::Task<FeedResult> fetch(std::stop_token stop) override { return respond(false, std::move(stop)); }
    QCoro::Task<FeedResult> retry(std::stop_token stop) override { return respond(true, std::move(stop)); }

    void hangNext() { script.push_back(std::nullopt); }
    void then(FeedResult result) { script.push_back(std::move(result)); }
    // Answers the oldest hanging call.
    void release(FeedResult result)
    {
        ASSERT_FALSE(hanging.empty());
        auto gate = hanging.front();
        hanging.erase(hanging.begin());
        gate->set(std::move(result));
    }
    int fetchCount() const
    {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return !c.retry; }));
    }
    int retryCount() const { return static_cast<int>(calls.size()) - fetchCount(); }

private:
    QCoro::Task<FeedResult> respond(bool isRetry, std::stop_token stop)
    {
        calls.push_back({isRetry, now ? now() : 0});
        std::optional<FeedResult> next;
        if (!script.empty()) {
            next = script.front();
            script.pop_front();
            if (!next) {
                auto gate = std::make_shared<Completion<FeedResult>>();
                hanging.push_back(gate);
                auto waiting = gate->value(stop, [this] {
                    ++stopsSeen;
                    return FeedResult(std::unexpected(CorlaError::network("stopped")));
                });
                FeedResult result = co_await waiting;
                co_return result;
            }
        } else if (answer) {
            next = answer();
        } else {
            next = FeedResult(std::unexpected(CorlaError::network("no answer scripted")));
        }
        FeedResult result = *next;
        co_return result;
    }
};

// Spins the event loop until `done` holds (a restore reads on a pool thread and answers
// through the event loop); fails after a few seconds of real time.
inline void waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (timer.elapsed() > 10'000) {
            ADD_FAILURE() << "condition not reached";
            return;
        }
    }
    QCoreApplication::processEvents();
}

// One store over a scripted source, an in-memory history, preview settings and a virtual
// clock with the standard policy (jitter at its middle).
struct Harness {
    TestSupport::VirtualClock clock{t0};
    std::unique_ptr<AppSettings> settings = AppSettings::preview();
    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
    std::shared_ptr<InMemoryHistoryPersistence> persistence;
    std::unique_ptr<GlucoseStore> store;
    std::vector<GlucoseAlert> alerts;
    std::vector<std::string> resolved;

    explicit Harness(bool withPersistence = false, PollingPolicy policy = fixedPolicy(), bool withUptime = true)
    {
        source->now = [this] { return clock.now(); };
        if (withPersistence) {
            persistence = std::make_shared<InMemoryHistoryPersistence>();
        }
        make(policy, withUptime);
    }

    void make(PollingPolicy policy = fixedPolicy(), bool withUptime = true)
    {
        store = std::make_unique<GlucoseStore>(source, *settings, persistence, engineClock(clock, withUptime),
                                               std::move(policy));
        store->onAlert = [this](const GlucoseAlert& a) { alerts.push_back(a); };
        store->onAlertResolved = [this](const std::string& id) { resolved.push_back(id); };
    }

    // Readings published a minute apart, each `lag` seconds after its timestamp; the source
    // answers with what is published at the moment of the call.
    void publishEveryMinute(double lag, double firstReading = t0 - 600)
    {
        source->answer = [this, lag, firstReading] {
            const double now = clock.now();
            const double newest = firstReading + 60 * std::floor((now - lag - firstReading) / 60);
            return FeedResult(feed(newest, 12));
        };
    }

    void settle() { waitUntil([this] { return !store->isRestoring(); }); }
    ~Harness()
    {
        // A history load still reading answers through the event loop: let it
        // land, so that no restore is left waiting when the test ends.
        Platform::blockingWorkPool().waitForDone();
        TestSupport::processEvents();
        store.reset();
        // Calls still hanging are answered so their coroutines end.
        while (!source->hanging.empty()) {
            source->release(FeedResult(std::unexpected(CorlaError::network("test over"))));
        }
    }
};

} // namespace StoreTest
