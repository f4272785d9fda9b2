// A day of simulated time: the glucose store against a service script, side by side with a
// plain poller that asks every 60 s. The store runs for real (its loop, cadence, budget and
// back-off) on simulated time; the service is a data-source double that replays the script at
// the store's boundary and models what the LibreLinkUp client does with a pause: once the
// service has announced one (429 with Retry-After, or 503 with Retry-After), calls inside it
// are answered by the client without a request.
//
//   build/release/bench/CorlaEngineBench --benchmark_filter=PollingSimulation
//
// prints one table per script.

#include "SimulationClock.h"

#include "CorlaCore/GlucoseDataSource.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/GlucoseStore.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <vector>

using namespace CorlaEngine;
using corla::CorlaError;
using corla::FeedResult;

namespace {

constexpr double start = 1'800'000'000.0;
constexpr double duration = 24 * 3600.0;

void ensureApplication()
{
    // The application refers to `argc` and `argv` for its whole life, so they are static like the
    // application itself.
    static int argc = 1;
    static char name[] = "CorlaEngineBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// What the service does over the day.
struct Script {
    struct Reading {
        double date;
        // The date plus a lag. The service holds the reading back until this time.
        double published;
        double mgdL;
    };
    // The order by date is required: ServiceDouble::answer runs a binary search on it. The
    // publication times need not ascend, because a long lag can put a reading after its
    // successors.
    std::vector<Reading> readings; // by date
    // Start and end both at -1 make an empty span, so there is no outage by default. The lockout
    // and the pause are off while their time is negative.
    double outageStart = -1;
    double outageEnd = -1;
    double lockoutAt = -1;   // the first request from then on gets a 429 …
    double lockoutLength = 0; // … with this Retry-After
    double pauseAt = -1;     // the first request from then on gets a 503 …
    double pauseLength = 0;  // … with this Retry-After

    // Builds the whole day in advance from the seed, so every poller that is given the script
    // meets the same readings and the same faults.
    static Script make(bool rough, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0, 1);
        Script s;
        // Begins an hour early, so the first request at `start` already finds history. That makes
        // 25 hours, or 1500 readings.
        for (double date = start - 3600; date < start + duration; date += 60) {
            // Steady lags run from 5 to 15 s and rough ones from 5 to 65 s. In the rough script
            // about one reading in twenty gets a lag of 120 to 240 s instead.
            double lag = rough ? 5 + 60 * unit(random) : 5 + 10 * unit(random);
            if (rough && unit(random) < 0.05) {
                lag = 120 + 120 * unit(random);
            }
            s.readings.push_back({date, date + lag, 100 + 40 * std::sin(date / 5400)});
        }
        // Three separate faults: a 20-minute outage at hour 5, a 10-minute lockout at hour 11 and
        // a 3-minute pause at hour 17. They lie hours apart, so the effect of one is over before
        // the next.
        if (rough) {
            s.outageStart = start + 5 * 3600;
            s.outageEnd = s.outageStart + 1200;
            s.lockoutAt = start + 11 * 3600;
            s.lockoutLength = 600;
            s.pauseAt = start + 17 * 3600;
            s.pauseLength = 180;
        }
        return s;
    }
};

// The peer and the client's pause rules, and what was sent when.
struct ServiceDouble {
    // Held by reference, so the script must outlive the double. Both runStore and runPlainPoller
    // fill this struct by position, so a field added or moved here must be changed in both lists.
    const Script& script;
    bool clientPauses; // the store runs behind the real client; the plain poller does not
    // Times of the calls that reached the service; those the client answers itself during a pause
    // are left out.
    std::vector<double> sent;
    // Counts every call made during a pause, while `sentInsidePause` counts just those that went
    // through to the service. With `clientPauses` set the latter stays 0.
    int callsInsidePause = 0;
    int sentInsidePause = 0;
    // With `pauseDone`, makes sure that each scripted pause is announced once and not again by
    // every later request.
    bool lockoutDone = false;
    bool pauseDone = false;
    double pausedUntil = -1;
    // Set together with `pausedUntil`, so it holds a value whenever a call falls inside a pause.
    std::optional<CorlaError> pauseError;
    std::vector<std::pair<double, double>> pauses; // announced windows
    std::map<std::size_t, double> firstDelivered;   // reading index → time

    // Answers one call at simulated time `now`. The checks run in a fixed order: the client's own
    // pause, a newly due lockout or pause, a pause still running, the outage, and last a feed with
    // the readings published so far.
    FeedResult answer(double now)
    {
        // Taken before the branches below move `pausedUntil`, so the request that triggers a pause
        // isn't counted as one made inside it.
        const bool insidePause = now < pausedUntil;
        if (insidePause) {
            ++callsInsidePause;
            if (clientPauses) {
                return std::unexpected(*pauseError);
            }
            ++sentInsidePause;
        }
        sent.push_back(now);
        if (!lockoutDone && script.lockoutAt >= 0 && now >= script.lockoutAt) {
            lockoutDone = true;
            // The pause runs from the request that triggers it, not from the scripted time. With
            // the lockout due at 39,600 s after `start` and the first request at 39,612 s, it
            // lasts until 40,212 s.
            pausedUntil = now + script.lockoutLength;
            pauseError = CorlaError::rateLimited(script.lockoutLength);
            pauses.emplace_back(now, pausedUntil);
            return std::unexpected(*pauseError);
        }
        if (!pauseDone && script.pauseAt >= 0 && now >= script.pauseAt) {
            pauseDone = true;
            pausedUntil = now + script.pauseLength;
            pauseError = CorlaError::server(503, std::nullopt);
            pauses.emplace_back(now, pausedUntil);
            return std::unexpected(*pauseError);
        }
        // Reached when the caller doesn't respect pauses: the request was sent and counted, and
        // gets the same error again.
        if (insidePause) {
            return std::unexpected(*pauseError);
        }
        // An outage still counts as a request sent, since `sent` was extended above. The end is
        // exclusive.
        if (now >= script.outageStart && now < script.outageEnd) {
            return std::unexpected(CorlaError::network("outage"));
        }
        corla::GlucoseFeed feed;
        feed.patient.id = "simulated";
        feed.patient.firstName = "Sim";
        feed.fetchedAt = now;
        feed.serverClockOffset = 0.0;
        std::optional<std::size_t> newest;
        // Finds the first reading dated after `now`, so `last` is one past the newest reading
        // already taken.
        const auto end = std::upper_bound(script.readings.begin(), script.readings.end(), now,
                                          [](double t, const Script::Reading& r) { return t < r.date; });
        const std::size_t last = static_cast<std::size_t>(end - script.readings.begin());
        // At most the latest 180 readings, which is three hours. The test keeps the unsigned
        // subtraction from wrapping: at `start` there are 61 readings, so `first` is 0.
        const std::size_t first = last > 180 ? last - 180 : 0;
        for (std::size_t i = first; i < last; ++i) {
            const auto& r = script.readings[i];
            // Skips instead of stopping, because a later reading may be published before this one.
            // The feed then has a gap that a later feed fills.
            if (r.published > now) {
                continue;
            }
            feed.history.push_back({r.date, r.mgdL, corla::TrendArrow::stable});
            // try_emplace leaves an existing entry alone, so the time of the first delivery stays
            // although the reading returns in many feeds.
            firstDelivered.try_emplace(i, now);
            newest = i;
        }
        // The newest published reading moves from the history to `current`, so it isn't in the
        // feed twice. `newest` is set only after a push, so the history can't be empty here.
        if (newest) {
            feed.current = feed.history.back();
            feed.history.pop_back();
        }
        return feed;
    }
};

class DoubleSource final : public corla::GlucoseDataSource {
public:
    DoubleSource(ServiceDouble& service, StoreBench::SimulationClock& clock) : service_(service), clock_(clock) {}
    // Never suspends, so no simulated time passes between the question and the answer. The stop
    // token is not used.
    QCoro::Task<FeedResult> fetch(std::stop_token) override
    {
        FeedResult result = service_.answer(clock_.now());
        co_return result;
    }

private:
    ServiceDouble& service_;
    StoreBench::SimulationClock& clock_;
};

// Mixes sums and averages: `requests`, `sentInsidePause` and `callsInsidePause` are totals over
// all runs, while `shown`, `published` and the two means are per run. Delays are in seconds and
// pool every run.
struct Figures {
    double meanDelay = 0;
    double p95Delay = 0;
    double requestsPerReading = 0;
    int sentInsidePause = 0;
    int callsInsidePause = 0;
    double sentInsidePauseMean = 0;
    double callsInsidePauseMean = 0;
    std::size_t shown = 0;
    std::size_t published = 0;
    std::size_t requests = 0;
};

// Pools one or more runs of the same script. `services` must not be empty, as the per-run figures
// divide by its size.
Figures figures(const Script& script, const std::vector<const ServiceDouble*>& services)
{
    Figures f;
    std::vector<double> delays;
    std::size_t published = 0;
    for (const ServiceDouble* one : services) {
    const ServiceDouble& service = *one;
    for (std::size_t i = 0; i < script.readings.size(); ++i) {
        const auto& r = script.readings[i];
        // Leaves out readings published before the run began, mostly those of the extra first
        // hour; their delay would measure when the poller started and not how well it polls.
        if (r.published < start || r.published > start + duration) {
            continue;
        }
        ++published;
        if (auto it = service.firstDelivered.find(i); it != service.firstDelivered.end()) {
            // Counted from publication, not from the reading's date, so the service's own lag
            // isn't charged to the poller. It can't be negative, because answer holds back
            // unpublished readings.
            delays.push_back(it->second - r.published);
        }
    }
    f.requests += static_cast<std::size_t>(std::count_if(service.sent.begin(), service.sent.end(), [](double t) {
        return t >= start && t <= start + duration;
    }));
    f.sentInsidePause += service.sentInsidePause;
    f.callsInsidePause += service.callsInsidePause;
    }
    const auto runs = static_cast<double>(services.size());
    std::sort(delays.begin(), delays.end());
    f.shown = static_cast<std::size_t>(static_cast<double>(delays.size()) / runs);
    f.published = static_cast<std::size_t>(static_cast<double>(published) / runs);
    if (!delays.empty()) {
        f.meanDelay = std::accumulate(delays.begin(), delays.end(), 0.0) / static_cast<double>(delays.size());
        // The index is cut to a whole number: with 1430 sorted delays, 0.95 × 1430 = 1358.5 picks
        // element 1358. With no delays at all, both figures stay 0.
        f.p95Delay = delays[std::min(delays.size() - 1, static_cast<std::size_t>(0.95 * static_cast<double>(delays.size())))];
    }
    // Both numbers are totals over all runs, so the ratio doesn't depend on how many were pooled.
    f.requestsPerReading = static_cast<double>(f.requests) / static_cast<double>(published);
    f.sentInsidePauseMean = f.sentInsidePause / runs;
    f.callsInsidePauseMean = f.callsInsidePause / runs;
    return f;
}

// Runs the store through the whole script on a simulated clock and returns its figures. The
// service double is created with `clientPauses` on, so calls inside an announced pause never reach
// `sent`.
Figures runStore(const Script& script, unsigned seed, int burst = PollingPolicy::standard().burst)
{
    StoreBench::SimulationClock clock(start);
    ServiceDouble service{script, true, {}, 0, 0, false, false, -1, std::nullopt, {}, {}};
    auto source = std::make_shared<DoubleSource>(service, clock);
    auto settings = AppSettings::preview();
    PollingPolicy policy;
    policy.burst = burst;
    // Shared, so copies of the lambda draw from one sequence instead of each repeating it; the
    // fixed seed makes a run repeatable.
    auto random = std::make_shared<std::mt19937>(seed);
    policy.random = [random] { return std::uniform_real_distribution<double>(0, 1)(*random); };
    {
        // Lives in its own block, so it is stopped and gone before the figures are read, and
        // before the clock, service and settings it works with.
        GlucoseStore store(source, *settings, nullptr, clock.engineClock(), policy);
        store.start();
        if (std::getenv("QB_SIMULATION_TRACE") != nullptr) {
            // Every poll of the first hour: when, what the cadence believes, what the budget holds.
            for (double t = start; t < start + duration; t += 1) {
                // The trace moves the clock in steps of one second and detects a poll by the
                // growth of `sent`. The printed time is therefore that of the step in which the
                // poll fell, and calls answered by the client don't show.
                const auto before = service.sent.size();
                clock.advanceTo(t);
                if (service.sent.size() != before) {
                    const auto& c = store.cadence();
                    std::printf("poll %+8.1f  minute+%5.1f  bounds %s%6.2f %6.2f  tokens %.2f  next %+.1f\n",
                                t - start, std::fmod(t - start + 3600, 60.0), c.bounds ? "" : "none ",
                                c.bounds ? c.bounds->lower : 0.0, c.bounds ? c.bounds->upper : 0.0,
                                store.budget().available(t, store.policy()),
                                store.nextFetchDate().value_or(0) - t);
                }
            }
        }
        // Runs the whole day at once, or just the last second after a trace.
        clock.advanceTo(start + duration);
        store.stop();
    }
    return figures(script, {&service});
}

// The coroutine keeps references to the service and the clock, so both must outlive the task.
QCoro::Task<void> plainPoller(ServiceDouble& service, StoreBench::SimulationClock& clock, std::stop_token stop)
{
    for (;;) {
        // The answer is ignored: errors and announced pauses don't change the rhythm, which is
        // what the store is compared with.
        service.answer(clock.now());
        auto sleeping = clock.sleep(60, stop);
        // A sleep that yields false ends the loop; this is its only way out.
        if (!co_await sleeping) {
            break;
        }
    }
}

// The plain poller's delay depends on where its minute falls against the publications:
// it runs at six phases of the minute and the figures pool them.
Figures runPlainPoller(const Script& script)
{
    // Held by pointer because each coroutine refers to its service, and a growing vector would
    // move the objects themselves. They are also needed after the loop, for the pooling.
    std::vector<std::unique_ptr<ServiceDouble>> services;
    for (double phase = 0; phase < 60; phase += 10) {
        StoreBench::SimulationClock clock(start);
        services.push_back(std::make_unique<ServiceDouble>(
            ServiceDouble{script, false, {}, 0, 0, false, false, -1, std::nullopt, {}, {}}));
        // Moves the clock before the poller starts, so with a phase of 20 it asks at 20, 80, 140 s
        // and so on.
        clock.advanceTo(start + phase);
        std::stop_source stop;
        auto task = plainPoller(*services.back(), clock, stop.get_token());
        clock.advanceTo(start + duration);
        // Asks the poller to leave its endless loop while the clock it refers to still exists.
        stop.request_stop();
    }
    std::vector<const ServiceDouble*> pooled;
    for (const auto& s : services) {
        pooled.push_back(s.get());
    }
    return figures(script, pooled);
}

void printRow(const char* name, const Figures& f)
{
    std::printf("| %-22s | %10.1f | %9.1f | %7.2f | %8zu / %-6zu | %13.1f | %14.1f |\n", name, f.meanDelay, f.p95Delay,
                f.requestsPerReading, f.shown, f.published, f.sentInsidePauseMean, f.callsInsidePauseMean);
}

void BM_PollingSimulation(benchmark::State& state)
{
    ensureApplication();
    const bool rough = state.range(0) != 0;
    // One script for all three pollers, so their rows can be compared directly.
    const Script script = Script::make(rough, 2027);
    Figures store;
    Figures unbudgeted;
    Figures plain;
    for (auto _ : state) {
        store = runStore(script, 7);
        // Same seed and script as the run above; the burst alone differs, which shows how far the
        // request budget holds the store back.
        unbudgeted = runStore(script, 7, 1000);
        plain = runPlainPoller(script);
    }
    std::printf("\n%s script, 24 simulated hours (delay in seconds from publication to the store's first feed "
                "holding the reading)\n",
                rough ? "Rough" : "Steady");
    std::printf("| poller                 | mean delay | p95 delay | req/rdg | shown / published | sent in pause | calls in pause |\n");
    printRow("glucose store", store);
    printRow("  same, budget of 1000", unbudgeted);
    printRow("fixed 60 s poller (*)", plain);
    std::printf("(*) pooled over six phases of its minute (0, 10 … 50 s); pause figures are per run\n");
    std::fflush(stdout);
    state.counters["store_mean_delay_s"] = store.meanDelay;
    state.counters["store_p95_delay_s"] = store.p95Delay;
    state.counters["store_requests_per_reading"] = store.requestsPerReading;
    state.counters["store_sent_in_pause"] = store.sentInsidePauseMean;
    state.counters["fixed_mean_delay_s"] = plain.meanDelay;
    state.counters["fixed_p95_delay_s"] = plain.p95Delay;
    state.counters["fixed_requests_per_reading"] = plain.requestsPerReading;
    state.counters["fixed_sent_in_pause"] = plain.sentInsidePauseMean;
}
// Argument 0 is the steady script and 1 the rough one. A single iteration is enough, because the
// seeds are fixed and repeating the day would give the same figures.
BENCHMARK(BM_PollingSimulation)->Arg(0)->Arg(1)->ArgNames({"rough"})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
