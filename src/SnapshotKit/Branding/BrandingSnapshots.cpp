/*
 * Builds the list of scenes that show the application icon and the live tile, pairing each scene's
 * name, size and chrome with a builder that makes its page widget. Two local helpers in scenes()
 * fill in what scenes of one kind share, so an entry states only what sets it apart. The builders
 * get their content from the case functions and page functions of BrandingGallery and take the
 * appearance from the environment they are handed. Only the in-app page is fed by stores, which
 * inAppCases() stages at the date that scenes() fixed beforehand.
 */
#include "SnapshotKit/Branding/BrandingSnapshots.h"

#include "FeatureBranding/AppIcon/AppIconRenderer.h"
#include "SnapshotKit/Preview/PreviewStaging.h"
#include "SnapshotKit/Preview/PreviewStores.h"
#include "SnapshotKit/Scene/FixtureDate.h"

namespace SnapshotKit {

using CorlaEngine::PreviewStores;
using corla::CorlaError;
using corla::DemoScenario;

// Five cases come straight from a demo scenario and three from an error, each under the title the
// page shows. Every store is staged at the same `now`, so the cases agree on the current time.
std::vector<BrandingGallery::InAppCase> BrandingSnapshots::inAppCases(corla::Date now)
{
    // Used by the "Sensor warming up" case alone. That case runs the same steady scenario as
    // "Steady", so the sensor option is the only input in which the two differ.
    CorlaEngine::PreviewOptions warming;
    warming.sensor = PreviewSensor::warmingUp(1500);
    // The error cases all rest on the stale scenario, so they differ from one another only in the
    // error passed in.
    const auto failed = [now](const CorlaError& e) { return PreviewStores::previewFailed(e, DemoScenario::stale, now); };
    return {
        {QStringLiteral("Steady"), PreviewStores::preview(DemoScenario::steady, now)},
        {QStringLiteral("Urgent low"), PreviewStores::preview(DemoScenario::urgentLow, now)},
        {QStringLiteral("Stale"), PreviewStores::preview(DemoScenario::stale, now)},
        {QStringLiteral("Signal loss"), PreviewStores::preview(DemoScenario::signalLoss, now)},
        {QStringLiteral("Sensor warming up"), PreviewStores::preview(DemoScenario::steady, now, {}, warming)},
        {QStringLiteral("LibreLinkUp trouble"), failed(CorlaError::server(503, std::nullopt))},
        {QStringLiteral("Rate limited"), failed(CorlaError::rateLimited(300))},
        {QStringLiteral("Sign in again"), failed(CorlaError::invalidCredentials())},
    };
}

std::vector<SnapshotScene> BrandingSnapshots::scenes()
{
    namespace G = BrandingGallery;
    // Read once and copied into the in-app builder, so its stores are staged at this date no
    // matter when the builder runs.
    const corla::Date now = fixtureDate();
    const std::vector<SnapshotAppearance> both{allSnapshotAppearances.begin(), allSnapshotAppearances.end()};
    // This helper and the next may capture by reference because they are called only while
    // scenes() runs. The builders go into the returned scenes and can run later, so they must hold
    // `all`, `increased` and `now` by value; a reference would dangle.
    const auto window = [&](std::string name, const char* title, QSizeF size, SnapshotScene::Builder builder) {
        return SnapshotScene(std::move(name), size,
                             WindowChrome{QString::fromUtf8(title), WindowChrome::ToolbarStyle::unified}, both, 1.0,
                             std::move(builder));
    };
    // The counterpart for scenes without a window title; the two dock scenes use it.
    const auto floating = [&](std::string name, QSizeF size, SnapshotScene::Builder builder) {
        return SnapshotScene(std::move(name), size, FloatingChrome{0, false}, both, 1.0, std::move(builder));
    };
    const std::vector<DemoScenario> all{corla::allDemoScenarios.begin(), corla::allDemoScenarios.end()};
    // Maps the page's scheme to the stronger palette, so dark gives darkIncreasedContrast and any
    // other scheme lightIncreasedContrast. Only the contrast grid passes it; the other grids pass
    // nullptr and follow the page's scheme.
    const auto increased = [](Platform::ColorScheme scheme) {
        return scheme == Platform::ColorScheme::dark ? corla::PaletteVariant::darkIncreasedContrast
                                                     : corla::PaletteVariant::lightIncreasedContrast;
    };
    return {
        window("icon-1024", "App Icon \u00B7 1024 px", {1120, 1120},
               [](const SnapshotEnvironment&) { return G::iconFullSizePage(); }),
        window("icon-sizes", "App Icon \u00B7 Sizes", {1260, 1104},
               [](const SnapshotEnvironment& e) { return G::iconSizesPage({512, 256, 128, 64, 32, 16}, e.settings()); }),
        floating("dock", {980, 300},
                 [](const SnapshotEnvironment& e) {
                     // The icon is rendered inside the builder, so listing the scenes does not pay
                     // for it.
                     return G::dockPage(FeatureBranding::AppIconRenderer::image(512), e.settings());
                 }),
        floating("dock-live", {1560, 640},
                 [](const SnapshotEnvironment& e) {
                     // `false` selects mg/dL. The dock shows this hand-picked subset of six
                     // scenarios, while the two unit grids below take them all.
                     return G::liveDockPage(G::scenarioCases(false, {DemoScenario::steady, DemoScenario::fallingLow,
                                                                     DemoScenario::urgentLow, DemoScenario::veryHigh,
                                                                     DemoScenario::stale, DemoScenario::signalLoss}),
                                            e.settings());
                 }),
        window("tiles-mgdl", "Dock Tile \u00B7 mg/dL", {1340, 420},
               [all](const SnapshotEnvironment& e) {
                   return G::tileGridPage(QStringLiteral("Live Dock tile"),
                                          QStringLiteral("Every demo scenario: enlarged, then at 64, 44 and 32 pt as the "
                                                         "launcher draws it. Status colour and arrow only while the "
                                                         "reading is current."),
                                          G::scenarioCases(false, all), nullptr, 7, e.settings());
               }),
        window("tiles-mmol", "Dock Tile \u00B7 mmol/L", {1340, 420},
               [all](const SnapshotEnvironment& e) {
                   // Same scenarios and column count as the mg/dL grid, with only the unit flag
                   // turned to true, so the two pages can be compared tile by tile.
                   return G::tileGridPage(QStringLiteral("Live Dock tile \u00B7 mmol/L"),
                                          QStringLiteral("Digits are sized for the widest value of the unit, so 4,5 and "
                                                         "15,9 share one size."),
                                          G::scenarioCases(true, all), nullptr, 7, e.settings());
               }),
        window("tiles-states", "Dock Tile \u00B7 States", {1180, 1050},
               [](const SnapshotEnvironment& e) {
                   return G::tileGridPage(QStringLiteral("Dock tile states"),
                                          QStringLiteral("Signed out and connecting keep the plain icon. Anything not "
                                                         "current loses its status colour and says why; what only you "
                                                         "can fix is drawn dark."),
                                          G::stateCases(), nullptr, 6, e.settings());
               }),
        window("tiles-extremes", "Dock Tile \u00B7 Extremes", {1180, 730},
               [](const SnapshotEnvironment& e) {
                   return G::tileGridPage(QStringLiteral("Extremes"),
                                          QStringLiteral("The sensor's limits and beyond (LO, HI) in both units, and the "
                                                         "widest value each unit can show."),
                                          G::extremeCases(), nullptr, 4, e.settings());
               }),
        window("tiles-contrast", "Dock Tile \u00B7 Increase Contrast", {1180, 730},
               [increased](const SnapshotEnvironment& e) {
                   return G::tileGridPage(QStringLiteral("Increase Contrast"),
                                          QStringLiteral("The deeper status fills and stronger neutrals defined for "
                                                         "Increase Contrast."),
                                          G::contrastCases(), increased, 5, e.settings());
               }),
        window("tile-in-app", "Dock Tile \u00B7 In the App", {1240, 520},
               [now](const SnapshotEnvironment& e) { return G::inAppTilePage(inAppCases(now), e.settings()); }),
    };
}

} // namespace SnapshotKit
