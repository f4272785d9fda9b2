/*
 * Stages glucose stores at a single fixed instant, so that a gallery can walk through the label's
 * states row by row. The demo scenarios come first, keyed by their raw value; the sensor,
 * connection and account states follow under hand-written keys. One `now` is read at the start and
 * handed to each store, so all rows agree on the time and differ only in state.
 */
#include "SnapshotKit/MenuBar/MenuBarFixtures.h"

#include "SnapshotKit/Preview/PreviewStaging.h"
#include "SnapshotKit/Scene/FixtureDate.h"

namespace SnapshotKit {

using CorlaEngine::PreviewOptions;
using CorlaEngine::PreviewStores;
using corla::CorlaError;
using corla::DemoScenario;

std::string MenuBarFixtures::title(DemoScenario scenario)
{
    switch (scenario) {
    case DemoScenario::steady: return "Steady";
    case DemoScenario::risingHigh: return "Rising high";
    case DemoScenario::fallingLow: return "Falling low";
    case DemoScenario::urgentLow: return "Urgent low";
    case DemoScenario::veryHigh: return "Very high";
    case DemoScenario::stale: return "Stale (9 min)";
    case DemoScenario::signalLoss: return "Signal lost (47 min)";
    }
    // Reached only by a value outside the enumerators, which gets an empty title.
    return {};
}

std::vector<MenuBarFixtures::Case> MenuBarFixtures::cases(corla::GlucoseUnitPreference unit)
{
    const corla::Date now = fixtureDate();
    const auto settingsFor = [unit] {
        std::shared_ptr<CorlaEngine::AppSettings> settings(CorlaEngine::AppSettings::preview());
        settings->setUnitPreference(unit);
        return settings;
    };
    std::vector<Case> list;
    for (const DemoScenario s : corla::allDemoScenarios) {
        // Galleries find a case by this raw value, so changing one in the enum also breaks the
        // lists that name it, such as the samples of the label-pixels scene.
        list.push_back({std::string(corla::rawValue(s)), title(s), PreviewStores::preview(s, now, settingsFor())});
    }
    const auto shared = settingsFor();
    PreviewOptions warming;
    warming.sensor = PreviewSensor::warmingUp(1200);
    PreviewOptions ended;
    ended.sensor = PreviewSensor::ended(7200);
    // No scenario goes in beside the error, so these rows show a failure with no demo readings
    // behind it.
    const auto failed = [&](const CorlaError& e) { return PreviewStores::previewFailed(e, std::nullopt, now, shared); };
    list.push_back({"warming-up", "Sensor warming up", PreviewStores::preview(DemoScenario::steady, now, shared, warming)});
    list.push_back({"sensor-ended", "Sensor ended", PreviewStores::preview(DemoScenario::steady, now, shared, ended)});
    list.push_back({"connecting", "Connecting", PreviewStores::previewConnecting(std::nullopt, 0, now, shared)});
    list.push_back({"offline", "Offline, no data", failed(CorlaError::network(offlineDescription))});
    list.push_back({"service", "Service trouble", failed(CorlaError::server(503, "Service Unavailable"))});
    list.push_back({"paused", "Sign-ins paused", failed(CorlaError::rateLimited(300))});
    list.push_back({"attention", "Needs attention", failed(CorlaError::invalidCredentials())});
    list.push_back({"signed-out", "Signed out", PreviewStores::previewSignedOut(now, shared)});
    return list;
}

} // namespace SnapshotKit
