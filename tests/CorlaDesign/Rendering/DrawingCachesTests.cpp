// The drawing caches are let go when windows close, while the desktop widget and the tray
// item go on drawing: nothing drawn afterwards may change, and a line being shaped on another
// thread keeps its face.
#include "CorlaDesign/Rendering/DrawingCaches.h"

#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Foundation/TabularShaper.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/LayerCache.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace corla;

namespace {

QFont digitsFont()
{
    return Font::glucoseValue(GlucoseValueSize::menuBar).qfont(96);
}

// Symbols the size of text (their thickened outlines are cached), a badged one, a number
// shaped with tabular figures (its line and face are cached) and text that Qt lays out in a
// font made before the release (its engine came from Qt's font cache).
QImage textDrawing(const QFont& kept)
{
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Symbols::paint(painter, "sensor", QRectF(2, 2, 20, 20), Qt::black);
    Symbols::paint(painter, "clock.badge.exclamationmark", QRectF(26, 2, 20, 20), Qt::black);
    const auto line = TabularLine::shape(QStringLiteral("120"), digitsFont(), 24, 0.5);
    if (line) {
        painter.drawGlyphRun(QPointF(56, 30), line->glyphs);
    }
    painter.setFont(kept);
    painter.drawText(QPointF(120, 30), QStringLiteral("mg/dL"));
    drawCachedLayer(painter, QRectF(176, 2, 20, 20), LayerKey("drawing-caches-test"),
                    [](QPainter& p) { Symbols::paint(p, "circle.fill", QRectF(176, 2, 20, 20), Qt::black); });
    painter.end();
    return image;
}

} // namespace

TEST(DrawingCaches, WhatIsDrawnAfterAReleaseEqualsWhatWasDrawnBefore)
{
    ASSERT_TRUE(TabularLine::hasTabularFigures(digitsFont())) << "the number is shaped by us, not by Qt";
    const QFont kept = Font::glucoseUnit(GlucoseValueSize::menuBar).qfont(96);
    const QImage before = textDrawing(kept);
    ASSERT_TRUE(TabularLine::shape(QStringLiteral("120"), digitsFont(), 24, 0.5));
    ASSERT_GT(LayerCache::shared().count(), 0u) << "the layer is kept";
    releaseDrawingCaches();
    EXPECT_EQ(LayerCache::shared().count(), 0u);
    EXPECT_EQ(textDrawing(kept), before);
    releaseDrawingCaches();
    releaseDrawingCaches();
    EXPECT_EQ(textDrawing(kept), before) << "released twice over";
}

TEST(DrawingCaches, ReleasingWhileAnotherThreadShapesAndOutlines)
{
    const QFont font = digitsFont();
    constexpr int lines = 300;
    std::atomic<int> shaped = 0;
    std::atomic<int> failed = 0;
    std::thread drawer([&] {
        for (int i = 0; i < lines; ++i) {
            const auto line = TabularLine::shape(QString::number(100 + i), font, 18 + i % 5, 0);
            const QPainterPath outline = Symbols::path("sensor", QRectF(0, 0, 20, 20));
            if (!line || line->glyphs.glyphIndexes().size() != 3 || outline.isEmpty()) {
                ++failed;
            }
            ++shaped;
        }
    });
    // Released all the while the other thread draws.
    while (shaped.load() < lines) {
        releaseDrawingCaches();
    }
    drawer.join();
    EXPECT_EQ(failed.load(), 0);
}
