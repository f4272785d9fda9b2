/*
 * Checks the LCD skin from its styles up to the finished picture. Most tests build a widget from a
 * reading and ask it for the pieces it would draw: screen and value style, legends, row variants
 * and animation channels. One test renders the graph face and samples a single dot. Readings are
 * given as a value in mg/dL and an age in seconds, and the age moves them from fresh through stale
 * to a lost signal. Fitting limits are computed from measured text, so they do not rely on one
 * font's widths.
 */
#include "FeatureWidget/Skins/LCD/LCDSkinStyles.h"
#include "FeatureWidget/Skins/LCD/LCDWidget.h"
#include "FeatureWidget/Skins/LCD/LCDWidgetParts.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "SkinFixtures.h"

#include <gtest/gtest.h>

using namespace FeatureWidget;
using namespace FeatureWidget::SkinFixtures;
using corla::Freshness;
using corla::LCDStyle;
using CorlaEngine::ConnectionNotice;
using CorlaEngine::WidgetSize;

namespace {

// Builds the state around the content. The defaults give a small value face outside demo mode, so
// a test names only what it varies.
LCDWidget lcd(WidgetState::Content content, WidgetFace face = WidgetFace::value, WidgetSize size = WidgetSize::small,
              bool demo = false)
{
    return LCDWidget{state(std::move(content), demo), face, size};
}

WidgetReading lcdWithNote(WidgetReading r, ConnectionNotice note)
{
    r.note = std::move(note);
    return r;
}

const ConnectionNotice lcdOffline{ConnectionNotice::Offline{corla::CorlaError::network("down"), moment - 900}};
const ConnectionNotice lcdSignInAgain{ConnectionNotice::NeedsAttention{corla::CorlaError::invalidCredentials()}};

} // namespace

// Screen and value react to age differently. An urgent low colours the whole screen only while it
// is fresh, and a stale reading leaves the normal screen but dims the value's ink.
TEST(LCDSkinStyles, UrgentScreensAndDimming)
{
    EXPECT_EQ(LCDSkinStyles::urgentLemon().segment.name(), "#2a0608");
    EXPECT_EQ(LCDSkinStyles::urgentNight().backplaneTop.name(), "#241010");
    EXPECT_DOUBLE_EQ(LCDSkinStyles::urgentNight().glowOpacity, 0.6);

    // A fresh urgent low turns the screen red; the same value when stale does not.
    EXPECT_EQ(lcd(widgetReading(48, 60)).screenStyle(false), LCDSkinStyles::urgentLemon());
    // The flag chooses between the lemon and the night screen, and the urgent state has its own
    // variant of both.
    EXPECT_EQ(lcd(widgetReading(48, 60)).screenStyle(true), LCDSkinStyles::urgentNight());
    EXPECT_EQ(lcd(widgetReading(48, 400)).screenStyle(false), LCDStyle::lemon());
    EXPECT_EQ(lcd(widgetReading(48, 400)).screenStyle(true), LCDStyle::night());
    EXPECT_EQ(lcd(WidgetSignedOut{}).screenStyle(true), LCDStyle::night());

    const LCDStyle dim = LCDSkinStyles::dimmed(LCDStyle::night());
    // QColor stores alpha as a 16-bit integer, so one half cannot be held exactly and the
    // comparison needs a tolerance.
    EXPECT_NEAR(dim.segment.alphaF(), 0.5, 1e-3);
    EXPECT_DOUBLE_EQ(dim.glowOpacity, 0.15);
    // Dimming leaves the ghost segments as they were; only what belongs to the lit ink fades.
    EXPECT_DOUBLE_EQ(dim.ghostOpacity, LCDStyle::night().ghostOpacity);
    EXPECT_DOUBLE_EQ(LCDSkinStyles::dimmed(LCDStyle::lemon()).castShadowOpacity, 0.08);
    // Stale values are dimmed, fresh ones are not.
    EXPECT_EQ(lcd(widgetReading(120, 400)).valueStyle(LCDStyle::lemon()), LCDSkinStyles::dimmed(LCDStyle::lemon()));
    EXPECT_EQ(lcd(widgetReading(120, 60)).valueStyle(LCDStyle::lemon()), LCDStyle::lemon());
    // A blend at 1 must equal the target style exactly, so that a finished blend looks no
    // different from the screen drawn at rest.
    EXPECT_EQ(LCDSkinStyles::blend(LCDStyle::lemon(), LCDSkinStyles::urgentLemon(), 1), LCDSkinStyles::urgentLemon());
}

// While the reading is 60 s old, an offline notice stays silent and leaves the place to the demo
// legend, if there is one. At 400 s the same notice reads OFFLINE. A sign-in notice does not wait
// for the reading to age.
TEST(LCDWidget, StatusLegendWaitsForAStaleReadingUnlessAttentionIsNeeded)
{
    EXPECT_EQ(lcd(lcdWithNote(widgetReading(120, 60), lcdOffline)).statusLegend(), std::nullopt);
    EXPECT_EQ(lcd(lcdWithNote(widgetReading(120, 60), lcdOffline), WidgetFace::value, WidgetSize::small, true).statusLegend(),
              "DEMO");
    EXPECT_EQ(lcd(lcdWithNote(widgetReading(120, 400), lcdOffline)).statusLegend(), "OFFLINE");
    EXPECT_EQ(lcd(lcdWithNote(widgetReading(120, 60), lcdSignInAgain)).statusLegend(), "SIGN IN AGAIN");
}

TEST(LCDWidget, SmallValueAtTheLimitsAndInNonLatinLocales)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Both limits belong to the range: 40 and 400 are written as numbers, while 39.9 and 400.1
    // become LO and HI.
    EXPECT_EQ(lcd(widgetReading(40, 60)).smallValueText(english), "40");
    EXPECT_EQ(lcd(widgetReading(400, 60)).smallValueText(english), "400");
    EXPECT_EQ(lcd(widgetReading(39.9, 60)).smallValueText(english), "LO");
    EXPECT_EQ(lcd(widgetReading(400.1, 60)).smallValueText(english), "HI");
    // 1500 s is 25 minutes, by which time the signal counts as lost and dashes replace a value
    // that is otherwise well within the limits.
    EXPECT_EQ(lcd(widgetReading(120, 1500)).smallValueText(english), "---");
    // These locales would normally write their own digit shapes, so formatting through the locale
    // alone would fail here.
    EXPECT_EQ(lcd(widgetReading(112, 60)).smallValueText(QLocale(QLocale::Arabic, QLocale::Egypt)), "112");
    EXPECT_EQ(lcd(widgetReading(112, 60)).smallValueText(QLocale(QLocale::Persian, QLocale::Iran)), "112");
}

// Every legend of the trend face (rate, 15-minute change) writes ASCII digits in every
// locale, with the LCD's comma or full stop.
TEST(LCDWidget, TrendLegendsWriteASCIIDigitsInEveryLocale)
{
    struct Case {
        QLocale locale;
        corla::GlucoseUnit unit;
        corla::TrendArrow trend;
        QString rate;
        QString change;
    };
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    // The mmol/L rows follow from dividing by about 18: 1 mg/dL becomes 0.06, 2 become 0.1 and the
    // change of 9 becomes 0.5. Arabic and Persian expect a comma in place of their own decimal
    // sign, German keeps its comma and Bengali its full stop.
    const std::vector<Case> cases{
        {arabic, corla::GlucoseUnit::mgdL, corla::TrendArrow::stable, "less than 1 mg/dL/min", "+9 mg/dL in 15 min"},
        {persian, corla::GlucoseUnit::mgdL, corla::TrendArrow::falling, "1–2 mg/dL/min down", "+9 mg/dL in 15 min"},
        {arabic, corla::GlucoseUnit::mmolL, corla::TrendArrow::stable, "less than 0,06 mmol/L/min",
         "+0,5 mmol/L in 15 min"},
        {persian, corla::GlucoseUnit::mmolL, corla::TrendArrow::risingQuickly, "more than 0,1 mmol/L/min up",
         "+0,5 mmol/L in 15 min"},
        {QLocale(QLocale::Bengali, QLocale::Bangladesh), corla::GlucoseUnit::mmolL, corla::TrendArrow::fallingQuickly,
         "more than 0.1 mmol/L/min down", "+0.5 mmol/L in 15 min"},
        {QLocale(QLocale::German, QLocale::Germany), corla::GlucoseUnit::mmolL, corla::TrendArrow::rising,
         "0,06–0,1 mmol/L/min up", "+0,5 mmol/L in 15 min"},
    };
    for (const Case& c : cases) {
        LCDWidget w = lcd(widgetReading(120, 60, c.trend), WidgetFace::trend, WidgetSize::medium);
        // The unit belongs to the state, not to the reading, so it can be changed after the widget
        // is built.
        w.state.unit = c.unit;
        const auto legends = w.trendLegends(LCDStyle::lemon(), c.locale, QTimeZone::utc());
        // Stops the test before the indexing below could run past the end. The order is fixed:
        // trend or signal text, then rate, then change.
        ASSERT_EQ(legends.size(), 3u) << c.locale.name().toStdString();
        EXPECT_EQ(legends[1].text, c.rate) << c.locale.name().toStdString();
        EXPECT_EQ(legends[2].text, c.change) << c.locale.name().toStdString();
    }
}

TEST(LCDWidget, RowsFallBackWhenTheyDoNotFit)
{
    const corla::RenderContext c = context(false);
    // Top row: the legend goes first, the small value stays.
    const LCDWidget smallTrend = lcd(lcdWithNote(widgetReading(120, 400), lcdOffline), WidgetFace::trend);
    EXPECT_TRUE(smallTrend.topRow(130, c).showsLegend);
    EXPECT_TRUE(smallTrend.topRow(130, c).showsSmallValue);
    // At 80 points there is no longer room for both. The value is what a reader needs, so the
    // legend gives way.
    EXPECT_FALSE(smallTrend.topRow(80, c).showsLegend);
    EXPECT_TRUE(smallTrend.topRow(80, c).showsSmallValue);
    // Width is not the reason here, as 300 points are plenty: on the medium trend face the small
    // value sits in the left part of the bottom row instead.
    EXPECT_FALSE(lcd(widgetReading(120, 60), WidgetFace::trend, WidgetSize::medium).topRow(300, c).showsSmallValue);

    // Bottom row: long age, then short age, then the short age alone.
    const LCDWidget lost = lcd(widgetReading(120, 1500));
    EXPECT_TRUE(lost.leftPart().empty()) << "no unit legend when the signal is lost";
    EXPECT_EQ(lost.longAgeText(c.locale), "no signal \u00B7 25 min");
    EXPECT_EQ(lost.shortAgeText(), "no signal");
    // Measures a text as a plain 9.5-point legend, so the limits below move with the font that is
    // actually in use.
    const auto width = [](const QString& text) { return LCDLegend{text, LCDStyle::lemon(), 9.5, false, false}.sizeIn(std::nullopt).width(); };
    // No left part: the spacer (8) and the gap after it (8) before the age.
    EXPECT_EQ(lost.bottomRowVariant(16 + width(lost.longAgeText(c.locale)), c), 0);
    // One point less than the long age needs, which is enough to fall back to variant 1. The pair
    // of checks pins the limit from both sides.
    EXPECT_EQ(lost.bottomRowVariant(15 + width(lost.longAgeText(c.locale)), c), 1);
    EXPECT_EQ(lost.bottomRowVariant(16 + width("no signal"), c), 1);
    const LCDWidget fresh = lcd(widgetReading(120, 240));
    EXPECT_EQ(fresh.longAgeText(c.locale), "4 min ago");
    // With a left part, the row also has to hold the unit legend and the gap of 8 that follows it.
    const double left = width("mg/dL") + 8;
    EXPECT_EQ(fresh.bottomRowVariant(left + 16 + width("4 min ago"), c), 0);
    EXPECT_EQ(fresh.bottomRowVariant(left + 16 + width("4 min"), c), 1);
    // One point too narrow for the unit beside the short age, so variant 2 gives up the left part
    // and keeps the age.
    EXPECT_EQ(fresh.bottomRowVariant(left + 15 + width("4 min"), c), 2);
}

TEST(LCDWidget, LeftPartAndTrendLegendsByFaceAndSize)
{
    // Flattens the left part into one string, with # standing for the small value, so order and
    // content are compared together.
    const auto texts = [](const LCDWidget& w) {
        QStringList out;
        for (const auto& item : w.leftPart()) {
            out << (item.kind == LCDWidget::LeftItem::Kind::smallValue ? QStringLiteral("#") : item.text);
        }
        return out.join(u'|');
    };
    EXPECT_EQ(texts(lcd(widgetReading(120, 60))), "mg/dL");
    EXPECT_EQ(texts(lcd(widgetReading(120, 60), WidgetFace::trend)), "rising");
    EXPECT_EQ(texts(lcd(widgetReading(120, 60), WidgetFace::trend, WidgetSize::medium)), "#|mg/dL");
    // With the signal lost the unit goes and the small value stays; that value is then the dashes.
    EXPECT_EQ(texts(lcd(widgetReading(120, 1500), WidgetFace::trend, WidgetSize::medium)), "#");
    EXPECT_EQ(texts(lcd(widgetReading(120, 60), WidgetFace::graph)), "12 h");
    // The medium graph face shows everything: the small value, its unit and the time span. The
    // small one has room for the span alone.
    EXPECT_EQ(texts(lcd(widgetReading(120, 60), WidgetFace::graph, WidgetSize::medium)), "#|mg/dL|12 h");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QStringList legends;
    for (const LCDLegend& l : lcd(widgetReading(120, 60), WidgetFace::trend, WidgetSize::medium).trendLegends(LCDStyle::lemon(), english, QTimeZone::utc())) {
        // Joins text and size, so a legend that is right in wording but wrong in size or order
        // fails as well.
        legends << QStringLiteral("%1@%2").arg(l.text).arg(l.size);
    }
    EXPECT_EQ(legends.join(u'|'), "rising@15|1–2 mg/dL/min up@9.5|+9 mg/dL in 15 min@9.5");
    const auto lost = lcd(widgetReading(120, 1500), WidgetFace::trend, WidgetSize::medium).trendLegends(LCDStyle::lemon(), english, QTimeZone::utc());
    EXPECT_EQ(lost.front().text, "no signal");
}

TEST(LCDWidgetParts, LegendPageIndicatorAndCase)
{
    // Letter spacing is widened for small legends only: 0.4 at 9.5 and 11 points, none at 15.
    EXPECT_DOUBLE_EQ((LCDLegend{"low", LCDStyle::lemon(), 9.5, false, false}.font().tracking), 0.4);
    EXPECT_DOUBLE_EQ((LCDLegend{"low", LCDStyle::lemon(), 11, false, false}.font().tracking), 0.4);
    EXPECT_DOUBLE_EQ((LCDLegend{"low", LCDStyle::lemon(), 15, false, false}.font().tracking), 0);
    const LCDLegend plain{"DEMO", LCDStyle::lemon(), 9.5, false, false};
    const LCDLegend boxed{"DEMO", LCDStyle::lemon(), 9.5, true, false};
    // The box adds 6 points to the width, whatever the text.
    EXPECT_NEAR(boxed.sizeIn(std::nullopt).width() - plain.sizeIn(std::nullopt).width(), 6, 1e-9);
    const LCDLegend wrapping{"one two three four five six seven eight nine ten eleven twelve", LCDStyle::lemon(), 11,
                             false, true};
    const QStringList lines = wrapping.lines(60);
    // Wrapping stops at three lines and marks the lost rest with an ellipsis. The same text
    // without wrapping stays on one line at the same width.
    EXPECT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.back().endsWith(u'…'));
    EXPECT_EQ((LCDLegend{wrapping.text, LCDStyle::lemon(), 11, false, false}.lines(60).size()), 1);

    // Three bars of 7 with gaps of 3 fill the width: 3 × 7 + 2 × 3 = 27, so bars start at 0, 10
    // and 20. A height of 3 centred in 6 gives the top of 1.5.
    EXPECT_EQ(LCDPageIndicator::bar(WidgetFace::value, {27, 6}), QRectF(0, 1.5, 7, 3));
    EXPECT_EQ(LCDPageIndicator::bar(WidgetFace::trend, {27, 6}), QRectF(10, 1.5, 7, 3));
    EXPECT_EQ(LCDPageIndicator::bar(WidgetFace::graph, {27, 6}), QRectF(20, 1.5, 7, 3));

    EXPECT_EQ(LCDCase::colors(true).top.name(), "#34343a");
    EXPECT_EQ(LCDCase::colors(false).bottom.name(), "#d9d7d2");
    EXPECT_DOUBLE_EQ(LCDCase::colors(false).highlightOpacity, 0.9);
    EXPECT_DOUBLE_EQ(LCDCase::colors(true).edgeOpacity, 0.6);
}

// The history's dates are the service's: with its clock 90 s ahead the newest reading is
// dated 90 s after the state's moment and must still light the graph's last column.
TEST(LCDWidget, GraphFaceShowsTheNewestReadingWhenTheServiceClockIsAhead)
{
    WidgetReading r = widgetReading(120, 0);
    r.history = history(moment + 90, 300); // measured now, the newest at the top of the scale
    WidgetState s = state(r);
    s.serviceClockOffset = 90;
    const corla::RenderContext c = context(false);
    // Built while the offset is still 90 and keeps its own copy of the state, so setting `s` back
    // to 0 afterwards affects the second widget alone.
    const LCDWidget ahead{s, WidgetFace::graph, WidgetSize::small};
    s.serviceClockOffset = 0;
    // With no offset the newest reading lies 90 s in the future of the state's moment, so the last
    // column has nothing to light.
    const LCDWidget judgedOnServiceClock{s, WidgetFace::graph, WidgetSize::small};
    const QImage good = corla::OffscreenRenderer::render(ahead, c, 1);
    const QImage bad = corla::OffscreenRenderer::render(judgedOnServiceClock, c, 1);
    // The last column's top dot: lit with the offset, a ghost without it.
    const QRectF area = ahead.contentRect(QRectF(0, 0, 170, 170));
    // From here the graph's own layout is worked out again to find one dot: 16 points are taken
    // off at the top and 14 at the bottom for the rows. A change to that layout must be repeated
    // here, or the sample misses the dot.
    const QRectF graph(area.left(), area.top() + 16, area.width(), area.height() - 16 - 14);
    const double m = 0.04 * std::min(graph.width(), graph.height());
    const double gutter = std::max(0.025 * graph.width(), 2.0) + std::max(0.012 * graph.width(), 1.0);
    // The width left after margins and gutters is shared by 24 columns, and below, the height by
    // 10 rows.
    const double px = (graph.width() - 2 * m - 2 * gutter) / 24;
    const double py = (graph.height() - 2 * m) / 10;
    // Columns count from 0, so 23.5 is the middle of the last one, and 0.5 is the middle of the
    // top row.
    const QPoint dot(static_cast<int>(graph.left() + m + gutter + 23.5 * px), static_cast<int>(graph.top() + m + 0.5 * py));
    // Lemon ink is dark: the lit dot is much darker than the ghost one.
    EXPECT_GT(bad.pixelColor(dot).lightness() - good.pixelColor(dot).lightness(), 40);
}

// A face change and the blend into the urgent screen ease out over 0.14 s and keep that
// curve under Reduce Motion: they only fade.
TEST(LCDWidget, BlendsEaseOutWhateverReduceMotion)
{
    corla::RenderContext reduced = context(true);
    reduced.reduceMotion = true;
    // A fresh 48 on the graph face sets both channels in motion: the face towards 2 and the urgent
    // blend towards 1.
    const auto channels = lcd(widgetReading(48, 60), WidgetFace::graph).animationChannels(reduced);
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(channels[0].key, LCDWidget::faceChannel());
    EXPECT_DOUBLE_EQ(channels[0].target, 2);
    EXPECT_DOUBLE_EQ(channels[1].target, 1);
    for (const auto& channel : channels) {
        EXPECT_EQ(channel.animation.kind, corla::Corla::Animation::Kind::easeOut);
        EXPECT_DOUBLE_EQ(channel.animation.duration, 0.14);
        // Without this flag Reduce Motion could swap in another animation, as it does for the
        // glass skin's face change.
        EXPECT_TRUE(channel.keepsCurveUnderReduceMotion);
    }
    // Half of the duration on a cubic ease-out: 1 - (1 - 0.5)³ = 0.875.
    EXPECT_NEAR(channels[0].animation.progress(0.07), 0.875, 1e-12);
    EXPECT_DOUBLE_EQ(channels[0].animation.progress(0.14), 1);
    // The curve ends with its duration and has no tail to wait for, unlike a spring.
    EXPECT_DOUBLE_EQ(channels[0].animation.settlingDuration(), 0.14);
}
