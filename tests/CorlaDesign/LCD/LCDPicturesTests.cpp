/*
 * Renders a catalogue of LCD components to PNG files, as a smoke test and for looking at. For each
 * preset the test first collects named pictures, each a type-erased view on a panel of fixed size,
 * then renders them at both scales and writes them out. It compares no pixels: a picture passes
 * when its image is not null and its file is written. One fixed moment feeds the context, the
 * readings and the trend screens, so ages do not depend on the clock.
 */
#include "CorlaDesign/LCD/LCDGlucoseDisplay.h"
#include "CorlaDesign/LCD/LCDGraph.h"
#include "CorlaDesign/LCD/LCDPanel.h"
#include "CorlaDesign/LCD/LCDTrendRose.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include "TestSupport/TemporaryFolder.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

using namespace corla;

// Every LCD component in both presets at 1× and 2×, on its panel. Set QB_LCD_PNG_DIR to keep
// the pictures:
//   QB_LCD_PNG_DIR=/tmp/lcd build/debug/tests/CorlaDesign/CorlaDesignTests --gtest_filter='LCDPictures.*'
// gives <folder>/<preset>/<component-and-state>@<scale>x.png.

namespace {

// In seconds; the offsets below, such as 480 for eight minutes, are subtracted from it.
constexpr Date picturesMoment = 1'768'816'800;

/// A component on a screen of its own, with a margin of backplane around it.
struct OnScreen {
    AnyView content;
    LCDStyle style;
    // The size of the whole picture, reported in place of the content's own size, so the panel can
    // be larger than what it shows.
    QSizeF size;

    QSizeF sizeThatFits(const RenderContext&) const { return size; }
    void paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
    {
        // Holds back 10 points left and right and 8 above and below. A 160 × 74 picture leaves its
        // content 140 × 58.
        struct Inset {
            AnyView content;
            QSizeF sizeThatFits(const RenderContext& c) const { return content.sizeThatFits(c); }
            void paint(QPainter& p, const QRectF& r, const RenderContext& c) const
            {
                content.paint(p, r.adjusted(10, 8, -10, -8), c);
            }
            AccessibleText accessibility(const RenderContext& c) const { return content.accessibility(c); }
        };
        // The inset goes inside the panel, so the backplane still fills the full rect and only the
        // content shrinks.
        LCDPanel<Inset>{style, 14, Inset{content}}.paint(p, rect, c);
    }
    AccessibleText accessibility(const RenderContext& c) const { return content.accessibility(c); }
};

// Twelve hours at five-minute steps: 144 × 300 s = 43,200 s. The first reading falls at the start
// of the graph's span and the last 300 s before the moment.
std::vector<GlucoseReading> day()
{
    std::vector<GlucoseReading> readings;
    for (int i = 0; i < 144; ++i) {
        // Skips i = 61 to 69, which leaves 50 minutes between two neighbouring readings.
        if (i > 60 && i < 70) {
            continue; // a gap in the signal
        }
        const double t = i / 144.0;
        // The two sines keep the values between 0 and 240 around a middle of 120, so the curve
        // swings widely.
        readings.push_back({picturesMoment - 43'200 + i * 300, 120 + 80 * std::sin(t * 9) + 40 * std::sin(t * 23)});
    }
    return readings;
}

} // namespace

TEST(LCDPictures, EveryComponentInBothPresets)
{
    const QString kept = qEnvironmentVariable("QB_LCD_PNG_DIR");
    TestSupport::TemporaryFolder temporary;
    const QString folder = kept.isEmpty() ? temporary.path() : kept;
    RenderContext c;
    c.now = picturesMoment;
    c.isSnapshotRendering = true;
    // A fixed zone keeps the machine's own time zone out of the context.
    c.timeZone = QTimeZone::utc();

    for (const auto& [presetName, style] : {std::pair{QStringLiteral("lemon"), LCDStyle::lemon()},
                                            std::pair{QStringLiteral("night"), LCDStyle::night()}}) {
        std::vector<std::pair<QString, OnScreen>> pictures;
        const auto add = [&](QString name, AnyView view, QSizeF size) {
            pictures.emplace_back(std::move(name), OnScreen{std::move(view), style, size});
        };
        for (const char* text : {"112", "4,5", "12.3", "LO", "HI", "---", "8.8.8.", "-5", "%"}) {
            // Point, comma and percent sign become letters to keep the file names plain: "12.3"
            // gives digits-12p3 and "%" gives digits-x.
            add(QStringLiteral("digits-%1").arg(QString::fromUtf8(text).replace('.', 'p').replace(',', 'c').replace('%', 'x')),
                SevenSegmentDisplay(QString::fromUtf8(text), 48, style, 3), QSizeF(160, 74));
        }
        const auto display = [&](QString name, std::optional<double> mgdL, GlucoseUnit unit, Freshness f,
                                 std::optional<RangeStatus> status) {
            add("display-" + name, LCDGlucoseDisplay(mgdL, unit, f, status, 44, style, true), QSizeF(140, 110));
        };
        display("fresh-in-range", 112, GlucoseUnit::mgdL, Freshness::fresh(), RangeStatus::inRange);
        display("fresh-high", 212, GlucoseUnit::mgdL, Freshness::fresh(), RangeStatus::high);
        display("urgent-low", 48, GlucoseUnit::mgdL, Freshness::fresh(), RangeStatus::urgentLow);
        // 38 and 420 lie outside the 40 to 400 that LCDText writes as numbers, so these two
        // pictures are for the words LO and HI.
        display("lo", 38, GlucoseUnit::mgdL, Freshness::fresh(), RangeStatus::urgentLow);
        display("hi", 420, GlucoseUnit::mgdL, Freshness::fresh(), RangeStatus::veryHigh);
        // Ages are in seconds: 420 is 7 minutes, and 1500 below is 25.
        display("stale", 140, GlucoseUnit::mgdL, Freshness::stale(420), RangeStatus::inRange);
        display("signal-lost", 140, GlucoseUnit::mgdL, Freshness::signalLoss(1500), RangeStatus::inRange);
        display("no-reading", std::nullopt, GlucoseUnit::mgdL, Freshness::fresh(), std::nullopt);
        // The value goes in as mg/dL whatever the unit; 81.08 is shown as 4.5 mmol/L.
        display("mmol", 81.08, GlucoseUnit::mmolL, Freshness::fresh(), RangeStatus::inRange);
        for (TrendArrow t : allTrendArrows) {
            // The name carries the enumerator's number, so reordering TrendArrow renames these
            // files.
            add(QStringLiteral("rose-%1").arg(static_cast<int>(t)), LCDTrendIndicator(t, style), QSizeF(90, 90));
        }
        add("trend-screen-stale",
            LCDTrendScreen(GlucoseReading{picturesMoment - 480, 120, TrendArrow::falling}, picturesMoment, style), QSizeF(110, 110));
        add("trend-screen-no-reading", LCDTrendScreen(std::nullopt, picturesMoment, style), QSizeF(110, 110));
        // 43,200 s is the same stretch that day() fills.
        add("graph-24x10", LCDGraph(day(), TargetRange::standard, 43'200, picturesMoment, 24, 10, style, GlucoseUnit::mgdL),
            QSizeF(150, 90));
        add("graph-52x10", LCDGraph(day(), TargetRange::standard, 43'200, picturesMoment, 52, 10, style, GlucoseUnit::mgdL),
            QSizeF(344, 110));
        add("graph-empty", LCDGraph({}, TargetRange::standard, 43'200, picturesMoment, 24, 10, style, GlucoseUnit::mgdL),
            QSizeF(150, 90));

        for (const auto& [name, picture] : pictures) {
            for (double scale : {1.0, 2.0}) {
                const QImage image = OffscreenRenderer::render(picture, c, scale);
                ASSERT_FALSE(image.isNull()) << name.toStdString();
                ASSERT_TRUE(OffscreenRenderer::writePng(
                    image, QStringLiteral("%1/%2/%3@%4x.png").arg(folder, presetName, name).arg(static_cast<int>(scale))));
            }
        }
    }
}
