#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/DemoData.h"
#include "CorlaCore/Patient.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "SnapshotKit/Preview/PreviewSensor.h"

#include <memory>
#include <optional>
#include <vector>

namespace CorlaEngine {

/// The optional facts of a live preview store; every default is the plain live state.
struct PreviewOptions {
    /// When given, the store is failing with this error.
    std::optional<corla::CorlaError> lastError = std::nullopt;
    /// How long the failure has lasted at the preview instant (negative counts as 0).
    double failingFor = 120;
    bool isRefreshing = false;
    SnapshotKit::PreviewSensor sensor = SnapshotKit::PreviewSensor::active();
    /// Only readings at most this much older than the newest are kept (negative counts as 0).
    double historySpan = 1'209'600;
    /// Follows the demo data source (demo mode) instead of a preview source.
    bool isDemo = false;
    std::optional<corla::Patient> patient = std::nullopt;
    /// The newest reading shows exactly this value; 10 to 1000 mg/dL.
    std::optional<double> latestMgdL = std::nullopt;
    std::optional<double> readingDelay = std::nullopt;
    std::optional<double> serverClockOffset = std::nullopt;
    bool futureReadingsIgnored = false;
};

/// Glucose stores put into one exact situation in a single call, as the loop would have left
/// them, for pictures and previews: never started, persisting nothing, their clock frozen at
/// the preview instant and their back-off without jitter. The returned store keeps its
/// settings alive (a store given no settings gets in-memory ones of its own). Main thread.
struct PreviewStores {
    using Settings = std::shared_ptr<AppSettings>;
    using Store = std::shared_ptr<GlucoseStore>;

    /// Live in a demo scenario. Throws `std::invalid_argument` when `latestMgdL` is not a
    /// finite value from 10 to 1000 mg/dL.
    static Store preview(corla::DemoScenario scenario, corla::Date now, Settings settings = {},
                         PreviewOptions options = {});
    static Store previewSignedOut(corla::Date now, Settings settings = {});
    /// A first fetch in flight, optionally over saved history `savedAge` seconds old.
    static Store previewConnecting(std::optional<corla::DemoScenario> scenario, double savedAge, corla::Date now,
                                   Settings settings = {}, std::optional<corla::Patient> patient = std::nullopt);
    /// Signed in and live, but the service has no reading yet.
    static Store previewWithoutReadings(corla::Date now, Settings settings = {},
                                        SnapshotKit::PreviewSensor sensor = SnapshotKit::PreviewSensor::active());
    /// Failing with `error` for `failingFor` seconds, with a scenario's readings from before.
    static Store previewFailed(const corla::CorlaError& error, std::optional<corla::DemoScenario> scenario,
                               corla::Date now, Settings settings = {}, double failingFor = 120);

    /// The bare preview store over a source (none: signed out).
    static Store make(std::shared_ptr<corla::GlucoseDataSource> source, Settings settings, corla::Date now);

    /// Readings (oldest first) with the newest set to exactly `latestMgdL` and those of the
    /// 2.5 hours before it pulled towards it along a smootherstep; none when the target is
    /// not a finite value from 10 to 1000 mg/dL.
    static std::optional<std::vector<corla::GlucoseReading>> retargeted(std::vector<corla::GlucoseReading> readings,
                                                                        double latestMgdL);
    static constexpr double retargetSpan = 9'000;
};

} // namespace CorlaEngine
