#include "CorlaDesign/Chart/Views/GlucoseChartBody.h"
#include "CorlaDesign/Chart/Views/GlucoseChartHost.h"
#include "CorlaDesign/Chart/Model/SeriesGeometry.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include "../ChartScenes.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace corla;
using namespace corla::ChartScenes;

// The chart, the time-in-range bar and the tiles drawn offscreen. The checks look at a few
// pixels that matter; the pictures are for people: set QB_CHART_PNG_DIR to a folder and run
//   QB_CHART_PNG_DIR=/tmp/chart-pngs build/debug/tests/CorlaDesignTests --gtest_filter='ChartRender.*'
// to get every scene in all four appearances at 1× and 2×, as
// <folder>/<appearance>/<scene>@<scale>x.png.

namespace {

RenderContext snapshotContext(PaletteVariant variant)
{
    RenderContext c = RenderContext::forVariant(variant);
    c.now = moment;
    c.isSnapshotRendering = true;
    c.timeZone = QTimeZone::utc();
    return c;
}

QColor background(PaletteVariant variant) { return color(CorlaColor::card, variant); }

QColor pixelAt(const QImage& image, QPointF point, double scale)
{
    return QColor(image.pixel(static_cast<int>(point.x() * scale), static_cast<int>(point.y() * scale)));
}

int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

QColor composite(const QColor& over, double opacity, const QColor& base)
{
    const auto mix = [opacity](int a, int b) { return static_cast<int>(std::lround(b + (a - b) * opacity)); };
    return {mix(over.red(), base.red()), mix(over.green(), base.green()), mix(over.blue(), base.blue())};
}

QColor band(RangeStatus status, PaletteVariant variant)
{
    return GlucosePalette::color(GlucoseColorRole::fill, status, variant);
}

} // namespace

TEST(ChartRender, EveryScene)
{
    const QString kept = qEnvironmentVariable("QB_CHART_PNG_DIR");
    TestSupport::TemporaryFolder temporary;
    const QString folder = kept.isEmpty() ? temporary.path() : kept;
    std::vector<Scene> all = scenes();
    for (Scene& s : statisticScenes()) {
        all.push_back(std::move(s));
    }
    for (PaletteVariant v : allPaletteVariants) {
        if (kept.isEmpty() && v != PaletteVariant::light && v != PaletteVariant::dark) {
            continue; // without a folder to keep, two appearances prove the drawing
        }
        const RenderContext c = snapshotContext(v);
        for (const Scene& scene : all) {
            ASSERT_GT(scene.size.height(), 0) << scene.name.toStdString();
            for (double scale : {1.0, 2.0}) {
                const QImage image = OffscreenRenderer::render(scene.view, c, scale, scene.size, background(v));
                ASSERT_EQ(image.width(), static_cast<int>(std::ceil(scene.size.width() * scale)));
                if (!kept.isEmpty()) {
                    const QString path = QStringLiteral("%1/%2/%3@%4x.png")
                                             .arg(folder, QString::fromUtf8(rawValue(v).data()), scene.name)
                                             .arg(scale);
                    ASSERT_TRUE(OffscreenRenderer::writePng(image, path)) << path.toStdString();
                }
            }
        }
    }
}

TEST(ChartRender, BandLineColoursAndGaps)
{
    // A flat line in range for an hour, a gap of 40 minutes, then a flat line very high.
    std::vector<GlucoseReading> readings;
    for (Date d = moment - 3 * 3600 + 300; d <= moment - 7200; d += 300) {
        readings.push_back({d, 120, std::nullopt});
    }
    for (Date d = moment - 4800; d <= moment - 60; d += 300) {
        readings.push_back({d, 320, std::nullopt});
    }
    const GlucoseChart c = chart(readings, GlucoseChart::Style::full, 3 * 3600, "Glucose");
    const QSizeF size = sizeOf(c.style);
    for (PaletteVariant v : {PaletteVariant::light, PaletteVariant::dark, PaletteVariant::darkIncreasedContrast}) {
        const RenderContext ctx = snapshotContext(v);
        const double scale = 2;
        const QImage image = OffscreenRenderer::render(c, ctx, scale, size, background(v));
        const GlucoseChartBody body = c.body(ctx, std::nullopt);
        const auto layout = body.layout(QRectF(QPointF(0, 0), size), ctx);
        const auto proxy = ChartProxy::forModel(body.model, layout.plot);
        const auto at = [&](Date d, double value) {
            return QPointF(layout.plot.left() + *proxy.positionForX(d), layout.plot.top() + *proxy.positionForY(value));
        };
        // The line takes the colour of its band: in range at 120, very high at 320.
        EXPECT_LE(distance(pixelAt(image, at(moment - 9000, 120), scale), band(RangeStatus::inRange, v)), 8)
            << rawValue(v);
        EXPECT_LE(distance(pixelAt(image, at(moment - 3000, 320), scale), band(RangeStatus::veryHigh, v)), 8)
            << rawValue(v);
        // The target band behind the gap, and no line across the gap.
        const QColor bandColour = composite(band(RangeStatus::inRange, v), GlucoseChartBody::bandOpacity(v), background(v));
        const QPointF inGap = at(moment - 6000, 120);
        EXPECT_LE(distance(pixelAt(image, inGap, scale), bandColour), 3) << rawValue(v);
        for (double value : {150.0, 200.0, 250.0, 300.0}) {
            const QColor seen = pixelAt(image, at(moment - 6000, value), scale);
            EXPECT_GT(distance(seen, band(RangeStatus::high, v)), 40) << value;
            EXPECT_GT(distance(seen, band(RangeStatus::veryHigh, v)), 40) << value;
        }
    }
}

TEST(ChartRender, HairlinesLandOnWholePixels)
{
    const GlucoseChart c = chart(recent(3, [](Date) { return 120.0; }), GlucoseChart::Style::full, 3 * 3600);
    const QSizeF size = sizeOf(c.style);
    const RenderContext ctx = snapshotContext(PaletteVariant::light);
    const QImage image = OffscreenRenderer::render(c, ctx, 2, size, Qt::white);
    const GlucoseChartBody body = c.body(ctx, std::nullopt);
    const auto layout = body.layout(QRectF(QPointF(0, 0), size), ctx);
    const SeriesGeometry g(body.model, ChartProxy::forModel(body.model, layout.plot), layout.plot);
    // The high target guide: 1 point, two device pixels, centred on a pixel boundary: two
    // rows of full colour, the rows around them untouched.
    const PixelGrid grid{QPointF(0, 0), 2};
    const double y = grid.snapY(g.guides[1].y, 1);
    ASSERT_DOUBLE_EQ(std::fmod(y * 2, 1.0), 0);
    const int row = static_cast<int>(y * 2);
    const int x = static_cast<int>((layout.plot.left() + 8) * 2);
    const QColor high = band(RangeStatus::high, PaletteVariant::light);
    EXPECT_LE(distance(QColor(image.pixel(x, row - 1)), high), 2);
    EXPECT_LE(distance(QColor(image.pixel(x, row)), high), 2);
    EXPECT_GT(distance(QColor(image.pixel(x, row - 2)), high), 40);
    EXPECT_GT(distance(QColor(image.pixel(x, row + 1)), high), 40);
}

namespace {
void press(QWidget& w, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}
} // namespace

TEST(GlucoseChartHost, KeysStepTheSelectionOfTheFullChart)
{
    GlucoseChart c = chart(recent(1, [](Date) { return 120.0; }), GlucoseChart::Style::full, 3 * 3600, "Glucose");
    RenderContext ctx = snapshotContext(PaletteVariant::light);
    ctx.serviceClockOffset = 30; // readings are 30 s ahead on the service's clock
    GlucoseChartHost host(c);
    host.setContext(ctx);
    host.resize(640, 292);
    EXPECT_EQ(host.focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(host.accessibleText().label, "Glucose chart");
    EXPECT_TRUE(host.accessibleText().value.startsWith("Last 3 hours. Lowest 120 milligrams per deciliter"));

    std::vector<std::optional<double>> seen;
    QObject::connect(&host, &GlucoseChartHost::selectionChanged, [&](std::optional<double> d) { seen.push_back(d); });
    const Date newest = c.readings.back().date;
    EXPECT_TRUE(host.handleKey(ChartKeyboard::Key::left));
    EXPECT_EQ(host.selectedDate(), newest); // the reading's own date, not the local one
    press(host, Qt::Key_Left);
    EXPECT_EQ(host.selectedDate(), newest - 300);
    press(host, Qt::Key_Right);
    press(host, Qt::Key_Right); // at the newest: unchanged, still used
    EXPECT_EQ(host.selectedDate(), newest);
    press(host, Qt::Key_Escape);
    EXPECT_FALSE(host.selectedDate());
    EXPECT_FALSE(host.handleKey(ChartKeyboard::Key::escape)); // nothing to clear: travels on
    EXPECT_EQ(seen.size(), 4U);

    // The compact chart takes no keys and no focus.
    c.style = GlucoseChart::Style::compact;
    host.setChart(c);
    EXPECT_EQ(host.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(host.handleKey(ChartKeyboard::Key::left));
    EXPECT_FALSE(host.selectedDate());
}

TEST(GlucoseChartHost, HoverSelectsTheNearestReadingAndRestsOnTheHighlight)
{
    GlucoseChart c = chart(recent(3, [](Date) { return 120.0; }), GlucoseChart::Style::compact, 3 * 3600);
    const Date highlighted = c.readings[10].date;
    c.highlightedDate = highlighted;
    const RenderContext ctx = snapshotContext(PaletteVariant::light);
    GlucoseChartHost host(c);
    host.setContext(ctx);
    host.resize(300, 146);
    EXPECT_EQ(host.selectedDate(), highlighted); // from the first render on

    const GlucoseChartBody body = c.body(ctx, std::nullopt);
    const auto layout = body.layout(QRectF(0, 0, 300, 146), ctx);
    const auto proxy = ChartProxy::forModel(body.model, layout.plot);
    const Date target = c.readings[20].date;
    const double x = layout.plot.left() + *proxy.positionForX(target + 40);
    host.hoverAt(QPointF(x, layout.plot.bottom() + 3)); // 3 points below the plot: still inside
    EXPECT_EQ(host.selectedDate(), target);
    host.hoverAt(QPointF(x, layout.plot.bottom() + 5)); // 5 points: the hover ends
    EXPECT_EQ(host.selectedDate(), highlighted);

    // With a caller's selection: hover writes it, and leaving clears it.
    std::optional<Date> external;
    c.selection = GlucoseChart::SelectionBinding{[&] { return external; }, [&](std::optional<Date> d) { external = d; }};
    host.setChart(c);
    host.hoverAt(QPointF(x, layout.plot.center().y()));
    EXPECT_EQ(external, target);
    host.hoverAt(std::nullopt);
    EXPECT_FALSE(external);
    EXPECT_EQ(host.selectedDate(), highlighted); // the chart's own selection still shows
}
