// The three small views the skins share, drawn for real.
#include "CorlaDesign/Views/DemoTag.h"
#include "FeatureWidget/Parts/PageDots.h"
#include "FeatureWidget/Parts/WorkingIndicator.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace FeatureWidget;
using corla::RenderContext;

namespace {

// The alpha of the pixel at the centre of dot `index` (light appearance: black dots).
int dotAlpha(const QImage& image, int index)
{
    const double x = PageDots::diameter / 2 + index * (PageDots::diameter + PageDots::spacing);
    return qAlpha(image.pixel(static_cast<int>(x * 2), static_cast<int>(PageDots::diameter)));
}

} // namespace

TEST(PageDots, CurrentFaceStandsOutInItsPlace)
{
    struct Case {
        WidgetFace current;
        Platform::ColorSchemeContrast contrast;
        double currentOpacity;
        double otherOpacity;
    };
    const std::vector<Case> cases{
        {WidgetFace::value, Platform::ColorSchemeContrast::standard, 0.72, 0.22},
        {WidgetFace::graph, Platform::ColorSchemeContrast::standard, 0.72, 0.22},
        {WidgetFace::trend, Platform::ColorSchemeContrast::increased, 1.0, 0.45},
    };
    for (const Case& c : cases) {
        RenderContext context;
        context.contrast = c.contrast;
        const QImage image = corla::OffscreenRenderer::render(PageDots{c.current}, context, 2);
        ASSERT_EQ(image.size(), QSize(46, 10));
        // The primary style is itself not fully opaque: compare each dot with the current one.
        const int current = dotAlpha(image, rawValue(c.current));
        for (const WidgetFace face : allWidgetFaces) {
            const int alpha = dotAlpha(image, rawValue(face));
            const double expected = face == c.current ? 1.0 : c.otherOpacity / c.currentOpacity;
            EXPECT_NEAR(alpha, expected * current, 3) << title(face).toStdString();
        }
        EXPECT_EQ(PageDots::opacity(true, c.contrast == Platform::ColorSchemeContrast::increased), c.currentOpacity);
    }
}

TEST(WorkingIndicator, StillEllipsisInSnapshotsTurningArcOtherwise)
{
    RenderContext live;
    const auto channels = WorkingIndicator{}.animationChannels(live);
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_TRUE(channels.front().repeatsForever);

    RenderContext snapshot;
    snapshot.isSnapshotRendering = true;
    const QImage still = corla::OffscreenRenderer::render(WorkingIndicator{}, snapshot, 2);
    const QImage turning = corla::OffscreenRenderer::render(WorkingIndicator{}, live, 2);
    // The arc leaves its top-right quarter open at rest; the ellipsis has its dots on the
    // middle row and nothing at the top.
    EXPECT_NE(still, turning);
    int inkTopRow = 0;
    for (int x = 0; x < still.width(); ++x) {
        inkTopRow += qAlpha(still.pixel(x, 3)) > 0 ? 1 : 0;
    }
    EXPECT_EQ(inkTopRow, 0);
}

TEST(DemoTag, KeepsItsSingleLineSizeInANarrowPlace)
{
    const RenderContext context;
    const QSizeF size = corla::DemoTag{}.sizeThatFits(context);
    EXPECT_GT(size.width(), 20);
    EXPECT_LT(size.height(), 18);
    QImage narrow(QSize(10, 40) * 2, QImage::Format_ARGB32_Premultiplied);
    narrow.fill(Qt::transparent);
    narrow.setDevicePixelRatio(2);
    {
        QPainter painter(&narrow);
        // Drawn centred at its own width: it spills out of a place narrower than itself
        // rather than wrapping or cutting its text.
        corla::DemoTag{}.paint(painter, QRectF(0, 0, 10, 40), context);
    }
    EXPECT_GT(qAlpha(narrow.pixel(0, 40)), 0);
}
