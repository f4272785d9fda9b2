#include "FeatureWidget/Skins/Glass/GlassWidget.h"
#include "FeatureWidget/Skins/LCD/LCDWidget.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "SkinFixtures.h"
#include "TestSupport/TemporaryFolder.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>

using namespace FeatureWidget;
using namespace FeatureWidget::SkinFixtures;
using CorlaEngine::ConnectionNotice;
using CorlaEngine::WidgetSize;

// Both skins in every face, state and size, light and dark, at 1× and 2×. The pictures are
// for people; set QB_WIDGET_PNG_DIR to keep them:
//   QB_WIDGET_PNG_DIR=/tmp/widget build/debug/tests/FeatureWidget/FeatureWidgetTests --gtest_filter='SkinPictures.*'
// gives <folder>/<skin>/<appearance>/<size>-<face>-<state>@<scale>x.png. Without the folder,
// every picture is drawn once at 1× to prove the drawing.

namespace {

const ConnectionNotice offline{ConnectionNotice::Offline{corla::CorlaError::network("down"), moment - 900}};

WidgetReading withNote(WidgetReading r, ConnectionNotice n)
{
    r.note = std::move(n);
    return r;
}

struct Scene {
    QString name;
    WidgetState state;
};

std::vector<Scene> scenes()
{
    const ConnectionNotice signIn{ConnectionNotice::NeedsAttention{corla::CorlaError::invalidCredentials()}};
    std::vector<Scene> list{
        {"fresh-in-range", state(widgetReading(118, 60))},
        {"fresh-high", state(widgetReading(212, 60, corla::TrendArrow::risingQuickly))},
        {"fresh-urgent-low", state(widgetReading(48, 60, corla::TrendArrow::fallingQuickly))},
        {"fresh-lo", state(widgetReading(38, 60, corla::TrendArrow::falling))},
        {"fresh-attention", state(withNote(widgetReading(131, 60, corla::TrendArrow::stable), signIn))},
        {"stale-offline", state(withNote(widgetReading(142, 480, corla::TrendArrow::falling), offline))},
        {"stale-urgent-low", state(widgetReading(50, 420, corla::TrendArrow::falling))},
        {"signal-lost", state(widgetReading(150, 1560, corla::TrendArrow::rising))},
        {"falling", state(widgetReading(104, 120, corla::TrendArrow::falling))},
        {"connecting", state(WidgetMessage{QStringLiteral("antenna.radiowaves.left.and.right"),
                                           QStringLiteral("Connecting"), QStringLiteral("Reaching LibreLinkUp"), false,
                                           true})},
        {"sensor-ended", state(WidgetMessage::sensorEnded())},
        {"signed-out", state(WidgetSignedOut{})},
    };
    Scene mmol{"mmol", state(widgetReading(112, 60, corla::TrendArrow::rising))};
    mmol.state.unit = corla::GlucoseUnit::mmolL;
    list.push_back(mmol);
    Scene mmolStale{"mmol-stale", state(withNote(widgetReading(212, 480, corla::TrendArrow::rising), offline))};
    mmolStale.state.unit = corla::GlucoseUnit::mmolL;
    list.push_back(mmolStale);
    list.push_back({"fresh-hi", state(widgetReading(412, 60, corla::TrendArrow::risingQuickly))});
    // Every scene again with demo data: the demo tag takes room in the header.
    const std::size_t plain = list.size();
    for (std::size_t i = 0; i < plain; ++i) {
        Scene demo = list[i];
        demo.name += QStringLiteral("-demo");
        demo.state.isDemo = true;
        list.push_back(std::move(demo));
    }
    return list;
}

// The ink drawn in `image` (alpha above a trace), in the image's own points.
QRectF inkBounds(const QImage& image)
{
    int left = image.width();
    int right = -1;
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > 8) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return {};
    }
    const double r = image.devicePixelRatio();
    return {left / r, top / r, (right + 1 - left) / r, (bottom + 1 - top) / r};
}

// Calls `check` for every reading scene, appearance, size and face, with the pane's width and
// a description for failure messages.
template <typename Check>
void forEveryGlassReading(Check check)
{
    for (const Scene& scene : scenes()) {
        if (!scene.state.reading()) {
            continue;
        }
        for (bool dark : {false, true}) {
            const corla::RenderContext c = context(dark);
            for (WidgetSize size : {WidgetSize::small, WidgetSize::medium}) {
                const double width = size == WidgetSize::medium ? 364 : 170;
                for (WidgetFace face : allWidgetFaces) {
                    const std::string where = QStringLiteral("%1 %2 %3 %4")
                                                  .arg(scene.name, dark ? "dark" : "light",
                                                       size == WidgetSize::medium ? "medium" : "small", title(face))
                                                  .toStdString();
                    check(scene, GlassWidget{scene.state, face, size}, c, width, where);
                }
            }
        }
    }
}

// The ink of a header's title alone, drawn on a pane of `width` at `scale`.
QRectF titleInk(const GlassWidget& glass, const GlassWidget::Header& h, const corla::RenderContext& c, double width,
                double scale)
{
    QImage image(QSize(static_cast<int>(width * scale), static_cast<int>(170 * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    glass.paintTitle(painter, h, glass.face, c);
    painter.end();
    return inkBounds(image);
}

} // namespace

TEST(SkinPictures, EveryFaceStateAndSize)
{
    const QString kept = qEnvironmentVariable("QB_WIDGET_PNG_DIR");
    TestSupport::TemporaryFolder temporary;
    const QString folder = kept.isEmpty() ? temporary.path() : kept;
    const std::vector<double> scales = kept.isEmpty() ? std::vector<double>{1.0} : std::vector<double>{1.0, 2.0};
    for (const Scene& scene : scenes()) {
        for (bool dark : {false, true}) {
            const corla::RenderContext c = context(dark);
            for (WidgetSize size : {WidgetSize::small, WidgetSize::medium}) {
                for (WidgetFace face : allWidgetFaces) {
                    if (!scene.state.reading() && face != WidgetFace::value) {
                        continue;
                    }
                    const QString base = QStringLiteral("%1/%2/%3-%4")
                                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                  size == WidgetSize::medium ? QStringLiteral("medium") : QStringLiteral("small"),
                                                  title(face).toLower(), scene.name);
                    for (double scale : scales) {
                        const QImage lcd = corla::OffscreenRenderer::render(LCDWidget{scene.state, face, size}, c, scale);
                        const QImage pane = corla::OffscreenRenderer::render(GlassWidget{scene.state, face, size}, c, scale);
                        ASSERT_EQ(lcd.width(), static_cast<int>((size == WidgetSize::medium ? 364 : 170) * scale));
                        ASSERT_EQ(pane.size(), lcd.size());
                        const QString suffix = QStringLiteral("@%1x.png").arg(static_cast<int>(scale));
                        ASSERT_TRUE(corla::OffscreenRenderer::writePng(lcd, folder + "/lcd/" + base + suffix));
                        ASSERT_TRUE(corla::OffscreenRenderer::writePng(pane, folder + "/glass/" + base + suffix));
                    }
                }
            }
        }
    }
}

// The glass header fits at every size, face, state and appearance, with demo data and
// without: the title shrinks no further than its bounds (the medium size shows it whole), and
// no ink of it reaches past its box, where the row would cut a glyph.
TEST(SkinPictures, TheGlassHeaderFitsEverywhere)
{
    forEveryGlassReading([](const Scene& scene, const GlassWidget& glass, const corla::RenderContext& c, double width,
                            const std::string& where) {
        const QRectF row(GlassWidget::inset, GlassWidget::inset, width - 2 * GlassWidget::inset, GlassWidget::headerHeight);
        const GlassWidget::Header h = glass.header(row, glass.face, c);
        EXPECT_GE(h.titleScale, h.titleShowsUnit ? GlassWidget::smallestScaleWithUnit : GlassWidget::smallestTitleScale)
            << where;
        if (glass.isMedium()) {
            EXPECT_TRUE(h.titleShowsUnit && h.titleScale == 1.0) << where;
        }
        double itemsLeft = h.dots.left();
        for (const auto& item : {h.demo, h.caption}) {
            if (item) {
                EXPECT_LE(item->right() + GlassWidget::headerSpacing, itemsLeft + 1e-9) << where;
                itemsLeft = item->left();
            }
        }
        EXPECT_EQ(h.demo.has_value(), scene.state.isDemo) << where;
        EXPECT_LE(h.title.right() + 4 + GlassWidget::headerSpacing, itemsLeft + 1e-9) << where;
        for (double scale : {1.0, 2.0}) {
            const QRectF ink = titleInk(glass, h, c, width, scale);
            if (ink.isEmpty()) {
                continue;
            }
            EXPECT_GE(ink.left(), h.title.left() - 0.5) << where;
            EXPECT_LE(ink.right(), h.title.right() + 0.5) << where << " ink to " << ink.right() << ", room to "
                                                          << h.title.right();
            EXPECT_GE(ink.top(), h.title.top() - 4) << where;
            EXPECT_LE(ink.bottom(), h.title.bottom() + 4) << where;
        }
    });
}

// The small header keeps the unit wherever the title fits with it at no less than 0.84 of the
// medium size's title, and leaves it out only where it cannot; then the value alone shrinks as
// far as it needs. The widest titles (LO and HI with their range notes, stale marks, mmol/L)
// beside the demo tag still fit above the last bound.
TEST(SkinPictures, TheSmallGlassHeaderKeepsTheUnitWhereItFits)
{
    const corla::RenderContext c = context(false);
    const QRectF row(GlassWidget::inset, GlassWidget::inset, 170 - 2 * GlassWidget::inset, GlassWidget::headerHeight);
    const auto headerOf = [&](double mgdL, double age, corla::GlucoseUnit unit, bool demo, WidgetFace face) {
        WidgetState s = state(widgetReading(mgdL, age, corla::TrendArrow::risingQuickly), demo);
        s.unit = unit;
        const GlassWidget glass{s, face, WidgetSize::small};
        return glass.header(row, face, c);
    };
    struct Case {
        const char* what;
        double mgdL;
        double age;
        corla::GlucoseUnit unit;
        bool demo;
        WidgetFace face;
        bool showsUnit;
    };
    using corla::GlucoseUnit;
    const Case cases[] = {
        {"112 mg/dL beside the demo tag", 112, 60, GlucoseUnit::mgdL, true, WidgetFace::trend, true},
        {"6.2 mmol/L beside the demo tag", 112, 60, GlucoseUnit::mmolL, true, WidgetFace::trend, true},
        {"LO with its range note and arrow", 38, 60, GlucoseUnit::mgdL, false, WidgetFace::graph, true},
        {"HI with its range note and arrow", 412, 60, GlucoseUnit::mgdL, false, WidgetFace::graph, true},
        {"value and arrow beside the demo tag", 112, 60, GlucoseUnit::mgdL, true, WidgetFace::graph, false},
        {"stale value beside the demo tag", 118, 480, GlucoseUnit::mgdL, true, WidgetFace::trend, false},
    };
    for (const Case& k : cases) {
        const GlassWidget::Header h = headerOf(k.mgdL, k.age, k.unit, k.demo, k.face);
        EXPECT_EQ(h.titleShowsUnit, k.showsUnit) << k.what;
        if (h.titleShowsUnit) {
            EXPECT_GE(h.titleScale, GlassWidget::smallestScaleWithUnit) << k.what;
        }
    }
    for (double mgdL : {38.0, 48.0, 118.0, 388.0, 412.0}) {
        for (double age : {60.0, 480.0, 1560.0}) {
            for (GlucoseUnit unit : {GlucoseUnit::mgdL, GlucoseUnit::mmolL}) {
                for (WidgetFace face : {WidgetFace::trend, WidgetFace::graph}) {
                    const GlassWidget::Header h = headerOf(mgdL, age, unit, true, face);
                    const std::string where = QStringLiteral("%1 mg/dL, %2 s old, %3, %4")
                                                  .arg(mgdL)
                                                  .arg(age)
                                                  .arg(unit == GlucoseUnit::mmolL ? "mmol/L" : "mg/dL", title(face))
                                                  .toStdString();
                    EXPECT_LE(h.titleWidth * h.titleScale, h.title.width() + 1e-9) << where;
                    EXPECT_GE(h.titleScale, h.titleShowsUnit ? GlassWidget::smallestScaleWithUnit
                                                             : GlassWidget::smallestTitleScale)
                        << where;
                }
            }
        }
    }
}

// Nothing in the glass footer overlaps or is cut where a shorter form fits: at every size,
// face, state and appearance the chip, the age and the medium value face's change lie apart
// inside the row, and the age is whole ("1 min ago", or "1 min" beside a wide chip such as
// the small widget's "Urgent low").
TEST(SkinPictures, TheGlassFooterNeverOverlapsOrCutsTheAge)
{
    const auto overlaps = [](const QRectF& a, const QRectF& b) {
        return a.intersected(b).width() > 1e-9 && a.intersected(b).height() > 1e-9;
    };
    forEveryGlassReading([&](const Scene&, const GlassWidget& glass, const corla::RenderContext& c, double width,
                             const std::string& where) {
        const QRectF row(GlassWidget::inset, 170 - GlassWidget::inset - GlassWidget::footerHeight,
                         width - 2 * GlassWidget::inset, GlassWidget::footerHeight);
        const GlassWidget::Footer f = glass.footer(row, c);
        std::vector<QRectF> items{f.age};
        for (const auto& item : {f.chip, f.dot, f.delta}) {
            if (item) {
                items.push_back(*item);
            }
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_GE(items[i].left(), row.left() - 1e-9) << where;
            EXPECT_LE(items[i].right(), row.right() + 1e-9) << where;
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                EXPECT_FALSE(overlaps(items[i], items[j])) << where << ": items " << i << " and " << j;
            }
        }
        EXPECT_LE(f.age.right(), f.ageRoom.right() + 1e-9) << where;
        if (f.ageText) {
            EXPECT_FALSE(f.ageText->endsWith(u'…')) << where << ": " << f.ageText->toStdString();
        }
    });
    // The small widget at urgent low: the age beside the chip is whole, in its short form.
    const GlassWidget urgent{state(widgetReading(48, 60, corla::TrendArrow::fallingQuickly)), WidgetFace::value,
                             WidgetSize::small};
    const QRectF smallRow(GlassWidget::inset, 138, 170 - 2 * GlassWidget::inset, GlassWidget::footerHeight);
    const GlassWidget::Footer f = urgent.footer(smallRow, context(false));
    ASSERT_TRUE(f.chip.has_value());
    EXPECT_TRUE(f.ageText == QStringLiteral("1 min ago") || f.ageText == QStringLiteral("1 min"))
        << f.ageText.value_or(QStringLiteral("(the label)")).toStdString();
}

// A row too narrow for the title even at its smallest scale (the panel between two sizes):
// the unit and the arrow go, and the value alone shrinks to its box. It is never cut: the
// whole number is drawn, and no ink reaches the demo tag or the page dots.
TEST(SkinPictures, TheGlassTitleDropsItsArrowAndShrinksWhereNothingFits)
{
    const corla::RenderContext c = context(true);
    WidgetState s = state(widgetReading(412, 480, corla::TrendArrow::risingQuickly), true);
    s.unit = corla::GlucoseUnit::mmolL;
    for (WidgetFace face : {WidgetFace::trend, WidgetFace::graph}) {
        const GlassWidget glass{s, face, WidgetSize::small};
        const QRectF row(GlassWidget::inset, GlassWidget::inset, 100, GlassWidget::headerHeight);
        const GlassWidget::Header h = glass.header(row, face, c);
        const std::string where = title(face).toStdString();
        EXPECT_FALSE(h.titleShowsUnit) << where;
        EXPECT_FALSE(h.titleShowsArrow) << where;
        EXPECT_LT(h.titleScale, GlassWidget::smallestTitleScale) << where;
        EXPECT_LE(h.titleWidth * h.titleScale, h.title.width() + 1e-9) << where;
        ASSERT_TRUE(h.demo.has_value());
        for (double scale : {1.0, 2.0}) {
            const QRectF ink = titleInk(glass, h, c, 170, scale);
            ASSERT_FALSE(ink.isEmpty()) << where;
            EXPECT_GE(ink.left(), h.title.left() - 0.5) << where;
            EXPECT_LE(ink.right(), h.title.right() + 0.5) << where << " ink to " << ink.right() << ", room to "
                                                          << h.title.right();
            EXPECT_LT(ink.right(), h.demo->left()) << where;
        }
    }
}
