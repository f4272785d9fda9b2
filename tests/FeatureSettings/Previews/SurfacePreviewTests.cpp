// The surface previews: what the tray label, the live icon and the widget are told for a
// glance reading, how the miniatures frame them, and pictures of every style, tint, skin and
// size in light and dark at 1× and 2×. With QB_PREVIEW_PNG_DIR set, the pictures are kept
// there as "previews-<surface>-<light|dark>@<scale>x.png".
#include "FeatureSettings/Previews/SurfaceThumbnails.h"
#include "FeatureSettings/support/TestSurfaceArt.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace FeatureSettings;
using CorlaEngine::MenuBarStyle;
using CorlaEngine::MenuBarTint;
using CorlaEngine::WidgetSize;
using CorlaEngine::WidgetSkin;
using corla::Freshness;
using corla::RangeStatus;
using corla::TrendArrow;

namespace {

// 2026-03-02 10:00:00 UTC.
constexpr corla::Date now = 1'772'445'600.0;

GlanceReading glance(double mgdL, TrendArrow trend, RangeStatus status, Freshness freshness = Freshness::fresh(),
                     corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL)
{
    GlanceReading g;
    g.now = now;
    g.mgdL = mgdL;
    g.trend = trend;
    g.status = status;
    g.freshness = freshness;
    g.unit = unit;
    g.date = now - freshness.age().value_or(60);
    const bool falling = trend == TrendArrow::falling || trend == TrendArrow::fallingQuickly;
    g.delta = trend == TrendArrow::stable ? 1.0 : (falling ? -9.0 : 9.0);
    g.patientName = "Ada";
    for (int i = 38; i >= 0; --i) {
        const double t = *g.date - 300.0 * i;
        g.history.push_back(corla::GlucoseReading{t, mgdL + 30 * std::sin(i / 5.0), corla::TrendArrow::stable});
    }
    return g;
}

struct Named {
    const char* name;
    GlanceReading reading;
};

std::vector<Named> readings()
{
    GlanceReading demo =
        glance(216, TrendArrow::risingQuickly, RangeStatus::high, Freshness::fresh(), corla::GlucoseUnit::mmolL);
    demo.isDemo = true;
    return {
        {"in range", glance(112, TrendArrow::stable, RangeStatus::inRange)},
        {"urgent low", glance(50, TrendArrow::falling, RangeStatus::urgentLow)},
        {"low", glance(64, TrendArrow::fallingQuickly, RangeStatus::low)},
        {"high, demo, mmol/L", demo},
        {"stale", glance(140, TrendArrow::rising, RangeStatus::inRange, Freshness::stale(420))},
        {"signal lost", glance(140, TrendArrow::rising, RangeStatus::inRange, Freshness::signalLoss(2400))},
        {"example", GlanceReading::example(now, corla::GlucoseUnit::mgdL, false, corla::fixedOffsetCalendar(0))},
    };
}

corla::RenderContext contextFor(bool dark, double scale)
{
    corla::RenderContext c;
    c.colorScheme = dark ? corla::ColorScheme::dark : corla::ColorScheme::light;
    c.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    c.timeZone = QTimeZone::utc();
    c.isSnapshotRendering = true;
    c.renderingScale = scale;
    c.now = now;
    return c;
}

template <typename V>
QImage draw(const V& view, QSizeF size, const corla::RenderContext& context)
{
    return corla::OffscreenRenderer::render(view, context, context.renderingScale, size);
}

void keep(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QB_PREVIEW_PNG_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(corla::OffscreenRenderer::writePng(image, QDir(folder).filePath(name))) << name.toStdString();
    }
}

/// Cells of one size in rows and columns, 8 points apart, on the window's colour.
class Sheet {
public:
    Sheet(int rows, int columns, QSizeF cell, const corla::RenderContext& context)
        : cell_(cell),
          image_(corla::OffscreenRenderer::canvas(QSizeF(columns * (cell.width() + 8) + 8, rows * (cell.height() + 8) + 8),
                                                  context.renderingScale,
                                                  corla::color(corla::CorlaColor::window, context.variant())))
    {
    }
    void put(int row, int column, const QImage& picture)
    {
        QPainter p(&image_);
        p.drawImage(QPointF(8 + column * (cell_.width() + 8), 8 + row * (cell_.height() + 8)), picture);
    }
    const QImage& image() const { return image_; }

private:
    QSizeF cell_;
    QImage image_;
};

QString sheetName(const char* surface, bool dark, double scale)
{
    return QStringLiteral("previews-%1-%2@%3x.png")
        .arg(QString::fromLatin1(surface), dark ? QStringLiteral("dark") : QStringLiteral("light"))
        .arg(static_cast<int>(scale));
}

} // namespace

TEST(SurfacePreviews, EachSurfaceIsToldWhatTheReadingShows)
{
    using FeatureBranding::DockTileContent;
    using FeatureMenuBar::MenuBarLabelContent;
    using Reason = DockTileContent::Reason;
    const QLocale english(QLocale::English, QLocale::UnitedStates);

    const GlanceReading current = glance(112, TrendArrow::stable, RangeStatus::inRange);
    EXPECT_EQ(FeatureMenuBar::MenuBarLabelPreview::content(current).state,
              MenuBarLabelContent::State(MenuBarLabelContent::Current{112, TrendArrow::stable, RangeStatus::inRange, 1.0}));
    DockTileContent tile = FeatureBranding::LiveTilePreview::content(current, english);
    EXPECT_EQ(tile.value, DockTileContent::Value(DockTileContent::Current{QStringLiteral("112")}));
    EXPECT_EQ(tile.badge, DockTileContent::Badge(DockTileContent::Status{RangeStatus::inRange, TrendArrow::stable}));

    GlanceReading unknownTrend = current;
    unknownTrend.trend = TrendArrow::unknown;
    tile = FeatureBranding::LiveTilePreview::content(unknownTrend, english);
    EXPECT_EQ(tile.badge, DockTileContent::Badge(DockTileContent::Status{RangeStatus::inRange, std::nullopt}))
        << "an unknown trend leaves the band empty";

    const GlanceReading stale = glance(401, TrendArrow::rising, RangeStatus::veryHigh, Freshness::stale(420));
    EXPECT_EQ(FeatureMenuBar::MenuBarLabelPreview::content(stale).state,
              MenuBarLabelContent::State(MenuBarLabelContent::Stale{401}));
    tile = FeatureBranding::LiveTilePreview::content(stale, english);
    EXPECT_EQ(tile.value, DockTileContent::Value(DockTileContent::Old{QStringLiteral("HI")}));
    EXPECT_EQ(tile.badge, DockTileContent::Badge(DockTileContent::NotCurrent{Reason::delayed}));

    for (const GlanceReading& lost :
         {glance(140, TrendArrow::rising, RangeStatus::inRange, Freshness::signalLoss(2400)), GlanceReading{}}) {
        EXPECT_EQ(FeatureMenuBar::MenuBarLabelPreview::content(lost).state,
                  MenuBarLabelContent::State(MenuBarLabelContent::SignalLost{}));
        tile = FeatureBranding::LiveTilePreview::content(lost, english);
        EXPECT_EQ(tile.value, DockTileContent::Value(DockTileContent::Placeholder{}));
        EXPECT_EQ(tile.badge, DockTileContent::Badge(DockTileContent::NotCurrent{Reason::signalLost}));
    }

    // The widget gets the reading with its age measured to the glance's own moment, never
    // negative, and the name only when there is one.
    GlanceReading future = glance(64, TrendArrow::falling, RangeStatus::low);
    future.date = now + 30;
    future.patientName = "";
    future.isDemo = true;
    const FeatureWidget::WidgetState state = FeatureWidget::WidgetSkinPreview::state(future);
    ASSERT_NE(state.reading(), nullptr);
    EXPECT_EQ(state.reading()->age, 0);
    EXPECT_EQ(state.reading()->status, RangeStatus::low);
    EXPECT_EQ(state.reading()->fiveMinuteDelta, -9.0);
    EXPECT_EQ(state.reading()->history.size(), future.history.size());
    EXPECT_EQ(state.patientName, std::nullopt);
    EXPECT_TRUE(state.isDemo);
    EXPECT_EQ(state.now, now);
}

TEST(SurfacePreviews, MiniaturesFrameTheirSurface)
{
    struct Case {
        WidgetSize widget;
        QSizeF thumbnail;
        QSizeF drawn;
    };
    for (const Case& c : {Case{WidgetSize::small, {236, 140}, {116, 116}}, Case{WidgetSize::medium, {236, 140}, {212, 99.01}},
                          Case{WidgetSize::small, {156, 96}, {72, 72}}, Case{WidgetSize::medium, {156, 96}, {132, 61.65}}}) {
        const WidgetThumbnail t{std::nullopt, c.widget, c.thumbnail};
        const QSizeF frame = WidgetThumbnail::widgetFrame(c.widget) * t.scale();
        EXPECT_NEAR(frame.width(), c.drawn.width(), 0.01);
        EXPECT_NEAR(frame.height(), c.drawn.height(), 0.01);
    }
    EXPECT_EQ((DockThumbnail{std::nullopt, {232, 96}}.neighbours()), 2);
    EXPECT_EQ((DockThumbnail{std::nullopt, {156, 96}}.neighbours()), 1);
}

TEST(SurfacePreviews, PicturesOfEveryStyleTintSkinAndSize)
{
    const SurfaceArt art = FeatureSettingsTests::surfaceArt();
    const std::vector<Named> all = readings();
    constexpr std::array<MenuBarStyle, 4> styles{MenuBarStyle::valueAndArrow, MenuBarStyle::valueOnly,
                                                 MenuBarStyle::valueAndDelta, MenuBarStyle::arrowOnly};
    const QSizeF menuBar{110, 52};
    const QSizeF dock{232, 96};
    const QSizeF widget{236, 140};
    for (const double scale : {1.0, 2.0}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (scale == 2 ? " 2x" : " 1x"));
            const corla::RenderContext context = contextFor(dark, scale);
            const QImage emptyStrip = draw(MenuBarThumbnail{std::nullopt, menuBar}, menuBar, context);
            const QImage emptyWidget = draw(WidgetThumbnail{std::nullopt, WidgetSize::small, widget}, widget, context);

            Sheet menuBars(static_cast<int>(all.size()), 8, menuBar, context);
            Sheet docks(static_cast<int>(all.size()), 2, dock, context);
            Sheet widgets(static_cast<int>(all.size()), 4, widget, context);
            for (std::size_t r = 0; r < all.size(); ++r) {
                SCOPED_TRACE(all[r].name);
                const GlanceReading& reading = all[r].reading;
                const int row = static_cast<int>(r);
                int column = 0;
                for (const MenuBarTint tint : {MenuBarTint::color, MenuBarTint::monochrome}) {
                    for (const MenuBarStyle style : styles) {
                        const QImage picture =
                            draw(MenuBarThumbnail{art.menuBarItemView(reading, style, tint), menuBar}, menuBar, context);
                        EXPECT_NE(picture, emptyStrip) << "the label is drawn";
                        menuBars.put(row, column++, picture);
                    }
                }
                const QImage live = draw(DockThumbnail{art.dockIconView(reading, true), dock}, dock, context);
                const QImage plain = draw(DockThumbnail{art.dockIconView(reading, false), dock}, dock, context);
                EXPECT_NE(live, plain);
                docks.put(row, 0, live);
                docks.put(row, 1, plain);
                column = 0;
                QImage previous;
                for (const WidgetSkin skin : {WidgetSkin::glass, WidgetSkin::lcd}) {
                    for (const WidgetSize size : {WidgetSize::small, WidgetSize::medium}) {
                        const QImage picture =
                            draw(WidgetThumbnail{art.widgetView(reading, skin, size), size, widget}, widget, context);
                        EXPECT_NE(picture, emptyWidget);
                        EXPECT_NE(picture, previous) << "each skin and size draws differently";
                        previous = picture;
                        widgets.put(row, column++, picture);
                    }
                }
            }
            keep(menuBars.image(), sheetName("menubar", dark, scale));
            keep(docks.image(), sheetName("dock", dark, scale));
            keep(widgets.image(), sheetName("widget", dark, scale));
        }
    }
}

TEST(SurfacePreviews, TheLabelPreviewIsTheTrayLabelInTheChosenTint)
{
    const SurfaceArt art = FeatureSettingsTests::surfaceArt();
    const corla::RenderContext context = contextFor(false, 2);
    const GlanceReading reading = glance(112, TrendArrow::stable, RangeStatus::inRange);
    const QSizeF size{110, 52};
    for (const MenuBarStyle style : {MenuBarStyle::valueAndArrow, MenuBarStyle::arrowOnly}) {
        EXPECT_NE(draw(MenuBarThumbnail{art.menuBarItemView(reading, style, MenuBarTint::color), size}, size, context),
                  draw(MenuBarThumbnail{art.menuBarItemView(reading, style, MenuBarTint::monochrome), size}, size,
                       context));
    }
    const QImage label = corla::OffscreenRenderer::render(
        FeatureMenuBar::MenuBarLabelPreview{reading, MenuBarStyle::valueAndArrow, MenuBarTint::color}, context, 2);
    EXPECT_EQ(label.height(), 36) << "the tray label's 18 points at 2×";
}
