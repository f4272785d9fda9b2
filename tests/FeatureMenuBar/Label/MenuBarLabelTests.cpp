/*
 * Checks the menu bar label in two stages: first the sizes, texts and parts that MenuBarLabel
 * works out, then the pixels MenuBarLabelRenderer makes of the same contents. The helpers supply
 * contents, styles and a measuring context with fixed locale and time, so results do not vary with
 * the machine's settings. Pixel tests mostly read the 2× bitmap, where a coordinate is twice its
 * value in points. The last test draws all listed states onto sheets for a person to look at; it
 * asserts only that the files get written.
 */
#include "FeatureMenuBar/Label/MenuBarLabel.h"
#include "FeatureMenuBar/Label/MenuBarLabelRenderer.h"

#include "CorlaDesign/Foundation/ColorMath.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "TestSupport/Locales.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include <cmath>

using namespace FeatureMenuBar;
using CorlaEngine::MenuBarStyle;
using CorlaEngine::MenuBarTint;
using corla::GlucoseUnit;
using corla::PaletteVariant;
using corla::RangeStatus;
using corla::TrendArrow;
using C = MenuBarLabelContent;

namespace {

using TestSupport::english;
// The order here is the order of the columns on the sheets, and the loops below cover just these
// styles.
const std::array styles{MenuBarStyle::valueAndArrow, MenuBarStyle::valueOnly, MenuBarStyle::valueAndDelta,
                        MenuBarStyle::arrowOnly};

// The status is passed in and not worked out from the value: current(39) is in range unless told
// otherwise. The width test relies on this to measure "LO" without the urgent-low pill.
C current(double mgdL, RangeStatus status = RangeStatus::inRange, std::optional<double> delta = 2,
          TrendArrow trend = TrendArrow::rising, GlucoseUnit unit = GlucoseUnit::mgdL)
{
    return C{C::Current{mgdL, trend, status, delta}, unit};
}

struct Named {
    const char* name;
    C content;
};

// Feeds both the scale test and the sheets, so a state missing from this list is missing from
// both. The current reading appears in several forms because its parts vary: without trend and
// delta, in the other unit, as a pill, and at 38, which shows as "LO".
std::vector<Named> everyState()
{
    return {
        {"current", current(124)},
        {"current-high", current(212, RangeStatus::high, 9, TrendArrow::risingQuickly)},
        {"current-unknown-trend", current(98, RangeStatus::inRange, std::nullopt, TrendArrow::unknown)},
        {"current-mmol", current(124, RangeStatus::inRange, -4, TrendArrow::falling, GlucoseUnit::mmolL)},
        {"urgent-low", current(48, RangeStatus::urgentLow, -6, TrendArrow::fallingQuickly)},
        {"lo", current(38, RangeStatus::urgentLow, -2, TrendArrow::falling)},
        {"stale", C{C::Stale{131}, GlucoseUnit::mgdL}},
        {"offline-network", C{C::Offline{C::OfflineReason::network}, GlucoseUnit::mgdL}},
        {"offline-service", C{C::Offline{C::OfflineReason::service}, GlucoseUnit::mgdL}},
        {"offline-paused", C{C::Offline{C::OfflineReason::paused}, GlucoseUnit::mgdL}},
        {"waiting", C{C::Waiting{}, GlucoseUnit::mgdL}},
        {"warming-up", C{C::WarmingUp{}, GlucoseUnit::mgdL}},
        {"sensor-ended", C{C::SensorEnded{}, GlucoseUnit::mgdL}},
        {"signal-lost", C{C::SignalLost{}, GlucoseUnit::mgdL}},
        {"signed-out", C{C::SignedOut{}, GlucoseUnit::mgdL}},
        {"needs-attention", C{C::NeedsAttention{}, GlucoseUnit::mgdL}},
    };
}

QString styleName(MenuBarStyle s)
{
    switch (s) {
    case MenuBarStyle::valueAndArrow: return QStringLiteral("valueAndArrow");
    case MenuBarStyle::valueOnly: return QStringLiteral("valueOnly");
    case MenuBarStyle::valueAndDelta: return QStringLiteral("valueAndDelta");
    case MenuBarStyle::arrowOnly: return QStringLiteral("arrowOnly");
    }
    // Reached only for a value outside the enumerators. The switch has no default, so compilers
    // can warn when a new style has no name here.
    return {};
}

corla::RenderContext context(PaletteVariant v = PaletteVariant::light)
{
    auto c = corla::RenderContext::forVariant(v);
    // The decimal mark and the digits' text depend on the locale, and the measured widths with
    // them.
    c.locale = english;
    c.now = 0;
    return c;
}

// Asks the layout for its width in points; no bitmap is drawn.
double width(const C& content, MenuBarStyle style, MenuBarTint tint = MenuBarTint::color)
{
    return MenuBarLabel{content, style, tint}.sizeThatFits(context()).width();
}

int opaquePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Adds 0 or 1. Any alpha above zero counts, so the faint pixels of smoothed edges are
            // included.
            n += qAlpha(image.pixel(x, y)) > 0;
        }
    }
    return n;
}

} // namespace

TEST(MenuBarLabel, WidthHoldsStillAcrossValuesAndSitsOnTheTemplate)
{
    for (MenuBarStyle style : styles) {
        SCOPED_TRACE(styleName(style).toStdString());
        const double w120 = width(current(120), style);
        // Two digits take the same room as three, so the neighbouring menu bar items do not move
        // when a reading drops from 120 to 99.
        EXPECT_DOUBLE_EQ(w120, width(current(99), style));
        EXPECT_DOUBLE_EQ(w120, width(current(39), style)); // "LO"
        // A missing delta keeps its room too, which matters for valueAndDelta, the style that
        // shows it.
        EXPECT_DOUBLE_EQ(w120, width(current(120, RangeStatus::inRange, std::nullopt), style));
        // An urgent-low pill takes the label's width, never its own.
        EXPECT_DOUBLE_EQ(w120, width(current(48, RangeStatus::urgentLow), style));
        // Ties the steady width to its source: the template's width, not the text that happens to
        // be shown.
        EXPECT_DOUBLE_EQ((MenuBarLabel{current(120), style}.templateWidth(context())), w120);
    }
    // Signed out shows the 12-wide drop alone; needing attention the 16-wide badged drop.
    EXPECT_EQ((MenuBarLabel{C{C::SignedOut{}, GlucoseUnit::mgdL}}.sizeThatFits(context())), QSizeF(12, 18));
    EXPECT_EQ((MenuBarLabel{C{C::NeedsAttention{}, GlucoseUnit::mgdL}}.sizeThatFits(context())), QSizeF(16, 18));
    // A non-current state adds its badge where the template has none.
    EXPECT_GT(width(C{C::Stale{120}, GlucoseUnit::mgdL}, MenuBarStyle::valueOnly), width(current(120), MenuBarStyle::valueOnly));
}

TEST(MenuBarLabel, ValueTextAndPillParts)
{
    // The limits themselves are still numbers: 40 and 400 are written out, while 39 becomes "LO"
    // and 401 becomes "HI".
    EXPECT_EQ(MenuBarLabel::valueText(39, GlucoseUnit::mgdL, english), "LO");
    EXPECT_EQ(MenuBarLabel::valueText(40, GlucoseUnit::mgdL, english), "40");
    EXPECT_EQ(MenuBarLabel::valueText(400, GlucoseUnit::mgdL, english), "400");
    EXPECT_EQ(MenuBarLabel::valueText(401, GlucoseUnit::mgdL, english), "HI");
    // The reference texts follow the locale's decimal mark, a comma in German, and gain a decimal
    // place in mmolL.
    EXPECT_EQ(LabelParts::numberReference(GlucoseUnit::mmolL, QLocale(QLocale::German)), "88,8");
    EXPECT_EQ(LabelParts::deltaReference(GlucoseUnit::mmolL, english), "+8.8");
    EXPECT_EQ(LabelParts::deltaReference(GlucoseUnit::mgdL, english), "+88");

    // The label's own content has the default delta 2 and a rising trend, while the arguments say
    // -3 and falling. The expected parts below show that the arguments decide, and the label
    // contributes its style.
    const auto parts = [](MenuBarStyle style, std::optional<double> delta) {
        return MenuBarLabel{current(39, RangeStatus::urgentLow), style}.pillParts(39, TrendArrow::falling, delta, english);
    };
    using P = LabelParts::UrgentPill::Parts;
    EXPECT_EQ(parts(MenuBarStyle::valueAndArrow, -3), (P{QStringLiteral("LO"), TrendArrow::falling, std::nullopt}));
    EXPECT_EQ(parts(MenuBarStyle::valueOnly, -3), (P{QStringLiteral("LO"), std::nullopt, std::nullopt}));
    // The minus is U+2212, not the ASCII hyphen; a comparison with "-3" would fail.
    EXPECT_EQ(parts(MenuBarStyle::valueAndDelta, -3), (P{QStringLiteral("LO"), std::nullopt, QStringLiteral("\u22123")}));
    // With no delta the style falls back to the value alone, the same parts as valueOnly.
    EXPECT_EQ(parts(MenuBarStyle::valueAndDelta, std::nullopt), (P{QStringLiteral("LO"), std::nullopt, std::nullopt}));
    EXPECT_EQ(parts(MenuBarStyle::arrowOnly, -3), (P{std::nullopt, TrendArrow::falling, std::nullopt}));
    // The padding depends on what the pill holds: 7 for an arrow alone, 6 for a value.
    EXPECT_EQ((LabelParts::UrgentPill{P{std::nullopt, TrendArrow::falling, std::nullopt}}.horizontalPadding()), 7);
    EXPECT_EQ((LabelParts::UrgentPill{P{QStringLiteral("54"), std::nullopt, std::nullopt}}.horizontalPadding()), 6);
}

TEST(MenuBarLabel, SpokenLabels)
{
    // An unknown trend is left out of the sentence, 30 is spoken as "below 40", and network and
    // paused share one sentence. None of these labels has an age, since the content does not carry
    // one.
    const std::vector<std::pair<C, const char*>> cases{
        {current(120, RangeStatus::inRange, 2, TrendArrow::risingQuickly),
         "Glucose, 120 milligrams per deciliter, rising quickly, in range"},
        {current(120, RangeStatus::high, 2, TrendArrow::unknown), "Glucose, 120 milligrams per deciliter, high"},
        {current(30, RangeStatus::urgentLow, 2, TrendArrow::falling),
         "Glucose, below 40 milligrams per deciliter, falling, urgent low"},
        {C{C::Stale{120}, GlucoseUnit::mgdL}, "Glucose, 120 milligrams per deciliter, out of date"},
        {C{C::Offline{C::OfflineReason::network}, GlucoseUnit::mgdL}, "Glucose, can\u2019t reach LibreLinkUp"},
        {C{C::Offline{C::OfflineReason::paused}, GlucoseUnit::mgdL}, "Glucose, can\u2019t reach LibreLinkUp"},
        {C{C::SignedOut{}, GlucoseUnit::mgdL}, "Quarnel Brenlowe, not signed in"},
        {C{C::NeedsAttention{}, GlucoseUnit::mgdL}, "Quarnel Brenlowe needs your attention"},
        {C{C::Waiting{}, GlucoseUnit::mgdL}, "Glucose, no reading yet"},
        {C{C::WarmingUp{}, GlucoseUnit::mgdL}, "Glucose, sensor warming up"},
        {C{C::SensorEnded{}, GlucoseUnit::mgdL}, "Glucose, sensor ended"},
        {C{C::SignalLost{}, GlucoseUnit::mgdL}, "Glucose, no current reading"},
    };
    for (const auto& [content, spoken] : cases) {
        EXPECT_EQ(MenuBarLabel{content}.spokenLabel(english).toStdString(), spoken);
    }
}

TEST(MenuBarLabel, PartsGeometry)
{
    // The line is one device pixel wide: 1 point at 1×, 0.5 at 2×. Below 1× it stays at 1 point
    // instead of growing to 2.
    EXPECT_DOUBLE_EQ(LabelParts::StatusKeyline::lineWidth(1), 1);
    EXPECT_DOUBLE_EQ(LabelParts::StatusKeyline::lineWidth(2), 0.5);
    EXPECT_DOUBLE_EQ(LabelParts::StatusKeyline::lineWidth(0.5), 1);
    const auto bars = LabelParts::PlaceholderBars::bars(QRectF(0, 0, 30, 17));
    // QRectF::right() is left plus width, unlike QRect's, so this difference is the gap itself: 12
    // percent of 30, or 3.6.
    EXPECT_DOUBLE_EQ(bars[1].left() - bars[0].right(), 0.12 * 30);
    EXPECT_DOUBLE_EQ(bars[2].right(), 30);
    EXPECT_DOUBLE_EQ(bars[0].height(), 2);
    EXPECT_DOUBLE_EQ(bars[0].width(), bars[2].width());
}

// The monochrome image is a template in black; the colour one is not, with the panel's ink.
TEST(MenuBarLabelRenderer, InkAndTemplate)
{
    // The variant is dark and the ink still black: a monochrome image gets its real colour later,
    // from the panel or from tinted().
    EXPECT_EQ(MenuBarLabelRenderer::ink(MenuBarTint::monochrome, PaletteVariant::dark), QColor(Qt::black));
    // On a light panel the ink is black at 85 percent; the increased-contrast variant in the next
    // check makes it fully opaque.
    EXPECT_EQ(MenuBarLabelRenderer::ink(MenuBarTint::color, PaletteVariant::light), QColor::fromRgbF(0, 0, 0, 0.85f));
    EXPECT_EQ(MenuBarLabelRenderer::ink(MenuBarTint::color, PaletteVariant::lightIncreasedContrast), QColor(Qt::black));
    EXPECT_EQ(MenuBarLabelRenderer::ink(MenuBarTint::color, PaletteVariant::dark), QColor(Qt::white));
    EXPECT_EQ(MenuBarLabelRenderer::ink(MenuBarTint::color, PaletteVariant::darkIncreasedContrast), QColor(Qt::white));

    const auto mono = MenuBarLabelRenderer::image(C{C::Stale{120}, GlucoseUnit::mgdL}, MenuBarStyle::valueAndArrow,
                                                  MenuBarTint::monochrome, PaletteVariant::dark, english);
    EXPECT_TRUE(mono.isTemplate);
    // Both bitmaps can be absent and are dereferenced below, so the test has to stop here if one
    // is.
    ASSERT_TRUE(mono.scale1 && mono.scale2);
    for (int y = 0; y < mono.scale2->height(); ++y) {
        for (int x = 0; x < mono.scale2->width(); ++x) {
            const QColor c = mono.scale2->pixelColor(x, y);
            // A fully transparent pixel shows no colour, so its channels do not matter.
            if (c.alpha() > 0) {
                // The sum is zero only when all three channels are. ASSERT ends the test at the
                // first wrong pixel instead of reporting one after another.
                ASSERT_EQ(c.red() + c.green() + c.blue(), 0) << x << "," << y;
            }
        }
    }
    const auto white = mono.tinted(Qt::white);
    EXPECT_FALSE(white.isTemplate);
    // Tinting changes the colour and not the shape, so the same number of pixels stays visible.
    EXPECT_EQ(opaquePixels(*white.scale2), opaquePixels(*mono.scale2));

    const auto colour = MenuBarLabelRenderer::image(current(120), MenuBarStyle::valueAndArrow, MenuBarTint::color,
                                                    PaletteVariant::light, english);
    EXPECT_FALSE(colour.isTemplate);
}

// Whole points, and the 2× bitmap exactly twice the 1× in both directions.
TEST(MenuBarLabelRenderer, ScalesAgree)
{
    for (const auto& [name, content] : everyState()) {
        for (MenuBarStyle style : styles) {
            const auto image = MenuBarLabelRenderer::image(content, style, MenuBarTint::color, PaletteVariant::light, english);
            SCOPED_TRACE(name);
            ASSERT_TRUE(image.scale1 && image.scale2);
            EXPECT_EQ(image.points.height(), 18);
            // Equal to its own ceiling means a whole number. Without this check the cast on the
            // next line would silently drop a fraction.
            EXPECT_EQ(image.points.width(), std::ceil(image.points.width()));
            EXPECT_EQ(image.scale1->width(), static_cast<int>(image.points.width()));
            EXPECT_EQ(image.scale2->width(), 2 * image.scale1->width());
            EXPECT_EQ(image.scale2->height(), 36);
            // A low bar that only tells a drawing from a blank image; it says nothing about the
            // picture being right.
            EXPECT_GT(opaquePixels(*image.scale2), 20) << "nothing drawn";
        }
    }
}

// The colour urgent-low pill spans the label in the status fill; the monochrome pill shows the
// panel through its text.
TEST(MenuBarLabelRenderer, UrgentPill)
{
    const C low = current(48, RangeStatus::urgentLow, -6, TrendArrow::fallingQuickly);
    const auto colour = MenuBarLabelRenderer::image(low, MenuBarStyle::valueOnly, MenuBarTint::color, PaletteVariant::light, english);
    const QColor fill = corla::GlucosePalette::color(corla::GlucoseColorRole::fill, RangeStatus::urgentLow, PaletteVariant::light);
    const QImage& c2 = *colour.scale2;
    // Row 4 of the 2× bitmap is 2 points from the top, inside the pill but above the digits.
    // QColor::rgb() leaves the alpha out, so only the colour is compared.
    EXPECT_EQ(c2.pixelColor(c2.width() / 2, 4).rgb(), fill.rgb());
    // Inside both rounded ends, left of the padding: the pill spans the label.
    EXPECT_EQ(c2.pixelColor(6, 18).rgb(), fill.rgb());
    // The mirror image of column 6: the last column is width - 1, and six further in is width - 7.
    EXPECT_EQ(c2.pixelColor(c2.width() - 7, 18).rgb(), fill.rgb());
    EXPECT_EQ(qAlpha(c2.pixel(0, 1)), 0) << "the corners are round";

    const auto mono = MenuBarLabelRenderer::image(low, MenuBarStyle::valueOnly, MenuBarTint::monochrome, PaletteVariant::light, english);
    const QImage& m2 = *mono.scale2;
    int holes = 0;
    // Row 18 is the middle of the 36 rows, where the digits are. Leaving out 16 pixels at each
    // side keeps the transparent corners from being counted as holes.
    for (int x = 16; x < m2.width() - 16; ++x) {
        holes += qAlpha(m2.pixel(x, 18)) == 0;
    }
    EXPECT_GT(holes, 4) << "the value is cut out of the capsule";
    // Above the digits the capsule is fully opaque, so the holes counted before come from the text
    // and not from a faint fill.
    EXPECT_EQ(qAlpha(m2.pixel(m2.width() / 2, 2)), 255);
}

// On a light panel the grey parts (an old value, the change, the dashes of no value) still
// reach 4.5:1 at both scales: measured on the pixels over #EEEEF0, right of or left of the
// coloured parts.
TEST(MenuBarLabelRenderer, GreyPartsReadOnALightPanel)
{
    const QColor panel(0xEE, 0xEE, 0xF0);
    // The change stands at the right end of the label, so the width of its reference text tells
    // where its columns begin.
    const double deltaWidth =
        corla::TextLine::width(LabelParts::deltaReference(GlucoseUnit::mgdL, english), LabelParts::deltaFont());
    struct Case {
        const char* name;
        C content;
        MenuBarStyle style;
        double from; // the part's columns in points; negative (or a zero end) counts from the right
        double to;
    };
    // An end of -19 stops 19 points short of the right edge, which keeps the coloured part there
    // out of the measurement; its contrast could otherwise pass for the grey's.
    const std::vector<Case> cases{
        {"stale value", C{C::Stale{131}, GlucoseUnit::mgdL}, MenuBarStyle::valueOnly, 0, -19},
        {"change", current(124, RangeStatus::inRange, 3), MenuBarStyle::valueAndDelta, -deltaWidth, 0},
        {"dashes", C{C::Waiting{}, GlucoseUnit::mgdL}, MenuBarStyle::valueOnly, 0, -19},
    };
    for (const Case& c : cases) {
        const auto image = MenuBarLabelRenderer::image(c.content, c.style, MenuBarTint::color, PaletteVariant::light, english);
        for (const auto& bitmap : {*image.scale1, *image.scale2}) {
            // The label's ink may be partly transparent, so its contrast exists only once it is
            // blended with the panel. The bitmap is therefore painted onto an opaque image first.
            QImage composed(bitmap.size(), QImage::Format_RGB32);
            composed.fill(panel);
            QPainter p(&composed);
            QImage pixels = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // A device pixel ratio of 2 would make QPainter draw the bitmap at half size, and the
            // columns worked out below would miss the part.
            pixels.setDevicePixelRatio(1); // pixel for pixel
            p.drawImage(0, 0, pixels);
            p.end();
            const double scale = double(bitmap.width()) / image.points.width();
            const double w = image.points.width();
            const int left = static_cast<int>(std::lround((c.from < 0 ? w + c.from : c.from) * scale));
            // Zero means the right edge here but the left edge for `from`, hence <= against <. For
            // a label 40 points wide, an end of -19 at 2× gives (40 - 19) * 2 = column 42.
            const int right = static_cast<int>(std::lround((c.to <= 0 ? w + c.to : c.to) * scale));
            // 1 is the lowest contrast ratio there is, that of a colour against itself.
            double best = 1;
            for (int y = 0; y < composed.height(); ++y) {
                for (int x = left; x < right; ++x) {
                    // The strongest pixel counts, since smoothed edges fade into the panel and
                    // would pull an average down. The mask removes the alpha byte, leaving plain
                    // RGB.
                    best = std::max(best, corla::WCAG::contrast(composed.pixel(x, y) & 0xFFFFFF, panel.rgb() & 0xFFFFFF));
                }
            }
            EXPECT_GE(best, 4.5) << c.name << " at " << scale << "x";
        }
    }
}

// Every state, style and tint on a light and a dark panel at 1× and 2×, side by side on a sheet
// per panel. Set QB_MENUBAR_PNG_DIR to keep the pictures.
TEST(MenuBarLabelRenderer, Sheets)
{
    // A variable that is set but empty reads the same as an unset one and leads to the temporary
    // folder.
    const QString kept = qEnvironmentVariable("QB_MENUBAR_PNG_DIR");
    TestSupport::TemporaryFolder temporary;
    const QString folder = kept.isEmpty() ? temporary.path() : kept;
    for (PaletteVariant v : {PaletteVariant::light, PaletteVariant::dark}) {
        const QColor panel = corla::isDark(v) ? QColor(0x24, 0x24, 0x28) : QColor(0xEE, 0xEE, 0xF0);
        const auto states = everyState();
        for (double scale : {1.0, 2.0}) {
            const double cell = 90;
            // 100 points for the name, then eight cells of 90 for four styles in two tints: 820
            // points across, and 24 for each state downwards.
            QImage sheet(static_cast<int>((100 + 8 * cell) * scale), static_cast<int>(states.size() * 24 * scale),
                         QImage::Format_ARGB32_Premultiplied);
            // Lets the painter work in points at both scales, so the positions below need no
            // factor.
            sheet.setDevicePixelRatio(scale);
            sheet.fill(panel);
            QPainter p(&sheet);
            p.setPen(corla::isDark(v) ? Qt::white : Qt::black);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
            for (std::size_t row = 0; row < states.size(); ++row) {
                // The label is 18 points high in a row of 24, so an offset of 3 centres it.
                const double y = static_cast<double>(row) * 24 + 3;
                p.drawText(QPointF(2, y + 12), QString::fromUtf8(states[row].name));
                int column = 0;
                for (MenuBarTint tint : {MenuBarTint::color, MenuBarTint::monochrome}) {
                    for (MenuBarStyle style : styles) {
                        auto image = MenuBarLabelRenderer::image(states[row].content, style, tint, v, english);
                        if (image.isTemplate) {
                            // A template is black and would hardly show on the dark panel, so it
                            // is tinted here the way a panel would.
                            image = image.tinted(corla::isDark(v) ? Qt::white : Qt::black);
                        }
                        const QImage& bitmap = scale == 1 ? *image.scale1 : *image.scale2;
                        p.drawImage(QPointF(100 + column * cell, y), bitmap);
                        ++column;
                    }
                }
            }
            // The painter has to let go of the sheet before the image is written.
            p.end();
            // The first arg call fills %1 and %2 together, the second fills %3. Variant and scale
            // are both in the name, so the four sheets do not overwrite each other.
            const QString path = QStringLiteral("%1/label-%2@%3x.png")
                                     .arg(folder, QString::fromUtf8(corla::rawValue(v).data()))
                                     .arg(scale);
            ASSERT_TRUE(corla::OffscreenRenderer::writePng(sheet, path));
        }
    }
}
