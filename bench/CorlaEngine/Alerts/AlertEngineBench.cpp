/*
 * Times an alert engine going through one day of contexts, one a minute. The contexts are built
 * once, before the timed loop; each iteration then makes a new engine, so that no state carries
 * over, and feeds it the contexts in time order. After each evaluation it also asks for the next
 * evaluation date, so both calls are in the measured time.
 */
#include "CorlaEngine/Alerts/AlertEngine.h"

#include <benchmark/benchmark.h>


#include <cmath>
#include <vector>

using namespace CorlaEngine;

namespace {

constexpr Date dayStart = 1765756800; // 2025-12-15 00:00 UTC

AlertConfiguration everyRuleOn()
{
    AlertConfiguration c;
    // Just the two fast-change rules are set here; everything else keeps the defaults of
    // AlertConfiguration.
    c.fallingFast = {true, 2, 600};
    c.risingFast = {true, 2, 1800};
    return c;
}

// One day of one-minute readings swinging through low, urgent low and high with fast changes,
// a sensor ending in the evening and a silence of an hour.
std::vector<AlertContext> dayOfContexts()
{
    std::vector<AlertContext> contexts;
    std::optional<corla::GlucoseReading> latest;
    for (int minute = 0; minute < 1440; ++minute) {
        const Date date = dayStart + 60 * minute;
        const double value = 140 + 95 * std::sin(minute / 90.0);
        // The derivative of `value` per minute. It peaks at 95/90, about 1.06, while the value
        // swings between 45 and 235.
        const double rate = 95 / 90.0 * std::cos(minute / 90.0);
        // From minute 900 to 959 `latest` keeps the reading of minute 899, so by the end of the
        // gap it is an hour older than its context.
        if (minute < 900 || minute >= 960) {
            corla::TrendArrow trend = rate <= -2  ? corla::TrendArrow::fallingQuickly
                                      : rate <= -1 ? corla::TrendArrow::falling
                                      : rate < 1   ? corla::TrendArrow::stable
                                      : rate < 2   ? corla::TrendArrow::rising
                                                   : corla::TrendArrow::risingQuickly;
            latest = corla::GlucoseReading{date, value, trend};
        }
        AlertContext c;
        c.latest = latest;
        c.rateOfChange = rate;
        c.arrivalDelay = 60;
        // Start plus 14 days of life puts the sensor's end at 20:00 UTC on the simulated day.
        c.sensor = corla::SensorInfo{"0M0017", dayStart + 20 * 3600 - 14 * 86400, 14 * 86400, 3600};
        c.patientName = "Sam";
        contexts.push_back(std::move(c));
    }
    return contexts;
}

void BM_EvaluateOneDayOfMinuteReadings(benchmark::State& state)
{
    const auto contexts = dayOfContexts();
    std::size_t alerts = 0;
    for (auto _ : state) {
        AlertEngine engine(everyRuleOn(), {}, QLocale(QStringLiteral("en_US")), QTimeZone("UTC"));
        for (std::size_t i = 0; i < contexts.size(); ++i) {
            // One minute after the context's own time, which matches the `arrivalDelay` of 60.
            const Date now = dayStart + 60 * double(i) + 60;
            auto raised = engine.evaluate(contexts[i], now);
            alerts += raised.size();
            benchmark::DoNotOptimize(engine.nextEvaluationDate(contexts[i], now));
        }
    }
    // `alerts` adds up over all iterations, and one iteration is one day, hence the division.
    state.counters["alerts/day"] = double(alerts) / double(state.iterations());
    state.counters["evaluations"] = benchmark::Counter(double(state.iterations() * contexts.size()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluateOneDayOfMinuteReadings)->Unit(benchmark::kMillisecond);

} // namespace
