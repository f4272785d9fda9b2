/*
 * Describes the dashboard window's snapshots as a table of rows and turns each row into a scene. A
 * row holds a recipe for a store, not the store itself, so the data is created when the scene's
 * builder runs and is not shared between renders. dashboardScene supplies that builder: it makes
 * the store, settings and appearance, hands them to a FixtureHost and puts a DashboardView on top.
 * The small functions scenario, failed and with keep the rows short. Times are offsets from
 * fixtureDate(), which keeps readings, highlights and retries consistent with each other.
 */
#include "SnapshotKit/Dashboard/DashboardSnapshots.h"

#include "CorlaEngine/Settings/EphemeralSettingsStorage.h"
#include "FeatureDashboard/DashboardView.h"
#include "Platform/Appearance.h"
#include "SnapshotKit/Preview/PreviewStaging.h"
#include "SnapshotKit/Preview/PreviewStores.h"
#include "SnapshotKit/Scene/FixtureDate.h"
#include "SnapshotKit/Scene/FixtureHost.h"

#include <functional>

namespace SnapshotKit {

using CorlaEngine::PreviewOptions;
using CorlaEngine::PreviewStores;
using corla::CorlaError;
using corla::DemoScenario;
using FeatureDashboard::StatisticsWindow;

namespace {

using StoreRecipe = std::function<PreviewStores::Store()>;

// Rows are filled by position and may leave out trailing fields, which then take the defaults
// here. Moving a field or adding one in the middle changes the meaning of the rows in scenes().
struct DashboardScene {
    std::string name;
    StoreRecipe store;
    QSizeF size{720, 860};
    StatisticsWindow statistics = StatisticsWindow::day;
    /// Seconds before the fixture date the chart starts highlighted at.
    std::optional<double> highlightBack = std::nullopt;
    /// Seconds after the fixture date a queued retry waits until.
    std::optional<double> queuedFor = std::nullopt;
    // Changes the look or the context of one scene before the view is made; null leaves both as
    // the environment gives them.
    std::function<void(Platform::AppearanceSettings&, corla::RenderContext&)> adjust = nullptr;
};

// The builder captures the row by value, because the table it comes from is gone once scenes()
// returns.
SnapshotScene dashboardScene(const DashboardScene& d)
{
    return SnapshotScene(
        d.name, d.size, WindowChrome{QStringLiteral("Quarnel Brenlowe"), WindowChrome::ToolbarStyle::unified},
        {allSnapshotAppearances.begin(), allSnapshotAppearances.end()}, 1.2,
        [d](const SnapshotEnvironment& environment) -> std::unique_ptr<QWidget> {
            auto host = std::make_unique<FixtureHost>();
            // The view receives the store, the defaults and the appearance source by reference or
            // pointer, so the host keeps them for as long as the view may use them.
            CorlaEngine::GlucoseStore& store = host->keep(d.store());
            // The statistics period the window would remember lives in memory only.
            auto& defaults = host->keep(std::make_shared<CorlaEngine::EphemeralSettingsStorage>());
            Platform::AppearanceSettings look = environment.settings();
            corla::RenderContext context = environment.context();
            // The adjustment has to run before context.apply and before the appearance source is
            // made. A raised contrast set here then reaches both the context and the source, which
            // would otherwise disagree.
            if (d.adjust) {
                d.adjust(look, context);
            }
            context.apply(look);
            auto& appearance = host->keep(std::make_shared<Platform::ManualAppearanceSource>(look));
            FeatureDashboard::DashboardView::Options options;
            options.appearance = &appearance;
            options.context = context;
            options.pinnedStatisticsWindow = d.statistics;
            // The offset counts backwards: 3720 in the "wide" scene highlights the time 62 minutes
            // before the fixture date.
            if (d.highlightBack) {
                options.chartHighlight = fixtureDate() - *d.highlightBack;
            }
            // This offset counts forwards, so 40 queues the retry for 40 seconds after the fixture
            // date.
            if (d.queuedFor) {
                options.pendingRefresh = FeatureDashboard::PendingRefresh::queued(fixtureDate() + *d.queuedFor);
            }
            // The view does not schedule redraws of its own here; the drawing is requested through
            // onShown below.
            options.schedulesRedraws = false;
            // The unique_ptr is passed on to the host, leaving `view` as a plain pointer for the
            // callback. The cast holds because the widget passed in is exactly a DashboardView.
            auto* view = static_cast<FeatureDashboard::DashboardView*>(host->show(
                std::make_unique<FeatureDashboard::DashboardView>(store, defaults, FeatureDashboard::DashboardActions{},
                                                                  options)));
            // Drawn once the window has its size, as the application's window is.
            host->onShown = [view] { view->render(); };
            return host;
        });
}

// Returns a recipe that captures its arguments by value and builds a new store on every call.
StoreRecipe scenario(DemoScenario s, PreviewOptions options = {},
                     std::function<void(CorlaEngine::AppSettings&)> settings = nullptr)
{
    return [=] {
        PreviewStores::Settings own;
        // Separate settings are created only when there is something to change, and the change is
        // made before the store is built, so the store starts with it. Otherwise `own` stays as
        // default-constructed.
        if (settings) {
            own = std::shared_ptr<CorlaEngine::AppSettings>(CorlaEngine::AppSettings::preview());
            settings(*own);
        }
        return PreviewStores::preview(s, fixtureDate(), own, options);
    };
}

// Without a scenario the failure stands alone; with one, the store also has that scenario's
// readings to show beside the error.
StoreRecipe failed(CorlaError e, std::optional<DemoScenario> s)
{
    return [=] { return PreviewStores::previewFailed(e, s, fixtureDate()); };
}

// Starts from default options, so a row names just what differs. The change runs while the table
// is being built, not when the scene is rendered.
PreviewOptions with(const std::function<void(PreviewOptions&)>& change)
{
    PreviewOptions o;
    change(o);
    return o;
}

void mmol(CorlaEngine::AppSettings& s) { s.setUnitPreference(corla::GlucoseUnitPreference::mmolL); }

} // namespace

std::vector<SnapshotScene> DashboardSnapshots::scenes()
{
    const QSizeF page{720, 1400};
    const QSizeF wide{1240, 900};
    const auto contrast = [](Platform::AppearanceSettings& a, corla::RenderContext&) {
        a.contrast = Platform::ColorSchemeContrast::increased;
    };
    const CorlaError offline = CorlaError::network(offlineDescription);
    std::vector<DashboardScene> table;
    // Scene names come from the scenario's raw value, so a new entry in allDemoScenarios adds a
    // scene by itself, and a changed raw value renames one.
    for (const DemoScenario s : corla::allDemoScenarios) {
        table.push_back({"scenario-" + std::string(corla::rawValue(s)), scenario(s)});
    }
    table.push_back({"steady-mmol", scenario(DemoScenario::steady, {}, mmol)});
    table.push_back({"urgentLow-mmol", scenario(DemoScenario::urgentLow, {}, mmol)});
    // Same store recipe as "steady-mmol", so a difference between the two comes from the locale.
    // `adjust` is the last field, so it is set by name here instead of filling every field before
    // it.
    DashboardScene american{"steady-mmol-en-US", scenario(DemoScenario::steady, {}, mmol)};
    american.adjust = [](Platform::AppearanceSettings&, corla::RenderContext& c) {
        c.locale = QLocale(QStringLiteral("en_US"));
    };
    table.push_back(american);
    DashboardScene contrastLow{"increase-contrast-urgentLow", scenario(DemoScenario::urgentLow)};
    contrastLow.adjust = contrast;
    table.push_back(contrastLow);
    DashboardScene contrastStale{"increase-contrast-stale", scenario(DemoScenario::stale)};
    contrastStale.adjust = contrast;
    table.push_back(contrastStale);
    DashboardScene clear{"reduce-transparency", scenario(DemoScenario::risingHigh, with([](auto& o) { o.isDemo = true; }))};
    clear.adjust = [](Platform::AppearanceSettings& a, corla::RenderContext&) { a.reduceTransparency = true; };
    table.push_back(clear);
    table.push_back({"full-page", scenario(DemoScenario::steady), page, StatisticsWindow::fortnight});
    // Leaves out the period and so gets the default of one day, next to the fortnight above and
    // the week below.
    table.push_back({"full-page-24h", scenario(DemoScenario::steady), page});
    table.push_back({"full-page-7d", scenario(DemoScenario::fallingLow), page, StatisticsWindow::week});
    table.push_back({"thin-coverage", scenario(DemoScenario::steady, with([](auto& o) { o.historySpan = 10'800; })), page});
    table.push_back({"wide", scenario(DemoScenario::risingHigh), wide, StatisticsWindow::fortnight, 3720.0});
    table.push_back({"wide-signal-loss", scenario(DemoScenario::signalLoss), wide});
    // The default size and period are written out only to reach the highlight field. 12,000
    // seconds is 3 hours 20 minutes before the fixture date.
    table.push_back({"chart-scrub", scenario(DemoScenario::steady), {720, 860}, StatisticsWindow::day, 12'000.0});
    table.push_back({"span-24h", scenario(DemoScenario::steady, {}, [](CorlaEngine::AppSettings& s) {
                         s.setChartSpan(CorlaEngine::ChartSpan::twentyFourHours);
                     })});
    table.push_back({"minimum-size", scenario(DemoScenario::veryHigh), {600, 540}});
    table.push_back({"refreshing", scenario(DemoScenario::steady, with([](auto& o) { o.isRefreshing = true; }))});
    table.push_back({"demo", scenario(DemoScenario::steady, with([](auto& o) { o.isDemo = true; }))});
    table.push_back({"sensor-warming-up",
                     scenario(DemoScenario::steady, with([](auto& o) { o.sensor = PreviewSensor::warmingUp(1080); }))});
    table.push_back({"sensor-ending-soon",
                     scenario(DemoScenario::steady, with([](auto& o) { o.sensor = PreviewSensor::ending(19'200); }))});
    table.push_back(
        {"sensor-ended", scenario(DemoScenario::steady, with([](auto& o) { o.sensor = PreviewSensor::ended(7200); }))});
    table.push_back(
        {"first-reading", scenario(DemoScenario::steady, with([](auto& o) { o.historySpan = 0; })), {720, 1100}});
    // These states do not start from an ordinary scenario store, so the rows bring their own
    // recipes. fixtureDate() is called inside the recipe, at render time.
    table.push_back({"no-readings", [] { return PreviewStores::previewWithoutReadings(fixtureDate()); }});
    table.push_back({"first-sensor-warming-up", [] {
                         return PreviewStores::previewWithoutReadings(fixtureDate(), {}, PreviewSensor::warmingUp(1500));
                     }});
    table.push_back({"signed-out", [] { return PreviewStores::previewSignedOut(fixtureDate()); }});
    table.push_back({"connecting", [] { return PreviewStores::previewConnecting(std::nullopt, 0, fixtureDate()); }});
    // Differs from "connecting" in its first argument: a scenario in place of nullopt gives the
    // store earlier readings.
    table.push_back({"connecting-with-history",
                     [] { return PreviewStores::previewConnecting(DemoScenario::steady, 0, fixtureDate()); }});
    table.push_back({"failed-invalid-credentials", failed(CorlaError::invalidCredentials(), std::nullopt)});
    table.push_back({"failed-rate-limited", failed(CorlaError::rateLimited(300), std::nullopt)});
    table.push_back({"failed-terms", failed(CorlaError::termsAcceptanceRequired(), std::nullopt)});
    // The same failure as "failed-terms" with a retry waiting, so the pair shows what the queued
    // refresh changes.
    DashboardScene retrying{"failed-terms-retrying", failed(CorlaError::termsAcceptanceRequired(), std::nullopt)};
    retrying.queuedFor = 40;
    table.push_back(retrying);
    table.push_back({"failed-no-connections", failed(CorlaError::noConnectedPatients(), std::nullopt)});
    table.push_back({"failed-network", failed(offline, std::nullopt)});
    // From here on the failures come with readings, from fresh to stale and with signal loss, to
    // show an error over existing data.
    table.push_back({"failed-network-with-data", failed(offline, DemoScenario::steady)});
    table.push_back({"failed-invalid-credentials-with-data", failed(CorlaError::invalidCredentials(), DemoScenario::fallingLow)});
    table.push_back({"failed-invalid-credentials-stale", failed(CorlaError::invalidCredentials(), DemoScenario::stale)});
    table.push_back({"failed-rate-limited-with-data", failed(CorlaError::rateLimited(600), DemoScenario::stale)});
    table.push_back({"failed-server-signal-loss", failed(CorlaError::server(503, std::nullopt), DemoScenario::signalLoss)});

    // Keeps the table's order. Each scene copies its row, and no store recipe is called yet.
    std::vector<SnapshotScene> list;
    for (const DashboardScene& d : table) {
        list.push_back(dashboardScene(d));
    }
    return list;
}

} // namespace SnapshotKit
