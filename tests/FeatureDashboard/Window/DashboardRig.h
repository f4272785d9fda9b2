#pragma once

// A dashboard view over a real glucose store on a virtual clock, with the actions it asks
// for recorded, drawn for a fixed moment.
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "CorlaCore/DemoData.h"
#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/LocalCalendar.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaEngine/Settings/EphemeralSettingsStorage.h"
#include "FeatureDashboard/DashboardView.h"
#include "FeatureDashboard/Views/DashboardContent.h"
#include "FeatureDashboard/Views/StatisticsSection.h"

#include <QDir>
#include <QImage>
#include <QTimeZone>

#include <memory>
#include <string>
#include <vector>

namespace DashboardTest {

using namespace StoreTest;
using FeatureDashboard::DashboardView;

struct Rig {
    Harness h;
    CorlaEngine::EphemeralSettingsStorage defaults;
    std::vector<std::string> calls;
    std::unique_ptr<DashboardView> view;

    FeatureDashboard::DashboardActions actions()
    {
        return {
            [this] { calls.push_back("openSettings"); },
            [this] { calls.push_back("signIn"); },
            [this] { calls.push_back("startDemo"); },
            [this](bool visible) {
                calls.push_back(visible ? "showWidget" : "hideWidget");
                h.settings->setShowsFloatingWidget(visible);
            },
        };
    }

    DashboardView& make(DashboardView::Options options = {}, bool dark = false)
    {
        options.schedulesRedraws = false;
        corla::RenderContext context;
        context.colorScheme = dark ? corla::ColorScheme::dark : corla::ColorScheme::light;
        context.timeZone = QTimeZone::utc();
        context.isSnapshotRendering = true;
        options.context = context;
        view = std::make_unique<DashboardView>(*h.store, defaults, actions(), std::move(options));
        settle();
        return *view;
    }

    // Store signals reach the view on the next turn of the event loop.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            TestSupport::processEvents();
        }
    }

    // The window drawn at 2×, at `size` points.
    QImage picture(QSize size)
    {
        view->resize(size);
        view->show();
        settle();
        view->render();
        settle();
        // The statistics arrive from the thread pool.
        if (view->content() != nullptr && view->content()->statistics() != nullptr
            && view->content()->statistics()->isVisible()) {
            waitUntil([this] { return view->content()->statistics()->shown().has_value(); });
            settle();
        }
        QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        view->QWidget::render(&image);
        return image;
    }
};

// Keeps a picture when QB_DASHBOARD_PNG_DIR names a folder.
inline void keep(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QB_DASHBOARD_PNG_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(corla::OffscreenRenderer::writePng(image, QDir(folder).filePath(name + QStringLiteral("@2x.png"))));
    }
}

// A person with a sensor 9 days into its 14.
inline corla::Patient personWithSensor()
{
    corla::Patient p = person();
    p.sensor = corla::SensorInfo{"3MH0123ABC", t0 - 9 * 86'400.0 - 3600, 14 * 86'400.0, 3600};
    return p;
}

// Readings of a demo scenario: `days` of history ending `age` seconds before t0, the newest
// the scenario's current value.
inline std::vector<GlucoseReading> demoReadings(corla::DemoScenario scenario, double days, double age = 0)
{
    auto readings = corla::demo::history(scenario, days, t0, corla::fixedOffsetCalendar(0));
    // The scenario's own current age is replaced by the one asked for.
    const double shift = (t0 - age) - readings.back().date;
    for (GlucoseReading& r : readings) {
        r.date += shift;
    }
    readings.back().trend = corla::demo::profile(scenario).trend;
    return readings;
}

// A store that is live with `days` of a scenario's readings, the newest `age` seconds old.
inline void live(Harness& h, corla::DemoScenario scenario, double days = 14, double age = 60,
                 std::optional<double> newestValue = std::nullopt)
{
    auto readings = demoReadings(scenario, days, age);
    if (newestValue) {
        readings.back().mgdL = *newestValue;
    }
    h.store->stage(personWithSensor(), readings, t0);
    GlucoseFeed f;
    f.patient = personWithSensor();
    f.current = readings.back();
    f.history.assign(readings.end() - std::min<std::ptrdiff_t>(144, static_cast<std::ptrdiff_t>(readings.size())), readings.end() - 1);
    h.store->applyFeed(f);
}

} // namespace DashboardTest
