#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaDesign/Foundation/Symbols.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace corla;

namespace {
// Every symbol name the reading views, chips, labels, sensor view, error banner, empty
// states, the tray item's popover and the notices draw. (The dashboard notices also check
// their own names against the table, so a new card can't come with an empty circle.)
const char* const namesInUse[] = {
    "arrow.clockwise",
    "arrow.down.right",
    "arrow.up.right",
    "bell.badge",
    "bell.fill",
    "bell.slash",
    "calendar.badge.exclamationmark",
    "chart.line.downtrend.xyaxis",
    "clock.arrow.circlepath",
    "exclamationmark",
    "gearshape",
    "iphone.radiowaves.left.and.right",
    "macwindow",
    "power",
    "sensor",
    "speaker.slash",
    "widget.small",
    "antenna.radiowaves.left.and.right",
    "antenna.radiowaves.left.and.right.slash",
    "arrow.triangle.2.circlepath",
    "chart.xyaxis.line",
    "checkmark.circle.fill",
    "circle.bottomhalf.filled",
    "circle.fill",
    "circle.tophalf.filled",
    "clock",
    "clock.badge.exclamationmark",
    "exclamationmark.bubble",
    "exclamationmark.circle.fill",
    "exclamationmark.icloud",
    "exclamationmark.triangle.fill",
    "hourglass",
    "iphone.badge.exclamationmark",
    "lock.badge.clock",
    "pause.circle",
    "person.2.slash",
    "person.crop.circle.badge.exclamationmark",
    "person.crop.circle.badge.questionmark",
    "sensor.tag.radiowaves.forward",
    "sensor.tag.radiowaves.forward.fill",
    "testtube.2",
    "wifi.exclamationmark",
    "wifi.slash",
    "xmark.circle",
    // The design catalogue's contrast marks, readings tile and sign-in empty state.
    "checkmark",
    "xmark",
    "waveform",
    "person.crop.circle.badge.plus",
};

int inkedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return n;
}
} // namespace

TEST(Symbols, EveryNameInUseHasAGlyphThatDrawsInsideItsBox)
{
    ASSERT_TRUE(Symbols::iconFontAvailable()) << "fonts-material-design-icons-iconfont missing";
    const QRectF box(10, 20, 32, 32);
    for (const char* name : namesInUse) {
        ASSERT_TRUE(Symbols::contains(name)) << name;
        const QPainterPath path = Symbols::path(name, box);
        ASSERT_FALSE(path.isEmpty()) << name;
        const QRectF bounds = path.boundingRect();
        EXPECT_TRUE(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(bounds)) << name;
        // Tall and thin glyphs (the exclamation mark) count: half the box one way or the other.
        EXPECT_GT(std::max(bounds.width(), bounds.height()), 0.5 * 32) << name << ": a real glyph, not a dot";

        QImage image = OffscreenRenderer::canvas(QSizeF(32, 32), 1, Qt::transparent);
        QPainter painter(&image);
        Symbols::paint(painter, name, QRectF(0, 0, 32, 32), Qt::black);
        painter.end();
        EXPECT_GT(inkedPixels(image), 40) << name;
    }
    for (RangeStatus s : allRangeStatuses) {
        EXPECT_TRUE(Symbols::contains(symbolName(s)));
    }
    EXPECT_FALSE(Symbols::contains("no.such.symbol"));
    EXPECT_TRUE(Symbols::path("no.such.symbol", box).isEmpty());
}

TEST(Symbols, BadgesAndHalvesAreDistinctShapes)
{
    const QRectF box(0, 0, 48, 48);
    const QPainterPath clock = Symbols::path("clock", box);
    const QPainterPath delayed = Symbols::path("clock.badge.exclamationmark", box);
    // A point on the clock's rim, inside the ring cut around the badge.
    const double angle = 10 * M_PI / 180;
    const QPointF rim((0.5 + 0.375 * std::cos(angle)) * 48, (0.5 + 0.375 * std::sin(angle)) * 48);
    EXPECT_TRUE(clock.contains(rim));
    EXPECT_FALSE(delayed.contains(rim)) << "the badge's corner is cut out of the clock";
    EXPECT_TRUE(delayed.contains(QPointF(0.79 * 48 - 0.18 * 48, 0.79 * 48))) << "the badge disc";

    const QPainterPath top = Symbols::path("circle.tophalf.filled", box);
    const QPainterPath bottom = Symbols::path("circle.bottomhalf.filled", box);
    EXPECT_TRUE(top.contains(QPointF(24, 16)));
    EXPECT_FALSE(top.contains(QPointF(24, 32)));
    EXPECT_TRUE(bottom.contains(QPointF(24, 32)));
    EXPECT_FALSE(bottom.contains(QPointF(24, 16)));
}

// An ended sensor is a ring, one at work a disc: the two symbols differ at the sensor's
// middle, and both carry the same two waves.
TEST(Symbols, EndedAndActiveSensorsDiffer)
{
    const QRectF box(0, 0, 240, 240);
    const QPainterPath ended = Symbols::path("sensor.tag.radiowaves.forward", box);
    const QPainterPath active = Symbols::path("sensor.tag.radiowaves.forward.fill", box);
    const QPointF sensorMiddle(75, 120);
    EXPECT_TRUE(active.contains(sensorMiddle));
    EXPECT_FALSE(ended.contains(sensorMiddle));
    EXPECT_TRUE(ended.contains(QPointF(75, 120 - 44))) << "the ring";
    for (const QPointF wave : {QPointF(75 + 95, 120), QPointF(75 + 130, 120)}) {
        EXPECT_TRUE(ended.contains(wave));
        EXPECT_TRUE(active.contains(wave));
    }
}

// A symbol starts and ends on whole device pixels wherever it is asked to go, so its
// edges are not smeared over two pixels: at 1x the glyph's ink begins on the pixel the
// snapped box begins on, whether the box starts at x = 10 or x = 10.4.
TEST(Symbols, DrawnOnWholePixels)
{
    QImage a = OffscreenRenderer::canvas(QSizeF(40, 30), 1, Qt::transparent);
    QImage b = OffscreenRenderer::canvas(QSizeF(40, 30), 1, Qt::transparent);
    for (auto [image, left] : {std::pair{&a, 10.0}, std::pair{&b, 10.4}}) {
        QPainter painter(image);
        OffscreenRenderer::preparePainter(painter);
        Symbols::paint(painter, "circle.fill", QRectF(left, 5, 16, 16), Qt::black);
    }
    EXPECT_EQ(a, b) << "a fraction of a pixel does not change the picture";
}
