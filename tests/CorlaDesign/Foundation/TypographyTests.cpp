/*
 * Checks the glucose type from its size table down to the pixels it draws. The first tests compare
 * plain values; the next ask Qt which installed face a font really resolves to, so they need the
 * font packages on the machine. Width tests go through TextLine::width, and the drawing tests
 * render onto a transparent offscreen canvas and read the ink back by its alpha, so that measuring
 * and drawing are held to the same numbers. The last test lays text out with Qt itself to look at
 * single glyph indexes.
 */
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaDesign/Foundation/Typography.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace corla;

TEST(Typography, ValueSizeTable)
{
    // One row per size, checked in both directions between the raw name and the enum value, so
    // renaming a raw value breaks the round trip and not just a label.
    struct Row {
        GlucoseValueSize size;
        const char* name;
        double value, unit, badge, gap;
        bool proportional;
    };
    const Row rows[] = {
        {GlucoseValueSize::hero, "hero", 80, 17, 46, 14, true},
        {GlucoseValueSize::large, "large", 52, 14, 34, 12, true},
        {GlucoseValueSize::medium, "medium", 34, 12, 26, 8, true},
        {GlucoseValueSize::compact, "compact", 17, 11, 17, 6, false},
        {GlucoseValueSize::menuBar, "menuBar", 14, 10, 15, 4, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(rawValue(r.size), r.name);
        EXPECT_EQ(glucoseValueSizeFromRawValue(r.name), r.size);
        EXPECT_DOUBLE_EQ(valuePointSize(r.size), r.value);
        EXPECT_DOUBLE_EQ(unitPointSize(r.size), r.unit);
        EXPECT_DOUBLE_EQ(badgeDiameter(r.size), r.badge);
        EXPECT_DOUBLE_EQ(badgeSpacing(r.size), r.gap);
        EXPECT_EQ(usesProportionalDigits(r.size), r.proportional);
    }
    EXPECT_EQ(glucoseValueSizeFromRawValue("menubar"), std::nullopt) << "raw values are case-sensitive";
    EXPECT_EQ(glucoseValueSizeFromRawValue("Hero"), std::nullopt);
}

TEST(Typography, FontsOfTheGlucoseType)
{
    for (GlucoseValueSize s : allGlucoseValueSizes) {
        const CorlaFont value = Font::glucoseValue(s);
        EXPECT_EQ(value.design, FontDesign::rounded);
        EXPECT_EQ(value.weight, FontWeight::bold);
        EXPECT_DOUBLE_EQ(value.pointSize, valuePointSize(s));
        // The two flags are opposites: by the table above, the compact and menu bar sizes get
        // equal-width digits and the three larger ones proportional digits.
        EXPECT_EQ(value.monospacedDigits, !usesProportionalDigits(s));

        const CorlaFont unit = Font::glucoseUnit(s);
        EXPECT_EQ(unit.weight, FontWeight::semibold);
        EXPECT_EQ(unit.design, FontDesign::rounded);
        EXPECT_FALSE(unit.monospacedDigits) << "never, even at menu bar size";
    }
    EXPECT_TRUE(Font::glucoseValue(GlucoseValueSize::menuBar).monospacedDigits);
    EXPECT_FALSE(Font::glucoseValue(GlucoseValueSize::medium).monospacedDigits);

    // The metric font is compared by address, as it is one shared object, while the card title
    // below is compared by value.
    EXPECT_EQ(&Font::corlaMetric(), &Font::corlaMetric());
    EXPECT_DOUBLE_EQ(Font::corlaMetric().pointSize, 22);
    EXPECT_TRUE(Font::corlaMetric().monospacedDigits);
    EXPECT_EQ(Font::corlaCardTitle(), font(TextStyle::headline));
    EXPECT_EQ(Font::corlaCardTitle().design, FontDesign::standard);
    EXPECT_EQ(font(TextStyle::subheadline, FontWeight::semibold).weight, FontWeight::semibold);
}

TEST(Typography, TheRoundedFaceIsInstalledAndUsed)
{
    ASSERT_TRUE(roundedFamilyAvailable()) << "fonts-manrope missing: run scripts/install-deps";
    // A QFont holds what was requested, and Qt quietly substitutes another face when that is not
    // installed. QFontInfo reports the face that was matched, so the checks go through it.
    const QFont bold = Font::glucoseValue(GlucoseValueSize::hero).qfont(96);
    EXPECT_EQ(QFontInfo(bold).family(), roundedFamily());
    EXPECT_TRUE(QFontInfo(bold).bold());
    const QFont medium = Font::glucoseUnit(GlucoseValueSize::hero).withWeight(FontWeight::medium).qfont(96);
    // Only the start of the name is compared, because a medium face may be registered as a family
    // of its own with the weight added to the name.
    EXPECT_TRUE(QFontInfo(medium).family().startsWith(roundedFamily()));
    const QFont semibold = Font::glucoseUnit(GlucoseValueSize::hero).qfont(96);
    EXPECT_EQ(QFontInfo(semibold).family(), roundedFamily());
    EXPECT_EQ(QFontInfo(semibold).weight(), QFont::DemiBold) << "a real semibold face, not bold";

    // Text is pinned too, the same on every desktop.
    ASSERT_TRUE(standardFamilyAvailable()) << "fonts-inter missing: run scripts/install-deps";
    EXPECT_EQ(QFontInfo(font(TextStyle::body).qfont(96)).family(), standardFamily());
    EXPECT_EQ(QFontInfo(font(TextStyle::headline).qfont(96)).family(), standardFamily());
}

// The monospaced design: its own pinned face, every character as wide as every other (a
// column of colour codes lines up), and only the face's real weights (book below semibold).
TEST(Typography, TheMonospacedFaceIsInstalledAndUsed)
{
    ASSERT_TRUE(monospacedFamilyAvailable()) << "fonts-dejavu-core missing: run scripts/install-deps";
    CorlaFont mono = font(TextStyle::caption);
    mono.design = FontDesign::monospaced;
    for (const FontWeight weight : {FontWeight::regular, FontWeight::medium, FontWeight::semibold, FontWeight::bold}) {
        const QFontInfo info(mono.withWeight(weight).qfont(96));
        EXPECT_EQ(info.family(), monospacedFamily());
        EXPECT_EQ(info.bold(), weight == FontWeight::semibold || weight == FontWeight::bold);
    }
    // Each sample below has seven characters, so in a monospaced face it must measure seven times
    // the width of one "#", whether it is made of wide or narrow letters.
    const double cell = TextLine::width(QStringLiteral("#"), mono);
    for (const char* text : {"#1F1F1F", "#WWWWWW", "xxxl...", "il1|.:;"}) {
        EXPECT_NEAR(TextLine::width(QString::fromLatin1(text), mono), 7 * cell, 1e-6) << text;
    }
    // The counterpart in the default design: here three wide letters must clearly outmeasure three
    // narrow ones, which shows that the equal widths above come from the monospaced design.
    EXPECT_GT(TextLine::width(QStringLiteral("WWW"), font(TextStyle::caption)),
              TextLine::width(QStringLiteral("iii"), font(TextStyle::caption)) + 5);
}

// Monospaced digits come from the face's own tabular figures (shaped with HarfBuzz), or,
// for digits the face lacks (Arabic-Indic here), from cells as wide as the widest digit.
// The face's default digits are proportional ("1" is narrow).
TEST(Typography, MonospacedDigitsHaveEqualAdvances)
{
    const CorlaFont tabular = Font::glucoseValue(GlucoseValueSize::compact);
    // Medium has proportional digits but is 34 points; bringing it to 17, the compact size, leaves
    // the digit style as the difference between the two fonts.
    const CorlaFont proportional = Font::glucoseValue(GlucoseValueSize::medium).withPointSize(17);
    ASSERT_TRUE(tabular.monospacedDigits);

    const double width888 = TextLine::width(QStringLiteral("888"), tabular);
    for (const char* digits : {"111", "000", "444", "777", "123", "909"}) {
        EXPECT_NEAR(TextLine::width(QString::fromLatin1(digits), tabular), width888, 1e-9) << digits;
    }
    EXPECT_LT(TextLine::width(QStringLiteral("111"), proportional),
              TextLine::width(QStringLiteral("888"), proportional) - 3);
    // Text around the digits keeps its own advances.
    const double mixed = TextLine::width(QStringLiteral("1.1"), tabular);
    // Both strings share the same full stop, so their widths can differ only through the digits,
    // and equal digit advances make the difference zero.
    EXPECT_NEAR(mixed - TextLine::width(QStringLiteral("8.8"), tabular), 0, 1e-9);
    // Arabic-Indic digits are digits too.
    const QString arabic = QStringLiteral("\u0661\u0661\u0661");
    // Three ones against three eights again, this time in Arabic-Indic digits.
    const QString arabicWide = QStringLiteral("\u0668\u0668\u0668");
    EXPECT_NEAR(TextLine::width(arabic, tabular), TextLine::width(arabicWide, tabular), 1e-9);
}

TEST(Typography, TrackingAddsAfterEveryCharacter)
{
    const CorlaFont plain = Font::glucoseValue(GlucoseValueSize::hero);
    const CorlaFont tight = plain.withTracking(-2.2);
    // Three characters take three trackings, the last one included: "120" shrinks by 3 * 2.2 = 6.6
    // points, not by the 4.4 that two inner gaps would give.
    EXPECT_NEAR(TextLine::width(QStringLiteral("120"), tight), TextLine::width(QStringLiteral("120"), plain) - 3 * 2.2, 1e-9);
}

namespace {
/// The horizontal extent of non-transparent pixels, in points.
std::pair<double, double> inkExtent(const QImage& image)
{
    // The start values lie outside the image so that the first inked pixel replaces both. With no
    // ink they stay, and the result has its left edge beyond its right one.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    const double ratio = image.devicePixelRatio();
    // The right edge is the far side of the last inked pixel, hence the + 1. At a ratio of 2, ink
    // in columns 40 to 99 gives 20 to 50 points.
    return {left / ratio, (right + 1) / ratio};
}
} // namespace

// Drawing and measuring agree at every scale: one point is one device-independent pixel.
TEST(Typography, DrawnTextMatchesItsMeasureAtOneAndTwoTimes)
{
    const CorlaFont font = Font::glucoseValue(GlucoseValueSize::large);
    const QString text = QStringLiteral("188");
    const double measured = TextLine::width(text, font);
    for (double scale : {1.0, 2.0}) {
        // The canvas leaves 20 points on either side of the text, so glyphs drawn somewhat too
        // wide still show up in the ink instead of being clipped at the edge.
        QImage image = OffscreenRenderer::canvas(QSizeF(measured + 40, 80), scale, Qt::transparent);
        QPainter painter(&image);
        OffscreenRenderer::preparePainter(painter);
        painter.setPen(Qt::black);
        TextLine::draw(painter, QPointF(20, 60), text, font);
        painter.end();
        const auto [left, right] = inkExtent(image);
        // The ink may stand up to 6 points off the measured edges, because an advance width
        // includes the blank space beside a glyph.
        EXPECT_NEAR(left, 20, 6) << scale;
        EXPECT_NEAR(right, 20 + measured, 6) << scale;
        EXPECT_GT(right - left, measured * 0.8) << "glyphs at the measured size, not at 4/3 of it";
    }
}

namespace {
/// The runs of inked columns of an image, left to right, in points.
std::vector<std::pair<double, double>> inkedRuns(const QImage& image)
{
    std::vector<std::pair<double, double>> runs;
    const double ratio = image.devicePixelRatio();
    int start = -1;
    // The loop runs one column past the image. That column reads no pixels and counts as blank,
    // which closes a run touching the right edge. At a ratio of 2, inked columns 8 to 11 start a
    // run at 8 and end it at 12, giving 4 to 6 points.
    for (int x = 0; x <= image.width(); ++x) {
        bool inked = false;
        for (int y = 0; x < image.width() && y < image.height() && !inked; ++y) {
            inked = qAlpha(image.pixel(x, y)) > 60;
        }
        if (inked && start < 0) {
            start = x;
        } else if (!inked && start >= 0) {
            runs.emplace_back(start / ratio, x / ratio);
            start = -1;
        }
    }
    return runs;
}
} // namespace

// The tray's number reads as one word: the digits of "118" stand as close as the face's
// own tabular figures set them, and the two gaps look alike. Digits of a face without
// tabular figures, centred in cells as wide as the widest digit, stood 0.41 of the point
// size apart at the compact size and read "1 1 8".
TEST(Typography, DigitsOfTheSmallNumbersSitCloseAndEvenly)
{
    for (GlucoseValueSize size : {GlucoseValueSize::menuBar, GlucoseValueSize::compact}) {
        const CorlaFont font = Font::glucoseValue(size);
        for (double scale : {1.0, 2.0}) {
            const double width = TextLine::width(QStringLiteral("118"), font);
            QImage image = OffscreenRenderer::canvas(QSizeF(width + 8, font.pointSize * 2), scale, Qt::transparent);
            QPainter painter(&image);
            OffscreenRenderer::preparePainter(painter);
            painter.setPen(Qt::black);
            TextLine::draw(painter, QPointF(4, font.pointSize * 1.4), QStringLiteral("118"), font);
            painter.end();
            const auto runs = inkedRuns(image);
            // Three separate runs mean three digits with a blank column between them; touching
            // digits would merge into fewer. The assertion has to come first, since the gaps below
            // index all three runs.
            ASSERT_EQ(runs.size(), 3u) << rawValue(size) << " at " << scale;
            const double oneToOne = runs[1].first - runs[0].second;
            const double oneToEight = runs[2].first - runs[1].second;
            const std::string where = std::string(rawValue(size)) + " at " + std::to_string(scale) + "x";
            // At the compact size the limit is 0.36 * 17 = 6.12 points, which the former gap of
            // 0.41 * 17 = 6.97 exceeds. The two gaps may differ by 0.15 * 17 = 2.55 points.
            EXPECT_LE(oneToOne, 0.36 * font.pointSize) << where;
            EXPECT_LE(oneToEight, 0.36 * font.pointSize) << where;
            EXPECT_NEAR(oneToOne, oneToEight, 0.15 * font.pointSize) << where;
        }
    }
}

// Texts in the scripts of the system's locales are drawn with real glyphs: where the pinned
// faces have none, a Noto face stands in, and no character becomes a box.
TEST(Typography, ScriptsTheFacesLackFallBackToRealGlyphs)
{
    struct Sample {
        const char* script;
        QString text;
    };
    const Sample samples[] = {
        {"Devanagari", QStringLiteral("रक्त शर्करा १२०")},
        {"Arabic", QStringLiteral("سكر الدم")},
        {"Hebrew", QStringLiteral("סוכר בדם")},
        {"Thai", QStringLiteral("น้ำตาลในเลือด")},
        {"Bengali", QStringLiteral("রক্তে শর্করা")},
        {"Tamil", QStringLiteral("இரத்த சர்க்கரை")},
        {"Greek", QStringLiteral("Γλυκόζη")},
        {"Cyrillic", QStringLiteral("Глюкоза")},
    };
    for (const CorlaFont& font : {corla::font(TextStyle::body), Font::glucoseUnit(GlucoseValueSize::hero)}) {
        for (const Sample& s : samples) {
            QTextLayout layout(s.text, font.qfont(72));
            // Glyph runs are read from laid-out lines, so a line has to be created between
            // beginLayout and endLayout. It gets no width of its own, and the whole sample stays
            // on one line.
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            ASSERT_FALSE(runs.isEmpty()) << s.script;
            for (const QGlyphRun& run : runs) {
                for (quint32 glyph : run.glyphIndexes()) {
                    // Glyph index 0 is the font's "missing glyph", usually drawn as a box.
                    // Fallback can split a text into runs of different faces, so the message names
                    // the face of the failing run.
                    EXPECT_NE(glyph, 0u) << s.script << " drawn in " << run.rawFont().familyName().toStdString();
                }
            }
        }
    }
}
