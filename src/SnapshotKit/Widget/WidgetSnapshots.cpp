/*
 * Builds the floating widget's snapshot scenes from tables of states. Each table entry pairs a
 * state name with a recipe, a function that makes a preview store once it is given settings.
 * scenes() crosses the entries with skins, sizes and faces and passes each combination to scene(),
 * which settles the name and size at once but leaves settings, store, model and view to a closure.
 * They are therefore made afresh each time a scene is built.
 */
#include "SnapshotKit/Widget/WidgetSnapshots.h"

#include "CorlaEngine/Settings/AppSettings.h"
#include "FeatureWidget/Controller/WidgetPanelModel.h"
#include "FeatureWidget/Skins/Glass/GlassWidget.h"
#include "FeatureWidget/Skins/LCD/LCDWidget.h"
#include "FeatureWidget/View/FloatingWidgetView.h"
#include "Platform/Appearance.h"
#include "SnapshotKit/Preview/PreviewStaging.h"
#include "SnapshotKit/Preview/PreviewStores.h"
#include "SnapshotKit/Scene/FixtureDate.h"
#include "SnapshotKit/Scene/FixtureHost.h"

#include <functional>

namespace SnapshotKit {

using CorlaEngine::PreviewOptions;
using CorlaEngine::PreviewStores;
using CorlaEngine::WidgetSize;
using CorlaEngine::WidgetSkin;
using corla::CorlaError;
using corla::DemoScenario;
using FeatureWidget::WidgetFace;

namespace {

enum class Variant { standard, reduceTransparency, increaseContrast };

using Recipe = std::function<PreviewStores::Store(PreviewStores::Settings)>;

// Scenario and options are captured by value because the returned function runs after this call's
// arguments are gone. fixtureDate() is asked when the recipe runs, not when the list is made.
Recipe live(DemoScenario scenario, PreviewOptions options = {})
{
    return [scenario, options](PreviewStores::Settings settings) {
        return PreviewStores::preview(scenario, fixtureDate(), std::move(settings), options);
    };
}

// An absent scenario is passed on as it is, so the caller decides whether the failure comes with a
// demo scenario: offlineStale names stale, offline names none.
Recipe failed(CorlaError error, std::optional<DemoScenario> scenario)
{
    return [error, scenario](PreviewStores::Settings settings) {
        return PreviewStores::previewFailed(error, scenario, fixtureDate(), std::move(settings));
    };
}

// The widget's own skins, as the application will wear them.
FeatureWidget::WidgetSkinCatalog skins()
{
    // Both skins are filled in for every scene; the one wanted travels separately, through the
    // settings that scene() prepares.
    FeatureWidget::WidgetSkinCatalog catalog;
    catalog.glass = [](const FeatureWidget::WidgetState& state, WidgetFace face, WidgetSize size) {
        return corla::AnyView(FeatureWidget::GlassWidget{state, face, size});
    };
    catalog.lcd = [](const FeatureWidget::WidgetState& state, WidgetFace face, WidgetSize size) {
        return corla::AnyView(FeatureWidget::LCDWidget{state, face, size});
    };
    return catalog;
}

SnapshotScene scene(WidgetSkin skin, WidgetSize size, const std::string& state, WidgetFace face,
                    corla::GlucoseUnitPreference unit, Variant variant, Recipe recipe)
{
    // The name is skin, size and state, then a suffix for a face other than value and one for a
    // variant other than standard: lcd, small, mmol and trend give lcd-small-mmol-trend. The unit
    // adds nothing, so an entry with its own unit has to show it in the state, as signalLoss-mmol
    // does.
    std::string name = std::string(skin == WidgetSkin::lcd ? "lcd" : "glass") + "-"
                       + (size == WidgetSize::medium ? "medium" : "small") + "-" + state;
    if (face == WidgetFace::trend) {
        name += "-trend";
    } else if (face == WidgetFace::graph) {
        name += "-graph";
    }
    if (variant == Variant::reduceTransparency) {
        name += "-reduceTransparency";
    } else if (variant == Variant::increaseContrast) {
        name += "-increaseContrast";
    }
    const QSizeF points(size == WidgetSize::medium ? 364 : 170, 170);
    return SnapshotScene(
        name, points, FloatingChrome{24, true}, {allSnapshotAppearances.begin(), allSnapshotAppearances.end()}, 1.2,
        [=](const SnapshotEnvironment& environment) -> std::unique_ptr<QWidget> {
            // The view is handed references to the store, settings and model and a pointer to the
            // appearance source. The host keeps all four, since the shared pointers made here end
            // with this closure while the view lives on in the host.
            auto host = std::make_unique<FixtureHost>();
            std::shared_ptr<CorlaEngine::AppSettings> settings(CorlaEngine::AppSettings::preview());
            settings->setWidgetSize(size);
            settings->setWidgetSkin(skin);
            settings->setUnitPreference(unit);
            host->keep(settings);
            // Size, skin and unit are set before the recipe gets the settings, so the store is
            // made with the scene's preferences already in place.
            CorlaEngine::GlucoseStore& store = host->keep(recipe(settings));
            auto& model = host->keep(std::make_shared<FeatureWidget::WidgetPanelModel>());
            model.setFace(face);
            // Starts from the environment's look, then writes both accessibility settings
            // outright. A standard scene therefore has them off even if the environment had them
            // on.
            Platform::AppearanceSettings look = environment.settings();
            look.reduceTransparency = variant == Variant::reduceTransparency;
            look.contrast = variant == Variant::increaseContrast ? Platform::ColorSchemeContrast::increased
                                                                 : Platform::ColorSchemeContrast::standard;
            auto& appearance = host->keep(std::make_shared<Platform::ManualAppearanceSource>(look));
            host->show(std::make_unique<FeatureWidget::FloatingWidgetView>(
                store, *settings, model, FeatureWidget::WidgetActions::none(), &appearance, skins()));
            return host;
        });
}

struct Row {
    std::string state;
    std::vector<WidgetFace> faces;
    Recipe recipe;
    corla::GlucoseUnitPreference unit = corla::GlucoseUnitPreference::automatic;
};

std::string raw(DemoScenario s) { return std::string(corla::rawValue(s)); }

} // namespace

std::vector<SnapshotScene> WidgetSnapshots::scenes()
{
    using corla::GlucoseUnitPreference;
    const std::vector<WidgetFace> allFaces{WidgetFace::value, WidgetFace::trend, WidgetFace::graph};
    const std::vector<WidgetFace> valueFace{WidgetFace::value};
    // Each of these options objects changes one field and keeps the defaults for the rest, so its
    // scene departs from the plain steady scenario in that respect alone.
    PreviewOptions demo;
    demo.isDemo = true;
    PreviewOptions firstReading;
    firstReading.historySpan = 0;
    PreviewOptions warmingUp;
    warmingUp.sensor = PreviewSensor::warmingUp(1200);
    PreviewOptions sensorEnded;
    sensorEnded.sensor = PreviewSensor::ended(10'800);
    const CorlaError offline = CorlaError::network(offlineDescription);

    std::vector<Row> tableA;
    for (const DemoScenario s : {DemoScenario::steady, DemoScenario::risingHigh, DemoScenario::urgentLow,
                                 DemoScenario::veryHigh, DemoScenario::stale, DemoScenario::signalLoss}) {
        tableA.push_back({raw(s), allFaces, live(s)});
    }
    tableA.push_back({"mmol", allFaces, live(DemoScenario::fallingLow), GlucoseUnitPreference::mmolL});
    tableA.push_back({"signedOut", valueFace, [](PreviewStores::Settings settings) {
                          return PreviewStores::previewSignedOut(fixtureDate(), std::move(settings));
                      }});
    tableA.push_back({"demo", valueFace, live(DemoScenario::steady, demo)});

    struct Single {
        WidgetSize size;
        std::string state;
        WidgetFace face;
        Recipe recipe;
        GlucoseUnitPreference unit = GlucoseUnitPreference::automatic;
    };
    const auto small = WidgetSize::small;
    const auto medium = WidgetSize::medium;
    // Each entry fixes its own size and face and yields one scene per skin. The two
    // signInAgainLive entries differ only in face, and the -trend suffix keeps their names apart.
    const std::vector<Single> tableB{
        {small, "connecting", WidgetFace::value,
         [](PreviewStores::Settings settings) {
             return PreviewStores::previewConnecting(std::nullopt, 0, fixtureDate(), std::move(settings));
         }},
        {small, "invalidCredentials", WidgetFace::value, failed(CorlaError::invalidCredentials(), std::nullopt)},
        {medium, "offlineStale", WidgetFace::value, failed(offline, DemoScenario::stale)},
        {small, "warmingUp", WidgetFace::value, live(DemoScenario::steady, warmingUp)},
        {small, "signInAgain", WidgetFace::value, failed(CorlaError::invalidCredentials(), DemoScenario::stale)},
        {small, "firstReading", WidgetFace::graph, live(DemoScenario::steady, firstReading)},
        {small, "noReadings", WidgetFace::value,
         [](PreviewStores::Settings settings) {
             return PreviewStores::previewWithoutReadings(fixtureDate(), std::move(settings));
         }},
        {small, "sensorEnded", WidgetFace::value, live(DemoScenario::steady, sensorEnded)},
        {small, "termsRequired", WidgetFace::value, failed(CorlaError::termsAcceptanceRequired(), std::nullopt)},
        {small, "rateLimited", WidgetFace::value, failed(CorlaError::rateLimited(300), std::nullopt)},
        {small, "offline", WidgetFace::value, failed(offline, std::nullopt)},
        {medium, "signInAgainLive", WidgetFace::value, failed(CorlaError::invalidCredentials(), DemoScenario::steady)},
        {medium, "signInAgainLive", WidgetFace::trend, failed(CorlaError::invalidCredentials(), DemoScenario::steady)},
        {small, "signalLoss-mmol", WidgetFace::value, live(DemoScenario::signalLoss), GlucoseUnitPreference::mmolL},
    };

    // Per skin, tableA gives 7 rows with three faces and 2 with one, so 23 scenes at each of two
    // sizes, and tableB adds 14: 60 in all. Two skins make 120, and the variants at the end bring
    // the list to 124.
    std::vector<SnapshotScene> list;
    for (const WidgetSkin skin : {WidgetSkin::glass, WidgetSkin::lcd}) {
        for (const WidgetSize size : {WidgetSize::small, WidgetSize::medium}) {
            for (const Row& row : tableA) {
                for (const WidgetFace face : row.faces) {
                    list.push_back(scene(skin, size, row.state, face, row.unit, Variant::standard, row.recipe));
                }
            }
        }
        for (const Single& s : tableB) {
            list.push_back(scene(skin, s.size, s.state, s.face, s.unit, Variant::standard, s.recipe));
        }
    }
    // These names match those of tableA's glass scenes for the same scenario up to the variant
    // suffix, which alone tells them apart.
    for (const DemoScenario s : {DemoScenario::steady, DemoScenario::urgentLow}) {
        for (const Variant v : {Variant::reduceTransparency, Variant::increaseContrast}) {
            list.push_back(scene(WidgetSkin::glass, WidgetSize::medium, raw(s), WidgetFace::value,
                                 GlucoseUnitPreference::automatic, v, live(s)));
        }
    }
    return list;
}

} // namespace SnapshotKit
