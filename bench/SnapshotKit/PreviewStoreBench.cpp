/*
 * Times building and releasing a preview store, once for the steady scenario and once with a
 * network error over the stale one. Both benchmarks call app() before their timed loop, so the Qt
 * application object already exists and its construction is not measured.
 */
#include "SnapshotKit/Preview/PreviewStores.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// Building one preview store, as every scene does for each rendering. Must stay within 5 ms.

namespace {

constexpr corla::Date moment = 1'793'279'250;

QCoreApplication& app()
{
    // QCoreApplication keeps references to argc and argv, so they are static and outlive the
    // application object.
    static int argc = 1;
    static char name[] = "PreviewStoreBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

void liveSteady(benchmark::State& state)
{
    app();
    for (auto _ : state) {
        auto store = CorlaEngine::PreviewStores::preview(corla::DemoScenario::steady, moment);
        benchmark::DoNotOptimize(store.get());
    }
}
BENCHMARK(liveSteady)->Unit(benchmark::kMillisecond);

void failingOverStale(benchmark::State& state)
{
    app();
    for (auto _ : state) {
        auto store = CorlaEngine::PreviewStores::previewFailed(corla::CorlaError::network("offline"),
                                                               corla::DemoScenario::stale, moment, {}, 3600);
        benchmark::DoNotOptimize(store.get());
    }
}
BENCHMARK(failingOverStale)->Unit(benchmark::kMillisecond);

} // namespace
