// The surface previews: the trend line, what the tray item, the live icon and the widget show
// for a glance reading, how the miniatures frame them, and pictures of every style, tint, skin and
// size in light and dark at 1× and 2×. With QB_PREVIEW_PNG_DIR set, the pictures are kept
// there as "previews-<surface>-<light|dark>@<scale>x.png".
#include "FeatureSettings/Previews/DockTilePreview.h"
#include "FeatureSettings/Previews/GlanceTrendLine.h"
#include "FeatureSettings/Previews/GlassWidgetPreview.h"
#include "FeatureSettings/Previews/LCDWidgetPreview.h"
#include "FeatureSettings/Previews/MenuBarItemPreview.h"
#include "FeatureSettings/Previews/SurfaceThumbnails.h"
#include "FeatureSettings/support/TestSurfaceArt.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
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

// Builds a complete reading whose date, change and history agree with the arguments. Tests that
// need a gap take one and reset a single field, so only that field can explain a different result.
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
    // The date follows the freshness: stale(420) is dated seven minutes before now, and a
    // freshness without an age counts as one minute old.
    g.date = now - freshness.age().value_or(60);
    const bool falling = trend == TrendArrow::falling || trend == TrendArrow::fallingQuickly;
    // Both falling arrows give -9, stable gives +1 and the others, unknown included, give +9. The
    // change is therefore present in each reading built here.
    g.delta = trend == TrendArrow::stable ? 1.0 : (falling ? -9.0 : 9.0);
    g.patientName = "Ada";
    // Gives 39 points five minutes apart, oldest first, the first one 38 × 300 = 11,400 seconds
    // before the reading. They swing by up to 30 around the value. At i = 0 the sine is 0, so the
    // last point equals the reading in both time and value. The date has to be set before this
    // loop.
    for (int i = 38; i >= 0; --i) {
        const double t = *g.date - 300.0 * i;
        g.history.push_back(corla::GlucoseReading{t, mgdL + 30 * std::sin(i / 5.0), corla::TrendArrow::stable});
    }
    return g;
}

/// No value and no date: the store has nothing to show.
GlanceReading noValue()
{
    GlanceReading g;
    g.now = now;
    return g;
}

// A reading with the label that a failing picture check prints.
struct Named {
    const char* name;
    GlanceReading reading;
};

// The order is the order of the rows in the kept sheets. The list covers the bands, the stages of
// ageing, demo data, the example and a store without a value. The example gets a calendar at
// offset 0, so its picture doesn't depend on the machine's time zone.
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
        {"no value", noValue()},
        {"stale urgent low", glance(50, TrendArrow::falling, RangeStatus::urgentLow, Freshness::stale(420))},
        {"very high, long mmol/L", glance(399, TrendArrow::risingQuickly, RangeStatus::veryHigh, Freshness::fresh(),
                                          corla::GlucoseUnit::mmolL)},
    };
}

// Fixes the locale, time zone and current time, so a picture depends only on the appearance and
// scale passed in and not on the machine or the hour of the run.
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

// The size is in points. The scale is taken from the context, so the context and the image can't
// disagree about it.
template <typename V>
QImage draw(const V& view, QSizeF size, const corla::RenderContext& context)
{
    return corla::OffscreenRenderer::render(view, context, context.renderingScale, size);
}

// Does nothing when the variable is unset or empty, so ordinary runs leave no files. A failed
// write is reported but doesn't stop the remaining pictures.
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
    // The canvas is measured in points, with a gap after each cell and one more at the start. Ten
    // rows and eight columns of 110 by 52 make 8 × 118 + 8 = 952 by 10 × 60 + 8 = 608.
    Sheet(int rows, int columns, QSizeF cell, const corla::RenderContext& context)
        : cell_(cell),
          image_(corla::OffscreenRenderer::canvas(QSizeF(columns * (cell.width() + 8) + 8, rows * (cell.height() + 8) + 8),
                                                  context.renderingScale,
                                                  corla::color(corla::CorlaColor::window, context.variant())))
    {
    }
    // Rows and columns count from 0. In a sheet of 110 by 52 cells, row 1 and column 2 start at x
    // = 8 + 2 × 118 = 244 and y = 8 + 60 = 68. The painter ends with the function, so the image is
    // free to be read or written afterwards.
    void put(int row, int column, const QImage& picture)
    {
        QPainter p(&image_);
        p.drawImage(QPointF(8 + column * (cell_.width() + 8), 8 + row * (cell_.height() + 8)), picture);
    }
    const QImage& image() const { return image_; }

private:
    // The size of one cell without its gap.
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

TEST(SurfacePreviews, TheTrendLineNamesTheAgeBeforeTheTrend)
{
    struct Case {
        GlanceReading reading;
        const char* line;
    };
    // A fresh reading that lost only its value. It still has a stable trend, yet the line must not
    // say "Steady", because a trend without a value means nothing to the reader.
    GlanceReading noValue = glance(112, TrendArrow::stable, RangeStatus::inRange);
    noValue.mgdL.reset();
    GlanceReading noTrend = glance(112, TrendArrow::stable, RangeStatus::inRange);
    noTrend.trend.reset();
    // Age is decided first: a delayed reading says so even while falling quickly. A lost signal
    // names its age in hours or minutes, so 7200 seconds read as 2 h and 2400 as 40 min. A missing
    // trend and an unknown one give the same text.
    const std::vector<Case> cases{
        {glance(50, TrendArrow::fallingQuickly, RangeStatus::urgentLow, Freshness::stale(360)), "Delayed"},
        {glance(140, TrendArrow::rising, RangeStatus::inRange, Freshness::signalLoss(7200)), "No signal for 2 h"},
        {glance(140, TrendArrow::rising, RangeStatus::inRange, Freshness::signalLoss(2400)), "No signal for 40 min"},
        {glance(64, TrendArrow::fallingQuickly, RangeStatus::low), "Falling quickly"},
        {glance(64, TrendArrow::falling, RangeStatus::low), "Falling"},
        {glance(112, TrendArrow::stable, RangeStatus::inRange), "Steady"},
        {glance(190, TrendArrow::rising, RangeStatus::high), "Rising"},
        {glance(260, TrendArrow::risingQuickly, RangeStatus::veryHigh), "Rising quickly"},
        {glance(112, TrendArrow::unknown, RangeStatus::inRange), "Trend unavailable"},
        {noTrend, "Trend unavailable"},
        {noValue, "Trend unavailable"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trendLine(c.reading), QString::fromUtf8(c.line));
    }
}

TEST(SurfacePreviews, TheTrayItemTakesTheFormTheReadingCallsFor)
{
    using Form = MenuBarItemPreview::Form;
    using Glyph = MenuBarItemPreview::Glyph;
    const GlanceReading urgent = glance(50, TrendArrow::falling, RangeStatus::urgentLow);
    const GlanceReading staleUrgent = glance(50, TrendArrow::falling, RangeStatus::urgentLow, Freshness::stale(420));
    const GlanceReading current = glance(112, TrendArrow::stable, RangeStatus::inRange);
    const GlanceReading stale = glance(140, TrendArrow::rising, RangeStatus::inRange, Freshness::stale(420));
    const GlanceReading lost = glance(140, TrendArrow::rising, RangeStatus::inRange, Freshness::signalLoss(2400));
    // Fresh and with a value, but not classified. It checks that the item then falls back to the
    // clock instead of drawing a badge without a band.
    GlanceReading noStatus = current;
    noStatus.status.reset();

    for (const MenuBarStyle style : {MenuBarStyle::valueAndArrow, MenuBarStyle::valueOnly, MenuBarStyle::valueAndDelta,
                                     MenuBarStyle::arrowOnly}) {
        // A fresh urgent low takes the pill in all four styles, even arrow only and even in
        // monochrome. Once it is stale the chosen style decides again.
        EXPECT_EQ((MenuBarItemPreview{urgent, style, MenuBarTint::monochrome}.form()), Form::urgentPill);
        EXPECT_EQ((MenuBarItemPreview{staleUrgent, style}.form()),
                  style == MenuBarStyle::arrowOnly ? Form::glyph : Form::valueRow)
            << "a stale urgent low is no pill";
        // The arrow-only style has no value row, so the placeholder and the symbol beside it are
        // checked for the other three. Its own symbol follows after the loop.
        if (style != MenuBarStyle::arrowOnly) {
            EXPECT_TRUE((MenuBarItemPreview{lost, style}.showsPlaceholder()));
            EXPECT_TRUE((MenuBarItemPreview{lost, style}.rowShowsGlyph())) << "the no-signal symbol follows the bars";
        }
    }
    EXPECT_EQ((MenuBarItemPreview{lost, MenuBarStyle::arrowOnly}.glyph()), Glyph::noSignal);
    // A default reading has neither value nor date and is treated like a lost signal.
    EXPECT_EQ((MenuBarItemPreview{GlanceReading{}, MenuBarStyle::valueOnly}.glyph()), Glyph::noSignal);
    EXPECT_EQ((MenuBarItemPreview{stale, MenuBarStyle::valueOnly}.glyph()), Glyph::clock);
    // The value-only style normally has no symbol, as the next check shows. A stale reading adds
    // the clock, so that an old number can't pass for a current one.
    EXPECT_TRUE((MenuBarItemPreview{stale, MenuBarStyle::valueOnly}.rowShowsGlyph()));
    EXPECT_FALSE((MenuBarItemPreview{current, MenuBarStyle::valueOnly}.rowShowsGlyph()));
    EXPECT_EQ((MenuBarItemPreview{noStatus, MenuBarStyle::valueAndArrow}.glyph()), Glyph::clock);
    EXPECT_EQ((MenuBarItemPreview{current, MenuBarStyle::valueAndArrow, MenuBarTint::color}.glyph()), Glyph::badge);
    EXPECT_EQ((MenuBarItemPreview{current, MenuBarStyle::valueAndArrow, MenuBarTint::monochrome}.glyph()),
              Glyph::knockoutArrow);

    // The change only with a current reading that has one.
    EXPECT_TRUE((MenuBarItemPreview{current, MenuBarStyle::valueAndDelta}.showsChange()));
    GlanceReading noDelta = current;
    noDelta.delta.reset();
    EXPECT_FALSE((MenuBarItemPreview{noDelta, MenuBarStyle::valueAndDelta}.showsChange()));
    // The stale reading does have a change of +9, so it is the age that hides it here and not a
    // missing value.
    EXPECT_FALSE((MenuBarItemPreview{stale, MenuBarStyle::valueAndDelta}.showsChange()));

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The limits belong to the numbers: 40 and 400 are written out, and the words begin at 39 and
    // 401.
    EXPECT_EQ(MenuBarItemPreview::valueText(39, corla::GlucoseUnit::mgdL, english), QStringLiteral("LO"));
    EXPECT_EQ(MenuBarItemPreview::valueText(40, corla::GlucoseUnit::mgdL, english), QStringLiteral("40"));
    EXPECT_EQ(MenuBarItemPreview::valueText(400, corla::GlucoseUnit::mgdL, english), QStringLiteral("400"));
    EXPECT_EQ(MenuBarItemPreview::valueText(401, corla::GlucoseUnit::mgdL, english), QStringLiteral("HI"));

    // The number's colour: the band's text colour only for the colour tint without the badge.
    const corla::RenderContext light = contextFor(false, 1);
    const QColor primary = corla::foregroundColor(corla::ForegroundStyle::primary, light);
    const QColor high = corla::GlucosePalette::color(corla::GlucoseColorRole::text, RangeStatus::high, light.variant());
    const GlanceReading highReading = glance(190, TrendArrow::rising, RangeStatus::high);
    EXPECT_EQ((MenuBarItemPreview{highReading, MenuBarStyle::valueOnly, MenuBarTint::color}.valueColor(light)), high);
    // With the arrow style the badge already carries the band's colour, so the number stays in the
    // primary one.
    EXPECT_EQ((MenuBarItemPreview{highReading, MenuBarStyle::valueAndArrow, MenuBarTint::color}.valueColor(light)),
              primary);
    EXPECT_EQ((MenuBarItemPreview{highReading, MenuBarStyle::valueOnly, MenuBarTint::monochrome}.valueColor(light)),
              primary);
    EXPECT_EQ((MenuBarItemPreview{stale, MenuBarStyle::valueAndArrow}.valueColor(light)),
              corla::foregroundColor(corla::ForegroundStyle::secondary, light));
}

TEST(SurfacePreviews, TheLiveIconBandAndColoursFollowTheReading)
{
    using Band = DockTilePreview::BandGlyph;
    const GlanceReading current = glance(112, TrendArrow::stable, RangeStatus::inRange);
    GlanceReading unknown = current;
    unknown.trend = TrendArrow::unknown;
    // The value is past the upper limit and very high, so the clock and the neutral band checked
    // below show that age comes before the band.
    const GlanceReading stale = glance(401, TrendArrow::rising, RangeStatus::veryHigh, Freshness::stale(420));
    const GlanceReading lost = glance(140, TrendArrow::rising, RangeStatus::inRange, Freshness::signalLoss(2400));
    EXPECT_EQ(DockTilePreview{current}.bandGlyph(), Band::arrow);
    EXPECT_EQ(DockTilePreview{unknown}.bandGlyph(), Band::none) << "an unknown trend leaves the band empty";
    EXPECT_EQ(DockTilePreview{stale}.bandGlyph(), Band::clock);
    EXPECT_EQ(DockTilePreview{lost}.bandGlyph(), Band::noSignal);
    EXPECT_EQ(DockTilePreview{GlanceReading{}}.bandGlyph(), Band::noSignal);
    EXPECT_TRUE(DockTilePreview{lost}.showsPlaceholder());
    // Only a lost signal withdraws the number. A stale one stays readable, with the clock in the
    // band to mark it.
    EXPECT_FALSE(DockTilePreview{stale}.showsPlaceholder());

    const auto variant = corla::PaletteVariant::light;
    const auto fill = [&](RangeStatus s) { return corla::GlucosePalette::color(corla::GlucoseColorRole::fill, s, variant); };
    const auto ink = [&](RangeStatus s) { return corla::GlucosePalette::color(corla::GlucoseColorRole::ink, s, variant); };
    const DockTilePreview::Colors inRange = DockTilePreview{current}.colors(variant);
    EXPECT_EQ(inRange.pageTop, QColor(Qt::white));
    // rgb() leaves out the alpha and compares 8 bits per channel, so tiny differences in how a
    // colour was computed or stored don't fail the check.
    EXPECT_EQ(inRange.band.rgb(), fill(RangeStatus::inRange).rgb());
    EXPECT_EQ(inRange.bandInk.rgb(), ink(RangeStatus::inRange).rgb());
    const DockTilePreview::Colors urgent = DockTilePreview{glance(50, TrendArrow::falling, RangeStatus::urgentLow)}.colors(variant);
    EXPECT_EQ(urgent.pageTop.rgb(), fill(RangeStatus::urgentLow).rgb()) << "the whole tile turns the urgent colour";
    // Together with the next check this fixes the order from light to dark: top of the page,
    // bottom of the page, band. The band stays visible although all three come from one colour.
    EXPECT_LT(urgent.pageBottom.lightnessF(), urgent.pageTop.lightnessF());
    EXPECT_LT(urgent.band.lightnessF(), urgent.pageBottom.lightnessF()) << "14 % towards black is darker than 6 %";
    EXPECT_EQ(urgent.valueInk.rgb(), ink(RangeStatus::urgentLow).rgb());
    const DockTilePreview::Colors old = DockTilePreview{stale}.colors(variant);
    EXPECT_EQ(old.band, corla::color(corla::CorlaColor::neutralFill, variant));
    // The tolerance leaves room for 8-bit storage: 0.47 × 255 is 119.85, which is kept as 120 and
    // reads back as 0.4706.
    EXPECT_NEAR(old.valueInk.redF(), 0.47, 0.002);
    // The two ends of the amount: 1 gives black and 0 returns the colour unchanged.
    EXPECT_EQ(DockTilePreview::darkened(QColor(Qt::white), 1), QColor(Qt::black));
    EXPECT_EQ(DockTilePreview::darkened(QColor(10, 120, 200), 0), QColor(10, 120, 200));
}

TEST(SurfacePreviews, TheWidgetPreviewsShowTheReadingsState)
{
    const GlanceReading urgent = glance(50, TrendArrow::falling, RangeStatus::urgentLow);
    const GlanceReading staleUrgent = glance(50, TrendArrow::falling, RangeStatus::urgentLow, Freshness::stale(420));
    const GlanceReading lost = glance(140, TrendArrow::rising, RangeStatus::inRange, Freshness::signalLoss(2400));
    const GlanceReading inRange = glance(112, TrendArrow::stable, RangeStatus::inRange);

    // Glass: the wash and the chip only while fresh; a lost signal withdraws the number and
    // names the last reading's time.
    EXPECT_TRUE(GlassWidgetPreview{urgent}.showsUrgentWash());
    EXPECT_TRUE(GlassWidgetPreview{urgent}.showsStatusChip());
    EXPECT_FALSE(GlassWidgetPreview{staleUrgent}.showsUrgentWash());
    EXPECT_FALSE(GlassWidgetPreview{staleUrgent}.showsStatusChip());
    EXPECT_FALSE(GlassWidgetPreview{inRange}.showsStatusChip());
    // The reading still holds 140 and a rising arrow. The preview withholds both, so that a value
    // from 40 minutes ago isn't taken for the present one.
    EXPECT_EQ(GlassWidgetPreview{lost}.shownValue(), std::nullopt);
    EXPECT_EQ(GlassWidgetPreview{lost}.shownTrend(), TrendArrow::unknown);
    EXPECT_TRUE(GlassWidgetPreview{lost}.showsLastReadingTime());
    // The time line needs a date. Without one it has to give way even though the signal is just as
    // lost.
    GlanceReading lostUndated = lost;
    lostUndated.date.reset();
    EXPECT_FALSE(GlassWidgetPreview{lostUndated}.showsLastReadingTime()) << "the age label stands in";
    EXPECT_EQ(GlassWidgetPreview::washOpacities(corla::PaletteVariant::dark).top, 0.34);
    EXPECT_EQ(GlassWidgetPreview::washOpacities(corla::PaletteVariant::light).rim, 0.7);

    // LCD: the urgent styles only while fresh, the digits dimmed without a fresh value.
    EXPECT_EQ(LCDWidgetPreview{urgent}.displayStyle(true), LCDWidgetPreview::urgentLowDark());
    EXPECT_EQ(LCDWidgetPreview{urgent}.displayStyle(false), LCDWidgetPreview::urgentLowLight());
    // A stale urgent low falls back to the ordinary light style, so the alarm colours stand only
    // for a current reading.
    EXPECT_EQ(LCDWidgetPreview{staleUrgent}.displayStyle(false), corla::LCDStyle::lemon());
    // Only the digits fade: the segments go to half opacity and the glow to 0.3 of the night
    // style's, while the backplane keeps its colour. A fresh reading gets its display style back
    // unchanged, as the urgent case below shows.
    const corla::LCDStyle dimmed = LCDWidgetPreview{staleUrgent}.digitStyle(true);
    EXPECT_NEAR(dimmed.segment.alphaF(), 0.5, 0.01);
    EXPECT_EQ(dimmed.glowOpacity, corla::LCDStyle::night().glowOpacity * 0.3);
    EXPECT_EQ(dimmed.backplaneTop, corla::LCDStyle::night().backplaneTop);
    EXPECT_EQ(LCDWidgetPreview{urgent}.digitStyle(true), LCDWidgetPreview::urgentLowDark());
    EXPECT_EQ(LCDWidgetPreview{staleUrgent}.shownTrend(), TrendArrow::unknown);
    // The digits grow from 46 to 58 with the medium size.
    EXPECT_EQ((LCDWidgetPreview{inRange, WidgetSize::small}.digitHeight()), 46);
    EXPECT_EQ((LCDWidgetPreview{inRange, WidgetSize::medium}.digitHeight()), 58);

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(LCDWidgetPreview{lost}.ageText(english), QStringLiteral("no signal · 40 min"));
    // The reading is dated 30 seconds ahead of now, as happens when two clocks disagree. A
    // negative age must not reach the text.
    GlanceReading justNow = inRange;
    justNow.date = now + 30;
    EXPECT_EQ(LCDWidgetPreview{justNow}.ageText(english), QStringLiteral("just now")) << "a date after now is no age";
    GlanceReading undated = inRange;
    undated.date.reset();
    EXPECT_EQ(LCDWidgetPreview{undated}.ageText(english), QString());
}

// With demo data the glass preview keeps the person's name beside the demo tag and the page
// dots, in the small widget as in the medium one; only a name too long for the row is cut.
TEST(SurfacePreviews, TheGlassPreviewNamesThePersonBesideTheDemoTag)
{
    const corla::RenderContext context = contextFor(false, 1);
    GlanceReading g = glance(112, TrendArrow::stable, RangeStatus::inRange);
    g.patientName = "Aurane";
    // The short name has to fit in all four combinations, the tightest being the small widget with
    // the demo tag.
    for (const bool demo : {true, false}) {
        g.isDemo = demo;
        for (const auto size : {CorlaEngine::WidgetSize::small, CorlaEngine::WidgetSize::medium}) {
            EXPECT_EQ((GlassWidgetPreview{g, size}.shownName(context)), QStringLiteral("Aurane"))
                << (demo ? "demo, " : "") << (size == CorlaEngine::WidgetSize::small ? "small" : "medium");
        }
    }
    g.isDemo = true;
    g.patientName = "Aurane Pellevoix-Delacroix";
    const QString cut = GlassWidgetPreview{g, CorlaEngine::WidgetSize::small}.shownName(context);
    // Where the name is cut depends on the widths of the font, so the check asks only for the
    // first three letters, at least one more character and the ellipsis at the end.
    EXPECT_TRUE(cut.size() > 3 && cut.startsWith(QStringLiteral("Aur")) && cut.endsWith(u'\u2026')) << cut.toStdString();
    EXPECT_EQ((GlassWidgetPreview{g, CorlaEngine::WidgetSize::medium}.shownName(context)),
              QStringLiteral("Aurane Pellevoix-Delacroix"));
}

TEST(SurfacePreviews, MiniaturesFrameTheirSurface)
{
    struct Case {
        WidgetSize widget;
        QSizeF thumbnail;
        QSizeF drawn;
    };
    // The widget keeps its proportions and leaves at least 12 points on each side. In 236 by 140
    // the small one is limited by the height, 140 - 24 = 116, and the medium one by the width, 236
    // - 24 = 212. In 156 by 96 the same limits give 72 and 132.
    for (const Case& c : {Case{WidgetSize::small, {236, 140}, {116, 116}}, Case{WidgetSize::medium, {236, 140}, {212, 99.01}},
                          Case{WidgetSize::small, {156, 96}, {72, 72}}, Case{WidgetSize::medium, {156, 96}, {132, 61.65}}}) {
        const WidgetThumbnail t{std::nullopt, c.widget, c.thumbnail};
        const QSizeF frame = WidgetThumbnail::widgetFrame(c.widget) * t.scale();
        EXPECT_NEAR(frame.width(), c.drawn.width(), 0.01);
        EXPECT_NEAR(frame.height(), c.drawn.height(), 0.01);
    }
    // The wider miniature has room for two neighbouring icons, the narrower one for a single one.
    EXPECT_EQ((DockThumbnail{std::nullopt, {232, 96}}.neighbours()), 2);
    EXPECT_EQ((DockThumbnail{std::nullopt, {156, 96}}.neighbours()), 1);
}

// Draws the surfaces for each reading in four rounds, light and dark at both scales. Each picture
// is compared with one it must differ from and then placed in a sheet. The checks run whether or
// not the sheets are kept.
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
            // Miniatures without a surface show the bare background. A picture equal to one of
            // these would mean that its label or widget wasn't drawn.
            const QImage emptyStrip = draw(MenuBarThumbnail{std::nullopt, menuBar}, menuBar, context);
            const QImage emptyWidget = draw(WidgetThumbnail{std::nullopt, WidgetSize::small, widget}, widget, context);

            // Each sheet has a row for each reading. The columns are the combinations: two tints
            // by four styles, the live and the plain icon, and two skins by two sizes.
            Sheet menuBars(static_cast<int>(all.size()), 8, menuBar, context);
            Sheet docks(static_cast<int>(all.size()), 2, dock, context);
            Sheet widgets(static_cast<int>(all.size()), 4, widget, context);
            for (std::size_t r = 0; r < all.size(); ++r) {
                SCOPED_TRACE(all[r].name);
                const GlanceReading& reading = all[r].reading;
                const int row = static_cast<int>(r);
                // Counts on across both tints: colour fills columns 0 to 3 and monochrome 4 to 7.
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
                // Must hold for readings without a value too, so the live icon shows its
                // placeholder instead of turning into the plain one.
                EXPECT_NE(live, plain);
                docks.put(row, 0, live);
                docks.put(row, 1, plain);
                column = 0;
                // Starts as a null image, which differs from any drawn picture, so the first
                // comparison passes by itself. After that each picture is compared only with the
                // one before it: glass small with medium, glass medium with LCD small, then LCD
                // small with medium.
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
            // Written once the rows are complete, which makes three files in each round and twelve
            // in all.
            keep(menuBars.image(), sheetName("menubar", dark, scale));
            keep(docks.image(), sheetName("dock", dark, scale));
            keep(widgets.image(), sheetName("widget", dark, scale));
        }
    }
}

TEST(SurfacePreviews, TheTrayItemPreviewDrawsTheChosenTint)
{
    const SurfaceArt art = FeatureSettingsTests::surfaceArt();
    const corla::RenderContext context = contextFor(false, 2);
    const GlanceReading reading = glance(112, TrendArrow::stable, RangeStatus::inRange);
    const QSizeF size{110, 52};
    // Both styles draw the arrow symbol, a badge in colour and a knocked-out arrow in monochrome.
    // The tint therefore has to show even for an in-range reading and even without a number.
    for (const MenuBarStyle style : {MenuBarStyle::valueAndArrow, MenuBarStyle::arrowOnly}) {
        EXPECT_NE(draw(MenuBarThumbnail{art.menuBarItemView(reading, style, MenuBarTint::color), size}, size, context),
                  draw(MenuBarThumbnail{art.menuBarItemView(reading, style, MenuBarTint::monochrome), size}, size,
                       context));
    }
    // Drawn without a given size, so the item takes its own: 18 points at scale 2 make 36 pixels.
    // A miniature's fixed frame would hide a wrong height.
    const QImage label =
        corla::OffscreenRenderer::render(MenuBarItemPreview{reading, MenuBarStyle::valueAndArrow, MenuBarTint::color}, context, 2);
    EXPECT_EQ(label.height(), 36) << "the tray item's 18 points at 2×";
}
