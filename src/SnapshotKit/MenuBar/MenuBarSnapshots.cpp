/*
 * Builds the list of tray scenes, each a name, a size and a builder that makes its widget later.
 * Glucose stores for the popovers are described by recipes, functions that stage a store only when
 * called, so a scene gets a store of its own each time it is built. The popover variants are first
 * gathered as plain records and then turned into scenes in one loop. All scenes go through
 * floatingScene(), which gives them the same chrome and appearances. Builders outlive scenes(), so
 * they hold copies of what they need.
 */
#include "SnapshotKit/MenuBar/MenuBarSnapshots.h"

#include "SnapshotKit/MenuBar/LabelGalleries.h"
#include "SnapshotKit/MenuBar/MenuBarFixtures.h"
#include "SnapshotKit/MenuBar/PopoverGallery.h"
#include "SnapshotKit/Preview/PreviewStaging.h"
#include "SnapshotKit/Preview/PreviewStores.h"
#include "SnapshotKit/Scene/FixtureDate.h"
#include "SnapshotKit/Scene/FixtureHost.h"

#include <functional>

namespace SnapshotKit {

using CorlaEngine::ChartSpan;
using CorlaEngine::MenuBarStyle;
using CorlaEngine::MenuBarTint;
using CorlaEngine::PreviewOptions;
using CorlaEngine::PreviewStores;
using corla::CorlaError;
using corla::DemoScenario;
using Action = FeatureMenuBar::PopoverModel::Action;

namespace {

using StoreRecipe = std::function<PreviewStores::Store()>;

// Called inside the recipes, so each store staged by one gets settings of its own and a change
// made through one popover can't reach another.
PreviewStores::Settings settingsWith(corla::GlucoseUnitPreference unit)
{
    std::shared_ptr<CorlaEngine::AppSettings> settings(CorlaEngine::AppSettings::preview());
    settings->setUnitPreference(unit);
    return settings;
}

// A recipe for a scenario without failure. The arguments are copied into the closure, so a
// temporary PreviewOptions may be passed.
StoreRecipe live(DemoScenario s, PreviewOptions options = {},
                 corla::GlucoseUnitPreference unit = corla::GlucoseUnitPreference::automatic)
{
    return [=] { return PreviewStores::preview(s, fixtureDate(), settingsWith(unit), options); };
}

// A recipe for a failed connection. With a scenario the error appears over that scenario's data;
// with std::nullopt there is no scenario behind it.
StoreRecipe failed(CorlaError e, std::optional<DemoScenario> s)
{
    return [=] {
        return PreviewStores::previewFailed(e, s, fixtureDate(), settingsWith(corla::GlucoseUnitPreference::automatic));
    };
}

std::vector<SnapshotAppearance> both() { return {allSnapshotAppearances.begin(), allSnapshotAppearances.end()}; }

// The one place that sets chrome, appearances and scale for the tray's scenes; a change here
// alters all of their images.
SnapshotScene floatingScene(std::string name, QSizeF size, SnapshotScene::Builder builder)
{
    return SnapshotScene(std::move(name), size, FloatingChrome{0, false}, both(), 1.0, std::move(builder));
}

// What sets one popover scene apart. Entries are filled in by position and may stop early, so the
// order of the fields matters: a new one belongs at the end, with a default.
struct PopoverScene {
    std::string name;
    StoreRecipe store;
    ChartSpan span = ChartSpan::threeHours;
    std::optional<Action> highlighted = std::nullopt;
    // Seconds before the latest reading at which the chart is scrubbed; 3000 asks for a reading at
    // least 50 minutes older. Empty means no selection.
    std::optional<double> scrubbedBack = std::nullopt;
    /// Accessibility overrides on the popover's own appearance.
    std::function<void(Platform::AppearanceSettings&)> transform = nullptr;
};

SnapshotScene popoverScene(const PopoverScene& p)
{
    // `p` is captured by value because the record lives in a vector local to scenes(), which is
    // gone by the time the builder runs.
    return floatingScene(p.name, {440, 760}, [p](const SnapshotEnvironment& environment) -> std::unique_ptr<QWidget> {
        auto host = std::make_unique<FixtureHost>();
        Platform::AppearanceSettings look = environment.settings();
        // The override works on a copy of the environment's settings, so other scenes drawn from
        // the same environment don't see it.
        if (p.transform) {
            p.transform(look);
        }
        // The popover receives only a plain pointer to the appearance source, so the host has to
        // keep the source alive for as long as it shows the popover.
        auto& appearance = host->keep(std::make_shared<Platform::ManualAppearanceSource>(look));
        host->show(std::make_unique<PopoverSample>(p.store(), p.span, p.highlighted, p.scrubbedBack, &appearance));
        return host;
    });
}

// The end of a failure scene's name. It depends on the kind alone: two errors of one kind, say
// server errors with different status codes, would give the same name.
std::string slug(const CorlaError& e)
{
    using Kind = CorlaError::Kind;
    switch (e.kind()) {
    case Kind::rateLimited: return "rate-limited";
    case Kind::network: return "network";
    case Kind::server: return "server";
    case Kind::unsupportedAppVersion: return "app-version";
    case Kind::decoding: return "decoding";
    case Kind::invalidCredentials: return "invalid-credentials";
    case Kind::termsAcceptanceRequired: return "terms";
    case Kind::noConnectedPatients: return "no-patients";
    case Kind::missingCredentials: return "missing-credentials";
    }
    // Only a value outside the enumerators gets here.
    return "error";
}

} // namespace

std::vector<SnapshotScene> MenuBarSnapshots::scenes()
{
    using corla::GlucoseUnitPreference;
    const std::vector<MenuBarStyle> styles{MenuBarStyle::valueAndArrow, MenuBarStyle::valueOnly,
                                           MenuBarStyle::valueAndDelta, MenuBarStyle::arrowOnly};
    // The cases are staged here just to be counted; the unit doesn't change how many there are.
    // Four styles and 15 cases give 226 * 4 + 198 = 1102 by 30 * 15 + 90 = 540 points.
    const QSizeF grid = LabelGrid::size(styles.size(), MenuBarFixtures::cases(GlucoseUnitPreference::automatic).size());
    std::vector<SnapshotScene> list;
    // The outer lambda may use references, as it is called only within this function. The inner
    // one is stored in the scene, so it copies the tint, the unit and the whole list of styles.
    const auto labelGrid = [&](std::string name, MenuBarTint tint, GlucoseUnitPreference unit) {
        list.push_back(floatingScene(std::move(name), grid, [=](const SnapshotEnvironment& environment) {
            return std::make_unique<LabelGrid>(tint, unit, styles, environment.settings());
        }));
    };
    labelGrid("label-color", MenuBarTint::color, GlucoseUnitPreference::automatic);
    labelGrid("label-monochrome", MenuBarTint::monochrome, GlucoseUnitPreference::automatic);
    labelGrid("label-mmol-color", MenuBarTint::color, GlucoseUnitPreference::mmolL);
    labelGrid("label-mmol-monochrome", MenuBarTint::monochrome, GlucoseUnitPreference::mmolL);
    list.push_back(floatingScene("label-backgrounds", {1250, 600}, [](const SnapshotEnvironment& environment) {
        return std::make_unique<LabelBackgrounds>(
            std::vector<LabelBackgrounds::Row>{{"Steady", DemoScenario::steady},
                                               {"Falling low", DemoScenario::fallingLow},
                                               {"Urgent low", DemoScenario::urgentLow},
                                               {"Very high", DemoScenario::veryHigh},
                                               {"Stale", DemoScenario::stale}},
            environment.settings());
    }));
    list.push_back(floatingScene("label-pixels", {700, 680}, [](const SnapshotEnvironment& environment) {
        using S = LabelPixels::Sample;
        // Each key must equal the id of a fixture case: the raw value of a scenario, or a
        // hand-written id such as "signed-out". A misspelt key raises no error.
        return std::make_unique<LabelPixels>(
            std::vector<S>{{"steady", MenuBarStyle::valueAndArrow, MenuBarTint::color},
                           {"steady", MenuBarStyle::valueAndArrow, MenuBarTint::monochrome},
                           {"urgentLow", MenuBarStyle::valueAndArrow, MenuBarTint::color},
                           {"urgentLow", MenuBarStyle::valueAndArrow, MenuBarTint::monochrome},
                           {"risingHigh", MenuBarStyle::valueAndDelta, MenuBarTint::color},
                           {"veryHigh", MenuBarStyle::arrowOnly, MenuBarTint::color},
                           {"stale", MenuBarStyle::valueAndArrow, MenuBarTint::monochrome},
                           {"signalLoss", MenuBarStyle::valueAndArrow, MenuBarTint::monochrome},
                           {"signed-out", MenuBarStyle::valueAndArrow, MenuBarTint::monochrome},
                           {"attention", MenuBarStyle::valueAndArrow, MenuBarTint::monochrome}},
            environment.settings());
    }));

    // The popover under the panel. Strip and popover share the store made by calling the recipe on
    // the spot, so the label and the popover show the same reading.
    const auto context = [&](std::string name, DemoScenario s, MenuBarTint tint) {
        list.push_back(floatingScene(std::move(name), {980, 700}, [=](const SnapshotEnvironment& environment) {
            auto host = std::make_unique<FixtureHost>();
            auto& appearance = host->keep(std::make_shared<Platform::ManualAppearanceSource>(environment.settings()));
            host->show(std::make_unique<MenuBarInContext>(live(s)(), MenuBarStyle::valueAndArrow, tint, &appearance));
            return host;
        }));
    };
    context("context-steady", DemoScenario::steady, MenuBarTint::color);
    context("context-urgent-low", DemoScenario::urgentLow, MenuBarTint::monochrome);

    std::vector<PopoverScene> popovers;
    // Scene names follow the raw values, so a scenario added to the list gets its popover scene
    // without a change here.
    for (const DemoScenario s : corla::allDemoScenarios) {
        popovers.push_back({"popover-" + std::string(corla::rawValue(s)), live(s)});
    }
    // Starts from default options and changes only what the caller names, so an entry shows just
    // the one departure from the plain scenario.
    const auto with = [](auto change) {
        PreviewOptions o;
        change(o);
        return o;
    };
    const CorlaError offline = CorlaError::network(offlineDescription);
    popovers.push_back({"popover-mmol", live(DemoScenario::fallingLow, {}, GlucoseUnitPreference::mmolL)});
    popovers.push_back({"popover-span-24h", live(DemoScenario::risingHigh), ChartSpan::twentyFourHours});
    popovers.push_back({"popover-hover", live(DemoScenario::steady), ChartSpan::threeHours, Action::widget});
    // The highlight is spelled out as std::nullopt only to reach the field after it, the 3000
    // seconds of scrubbing.
    popovers.push_back(
        {"popover-scrubbing", live(DemoScenario::risingHigh), ChartSpan::threeHours, std::nullopt, 3000.0});
    popovers.push_back({"popover-demo", live(DemoScenario::steady, with([](auto& o) { o.isDemo = true; }))});
    popovers.push_back({"popover-refreshing", live(DemoScenario::steady, with([](auto& o) { o.isRefreshing = true; }))});
    popovers.push_back({"popover-first-reading", live(DemoScenario::steady, with([](auto& o) { o.historySpan = 0; }))});
    popovers.push_back({"popover-sensor-warming-up",
                        live(DemoScenario::steady, with([](auto& o) { o.sensor = PreviewSensor::warmingUp(1200); }))});
    popovers.push_back({"popover-sensor-ending",
                        live(DemoScenario::steady, with([](auto& o) { o.sensor = PreviewSensor::ending(18'000); }))});
    popovers.push_back({"popover-sensor-ended",
                        live(DemoScenario::steady, with([](auto& o) { o.sensor = PreviewSensor::ended(7200); }))});
    // Neither live() nor failed() covers this state, so a lambda serves as the recipe; the store
    // is still staged only when the scene is built.
    popovers.push_back({"popover-signed-out", [] {
                            return PreviewStores::previewSignedOut(
                                fixtureDate(), settingsWith(GlucoseUnitPreference::automatic));
                        }});
    popovers.push_back({"popover-connecting", [] {
                            return PreviewStores::previewConnecting(
                                std::nullopt, 0, fixtureDate(), settingsWith(GlucoseUnitPreference::automatic));
                        }});
    popovers.push_back({"popover-no-readings", [] {
                            return PreviewStores::previewWithoutReadings(
                                fixtureDate(), settingsWith(GlucoseUnitPreference::automatic));
                        }});
    // Here the error comes with a scenario, so the popover has to show trouble and readings
    // together. The failure scenes at the end of the list pass no scenario.
    popovers.push_back({"popover-offline-stale", failed(offline, DemoScenario::stale)});
    popovers.push_back({"popover-bad-sign-in-with-data", failed(CorlaError::invalidCredentials(), DemoScenario::steady)});
    popovers.push_back({"popover-server-signal-lost", failed(CorlaError::server(503, std::nullopt), DemoScenario::signalLoss)});
    popovers.push_back({"popover-reduce-transparency", live(DemoScenario::risingHigh), ChartSpan::threeHours,
                        std::nullopt, std::nullopt,
                        [](Platform::AppearanceSettings& a) { a.reduceTransparency = true; }});
    // Contrast is raised whichever appearance is being drawn; the colour scheme stays as the
    // environment set it.
    popovers.push_back({"popover-increase-contrast", live(DemoScenario::fallingLow), ChartSpan::threeHours,
                        std::nullopt, std::nullopt,
                        [](Platform::AppearanceSettings& a) { a.contrast = Platform::ColorSchemeContrast::increased; }});
    for (const CorlaError& e : previewErrors()) {
        // Missing credentials get no failure scene; the signed-out state has its own entry above.
        if (e.kind() != CorlaError::Kind::missingCredentials) {
            popovers.push_back({"popover-failed-" + slug(e), failed(e, std::nullopt)});
        }
    }
    for (const PopoverScene& p : popovers) {
        list.push_back(popoverScene(p));
    }
    return list;
}

} // namespace SnapshotKit
