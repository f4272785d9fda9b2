// The history's costs that the user waits for: restoring 14 days at launch, writing after a
// new reading, and merging a fetched 12-hour feed into 14 days of history.

#include "CorlaEngine/History/FileHistoryPersistence.h"
#include "CorlaEngine/History/HistoryMerging.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace CorlaEngine;

namespace {

constexpr double now = 1'800'000'000.0;
constexpr double spacing = 60.0; // about 20,000 readings in 14 days

std::vector<corla::GlucoseReading> fourteenDays()
{
    std::vector<corla::GlucoseReading> readings;
    // Starts one step inside the retention limit, so no reading sits right on it, and ends with a
    // reading at `now`.
    for (double t = now - historyRetention + spacing; t <= now; t += spacing)
        readings.push_back({t, 100 + std::fmod(t / 60, 80), corla::TrendArrow::stable});
    return readings;
}

// The writer thread runs a Qt event loop, which needs an application object.
void ensureApplication()
{
    // QCoreApplication keeps references to `argc` and `argv`, so these must live as long as it
    // does. Being static, everything is set up on the first call and later calls do nothing.
    static int argc = 1;
    static char name[] = "CorlaEngineBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Takes the readings by value: a caller that passes a named vector pays for a copy, which counts
// as measured time inside a loop.
HistoryArchive makeArchive(std::vector<corla::GlucoseReading> readings, double savedAt)
{
    corla::Patient patient;
    patient.id = "0b5e7c2a-1111-2222-3333-444455556666";
    patient.firstName = "Ada";
    patient.targetRange = {70, 180};
    return HistoryArchive{patient, std::move(readings), {}, savedAt, 1.5};
}

void restoreFourteenDays(benchmark::State& state)
{
    ensureApplication();
    QTemporaryDir root;
    const auto readings = fourteenDays();
    {
        // The writer is flushed and destroyed before timing starts, so the readers below have
        // nothing but the files to restore from.
        FileHistoryPersistence writer(root.path(), 120);
        writer.save(makeArchive(readings, now), false);
        writer.flush(std::chrono::seconds(60));
    }
    for (auto _ : state) {
        // A new object for each iteration, so that nothing held in memory by an earlier one can
        // shorten the load. Its construction is timed too.
        FileHistoryPersistence reader(root.path(), 120);
        // Must be the id that makeArchive sets, or there is no archive to find.
        auto archive = reader.load(std::string("0b5e7c2a-1111-2222-3333-444455556666"));
        // A missing or short archive turns the run into an error, so a partial restore can't pass
        // as a fast one.
        if (!archive || archive->readings.size() != readings.size())
            state.SkipWithError("restore lost readings");
        benchmark::DoNotOptimize(archive);
    }
    state.counters["readings"] = static_cast<double>(readings.size());
}
BENCHMARK(restoreFourteenDays)->Unit(benchmark::kMillisecond);

void writeOneChangedDay(benchmark::State& state)
{
    ensureApplication();
    QTemporaryDir root;
    auto readings = fourteenDays();
    FileHistoryPersistence persistence(root.path(), 120);
    // Puts the full history on disk first, so the loop measures saves that follow one new reading
    // and not the first full write.
    persistence.save(makeArchive(readings, now), false);
    persistence.flush(std::chrono::seconds(60));
    double t = now;
    for (auto _ : state) {
        t += spacing;
        readings.push_back({t, 120, corla::TrendArrow::rising});
        persistence.save(makeArchive(readings, now), false);
        // Waits for the writer thread; without this the loop would time little more than handing
        // the archive over.
        persistence.flush(std::chrono::seconds(60));
    }
}
BENCHMARK(writeOneChangedDay)->Unit(benchmark::kMillisecond);

void mergeTwelveHourFeed(benchmark::State& state)
{
    const auto history = fourteenDays();
    std::vector<corla::GlucoseReading> feed;
    // One reading every 5 minutes, 145 in all. The shift of 30 s puts them halfway between the
    // history's minutes, so no date occurs twice, and the last one, at `now` + 30, is newer than
    // the whole history.
    for (double t = now - 12 * 3600 + 30; t <= now + spacing; t += 5 * spacing)
        feed.push_back({t, 130, corla::TrendArrow::falling});
    for (auto _ : state) {
        auto merged = appendingReadings(feed, history, now + spacing);
        benchmark::DoNotOptimize(merged);
    }
    state.counters["history"] = static_cast<double>(history.size());
    state.counters["feed"] = static_cast<double>(feed.size());
}
BENCHMARK(mergeTwelveHourFeed)->Unit(benchmark::kMicrosecond);

} // namespace
