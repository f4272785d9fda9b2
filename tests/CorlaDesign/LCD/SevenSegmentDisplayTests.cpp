/*
 * Follows a glucose value from number to segments: LCDText writes it as text, the display splits
 * the text into cells, and each cell lights segments from the glyph table. Two helpers turn
 * segment letters into bit sets and cells back into bracketed letters, so expectations stay
 * readable. Other tests pin the geometry at unit height, where figures are fractions of the digit
 * height, and the choice of decimal mark and spoken text. Locales are named explicitly wherever
 * the result depends on one, so the machine's settings play no part.
 */
#include "CorlaDesign/LCD/LCDText.h"
#include "CorlaDesign/LCD/SevenSegmentDisplay.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <map>

using namespace corla;

namespace {

// Each letter sets the bit of the segment with that index, a being 0, so "bc" gives the bits of b
// and c. Order and repeats do not matter, and other characters are skipped.
LCDSegmentSet segments(const char* letters)
{
    LCDSegmentSet bits = 0;
    for (const char* p = letters; *p; ++p) {
        if (*p >= 'a' && *p <= 'g') {
            // The | yields an int, hence the cast back to the narrower set type.
            bits = static_cast<LCDSegmentSet>(bits | segmentBit(static_cast<LCDSegment>(*p - 'a')));
        }
    }
    return bits;
}

// Writes one bracket pair per cell: "[bc.]" is b and c lit with a mark, "[]" a blank cell. Letters
// come in the order of allLCDSegments, so expected strings must follow it. A comma prints as '.'
// too, since the cell's flag says only that a mark is there.
std::string describe(const std::vector<LCDCell>& cells)
{
    std::string out;
    for (const LCDCell& c : cells) {
        out += '[';
        for (LCDSegment s : allLCDSegments) {
            if (c.lights(s)) {
                out += static_cast<char>('a' + static_cast<int>(s));
            }
        }
        out += c.point ? ".]" : "]";
    }
    return out;
}

} // namespace

TEST(SevenSegmentDisplay, GlyphTableHasItsTwentyNineCharacters)
{
    const std::map<QString, const char*> expected{
        {"0", "abcdef"}, {"1", "bc"},      {"2", "abdeg"},   {"3", "abcdg"},  {"4", "bcfg"},   {"5", "acdfg"},
        {"6", "acdefg"}, {"7", "abc"},     {"8", "abcdefg"}, {"9", "abcdfg"}, {"-", "g"},      {"\u2212", "g"},
        {" ", ""},       {"A", "abcefg"},  {"B", "cdefg"},   {"C", "adef"},   {"D", "bcdeg"},  {"E", "adefg"},
        {"F", "aefg"},   {"H", "bcefg"},   {"I", "ef"},      {"L", "def"},    {"N", "ceg"},    {"O", "cdeg"},
        {"P", "abefg"},  {"R", "eg"},      {"S", "acdfg"},   {"T", "defg"},   {"U", "bcdef"},
    };
    // The count catches entries that the loop does not list. It also vouches for the space, whose
    // empty glyph looks the same as the 0 returned for an unknown character.
    EXPECT_EQ(SevenSegmentDisplay::glyphs().size(), 29);
    for (const auto& [character, lit] : expected) {
        EXPECT_EQ(SevenSegmentDisplay::glyph(character), segments(lit)) << character.toStdString();
    }
    EXPECT_EQ(SevenSegmentDisplay::glyph("%"), 0);
    EXPECT_EQ(SevenSegmentDisplay::glyph("b"), 0) << "the table holds upper case only";
}

TEST(SevenSegmentDisplay, SegmentCornersAtUnitHeight)
{
    struct Case {
        LCDSegment segment;
        std::array<QPointF, 6> points;
    };
    // Corners start at the left tip of level segments and the top tip of upright ones, then go
    // clockwise as seen on screen. They are taken before slant and inset, in a cell 0.54 wide with
    // strokes 0.13 thick. Neighbours do not touch: b ends at 0.476 and c begins at 0.524.
    const std::vector<Case> cases{
        {LCDSegment::a, {{{0.089, 0.065}, {0.154, 0}, {0.386, 0}, {0.451, 0.065}, {0.386, 0.13}, {0.154, 0.13}}}},
        {LCDSegment::b, {{{0.475, 0.089}, {0.54, 0.154}, {0.54, 0.411}, {0.475, 0.476}, {0.41, 0.411}, {0.41, 0.154}}}},
        {LCDSegment::c, {{{0.475, 0.524}, {0.54, 0.589}, {0.54, 0.846}, {0.475, 0.911}, {0.41, 0.846}, {0.41, 0.589}}}},
        {LCDSegment::d, {{{0.089, 0.935}, {0.154, 0.87}, {0.386, 0.87}, {0.451, 0.935}, {0.386, 1}, {0.154, 1}}}},
        {LCDSegment::e, {{{0.065, 0.524}, {0.13, 0.589}, {0.13, 0.846}, {0.065, 0.911}, {0, 0.846}, {0, 0.589}}}},
        {LCDSegment::f, {{{0.065, 0.089}, {0.13, 0.154}, {0.13, 0.411}, {0.065, 0.476}, {0, 0.411}, {0, 0.154}}}},
        {LCDSegment::g, {{{0.089, 0.5}, {0.154, 0.435}, {0.386, 0.435}, {0.451, 0.5}, {0.386, 0.565}, {0.154, 0.565}}}},
    };
    for (const Case& c : cases) {
        const auto actual = SevenSegmentDisplay::segmentPoints(c.segment, 1);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(actual[i].x(), c.points[i].x(), 1e-9) << static_cast<int>(c.segment) << " corner " << i;
            EXPECT_NEAR(actual[i].y(), c.points[i].y(), 1e-9) << static_cast<int>(c.segment) << " corner " << i;
        }
        // Scaled drawings are the same shape.
        const auto big = SevenSegmentDisplay::segmentPoints(c.segment, 50);
        // Corner 3 of segment a, for example, moves from x = 0.451 to 22.55.
        EXPECT_NEAR(big[3].x(), 50 * c.points[3].x(), 1e-9);
    }
}

TEST(SevenSegmentDisplay, MarksCellsSlantAndSize)
{
    // Left edge of the mark, with m its side. It is centred in the 0.2 gap between cells 0.54 wide
    // and 0.74 apart: 0.64 − 0.1365 / 2 = 0.57175.
    const double xl = 0.57175;
    const double m = 0.1365;
    const auto point = SevenSegmentDisplay::decimalMarkPoints(false, 1);
    ASSERT_EQ(point.size(), 4);
    EXPECT_NEAR(point[0].x(), xl, 1e-9);
    EXPECT_NEAR(point[0].y(), 1 - m, 1e-9);
    EXPECT_NEAR(point[2].x(), xl + m, 1e-9);
    const auto comma = SevenSegmentDisplay::decimalMarkPoints(true, 1);
    ASSERT_EQ(comma.size(), 6);
    EXPECT_NEAR(comma[3].x(), xl + 0.2 * m, 1e-9);
    // With the 0.08 inset the tail ends at 1.156, just within the height of 1.16 checked below.
    EXPECT_NEAR(comma[3].y(), 1.076, 1e-9) << "the comma's tail reaches below the baseline";

    // Each point moves left by y × tan 7° and down by the inset.
    const QPainterPath path = SevenSegmentDisplay::segmentPath(LCDSegment::d, 10, 0.08, 1);
    const QPointF corner = path.elementAt(4); // (0.386, 1)
    // The slant uses y before the inset is added: at y = 1 the shift is tan 7° itself, 0.12278,
    // not 1.08 times that.
    EXPECT_NEAR(corner.x(), 10 + 0.386 - 0.1227845609029046, 1e-9);
    EXPECT_NEAR(corner.y(), 1.08, 1e-9);

    // The first cell starts at the inset plus a full slant, 0.08 + 0.12278, so that its foot,
    // which moves left the most, still stands 0.08 from the edge.
    EXPECT_NEAR(SevenSegmentDisplay::cellOrigin(0, 1), 0.2027845609029046, 1e-12);
    // Cells are 0.74 apart, so cell 2 is 1.48 further on.
    EXPECT_NEAR(SevenSegmentDisplay::cellOrigin(2, 10), 10 * (0.2027845609029046 + 1.48), 1e-9);
    for (int n : {1, 3, 5}) {
        const QSizeF s = SevenSegmentDisplay::size(n, 10);
        // Three cells at height 10 come to about 23.81 wide. The height of 11.6 is the digit plus
        // an inset of 0.8 above and below.
        EXPECT_NEAR(s.width(), 10 * (0.74 * n + 0.1607845609029046), 1e-9) << n;
        EXPECT_NEAR(s.height(), 11.6, 1e-9);
    }
    EXPECT_NEAR(SevenSegmentDisplay::size(0, 1).width(), 0.9007845609029046, 1e-12) << "no cell takes one's width";
}

TEST(SevenSegmentDisplay, CellsFromText)
{
    struct Case {
        const char* text;
        int minimum;
        const char* cells;
    };
    // A mark joins the cell before it, so "15,9" needs three cells; a leading mark gets a blank
    // cell and a second one in a row is dropped. Blanks pad on the left up to the minimum, longer
    // text is not cut, and a negative minimum adds nothing. Lower case is looked up as upper case,
    // and an unknown character still takes a blank cell.
    const std::vector<Case> cases{
        {"4,5", 0, "[bcfg.][acdfg]"},
        {"45", 3, "[][bcfg][acdfg]"},
        {".5", 0, "[.][acdfg]"},
        {"1..", 0, "[bc.]"},
        {"lo", 0, "[def][cdeg]"},
        {"---", 0, "[g][g][g]"},
        {"\u22125", 0, "[g][acdfg]"},
        {"%", 0, "[]"},
        {"", 0, ""},
        {"", 3, "[][][]"},
        {"1234", 3, "[bc][abdeg][abcdg][bcfg]"},
        {"15,9", 3, "[bc][acdfg.][abcdfg]"},
        {"HI", 3, "[][bcefg][ef]"},
        {"12", -2, "[bc][abdeg]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(SevenSegmentDisplay::cells(QString::fromUtf8(c.text), c.minimum)), c.cells) << c.text;
    }
}

TEST(SevenSegmentDisplay, MarksFollowTheTextThenTheLocale)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A mark in the text settles the shape whatever the locale; the locale decides only for text
    // without one.
    EXPECT_TRUE(SevenSegmentDisplay::usesCommas("4,5", english));
    EXPECT_FALSE(SevenSegmentDisplay::usesCommas("12.3", german)) << "the text's own full stop wins";
    EXPECT_TRUE(SevenSegmentDisplay::usesCommas("45", german));
    EXPECT_FALSE(SevenSegmentDisplay::usesCommas("45", english));
    EXPECT_TRUE(SevenSegmentDisplay::usesCommas("45", QLocale(QLocale::Persian, QLocale::Iran)))
        << "the Arabic decimal separator is drawn as a comma";
}

TEST(SevenSegmentDisplay, SpokenText)
{
    const auto spoken = [](const char* text) {
        // The minimum of three cells pads the drawing, but the blanks must not reach the spoken
        // text.
        return SevenSegmentDisplay(QString::fromUtf8(text), 20, LCDStyle::lemon(), 3).accessibilityText();
    };
    EXPECT_EQ(spoken(""), "");
    // Text made up of hyphens alone means no value, while "-5" has a digit and is read as it
    // stands.
    EXPECT_EQ(spoken("---"), "No reading");
    EXPECT_EQ(spoken("-"), "No reading");
    EXPECT_EQ(spoken("lo"), "lo") << "read as given, not upper-cased";
    EXPECT_EQ(spoken("4,5"), "4,5");
    EXPECT_EQ(spoken("-5"), "-5");
}

// Locales whose own digits the segment cells cannot show: the LCD still gets three lit
// cells with the right value.
TEST(LCDText, NonLatinDigitLocalesGiveAsciiDigitsAndATwoMarkSeparator)
{
    struct Case {
        QLocale locale;
        const char* name;
    };
    const std::vector<Case> cases{
        {QLocale(QLocale::Arabic, QLocale::Egypt), "ar"},
        {QLocale(QLocale::Persian, QLocale::Iran), "fa"},
        {QLocale(QLocale::Bangla, QLocale::Bangladesh), "bn"},
        {QLocale(QLocale::Marathi, QLocale::India), "mr"},
    };
    for (const Case& c : cases) {
        // The locale itself writes 112 with other digits: the reason for the mend.
        ASSERT_NE(c.locale.toString(112), "112") << c.name;
        const QString mgdL = LCDText::value(112, GlucoseUnit::mgdL, c.locale);
        EXPECT_EQ(mgdL, "112") << c.name;
        EXPECT_EQ(describe(SevenSegmentDisplay::cells(mgdL, 3)), "[bc][bc][abdeg]") << c.name;

        // mg/dL is divided by about 18, so 112 becomes 6.2.
        const QString mmol = LCDText::value(112, GlucoseUnit::mmolL, c.locale); // 6.2
        const QChar mark = LCDText::decimalSeparator(c.locale);
        // The display can draw just these two marks, so a locale's own separator has to be mapped
        // to one of them.
        EXPECT_TRUE(mark == u',' || mark == u'.') << c.name;
        EXPECT_EQ(mmol, QStringLiteral("6") + mark + QStringLiteral("2")) << c.name;
        EXPECT_EQ(describe(SevenSegmentDisplay::cells(mmol, 3)), "[][acdefg.][abdeg]") << c.name;
    }
    EXPECT_EQ(LCDText::decimalSeparator(QLocale(QLocale::Persian, QLocale::Iran)), u',');
    EXPECT_EQ(LCDText::decimalSeparator(QLocale(QLocale::Bangla, QLocale::Bangladesh)), u'.');
}

TEST(LCDText, ValuesAtTheSensorLimits)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        double mgdL;
        GlucoseUnit unit;
        QLocale locale;
        const char* text;
        const char* cells;
    };
    // 40 and 400 themselves are still numbers. The limits apply to the unrounded mg/dL value,
    // since 39.9 would round to 40 yet reads LO. They hold in mmol/L too, where 40 and 400 come
    // out as 2.2 and 22.2.
    const std::vector<Case> cases{
        {40, GlucoseUnit::mgdL, english, "40", "[][bcfg][abcdef]"},
        {112, GlucoseUnit::mgdL, english, "112", "[bc][bc][abdeg]"},
        {400, GlucoseUnit::mgdL, english, "400", "[bcfg][abcdef][abcdef]"},
        {39.9, GlucoseUnit::mgdL, english, "LO", "[][def][cdeg]"},
        {400.1, GlucoseUnit::mgdL, english, "HI", "[][bcefg][ef]"},
        {81.08, GlucoseUnit::mmolL, german, "4,5", "[][bcfg.][acdfg]"},
        {286.5, GlucoseUnit::mmolL, english, "15.9", "[bc][acdfg.][abcdfg]"},
        {40, GlucoseUnit::mmolL, english, "2.2", "[][abdeg.][abdeg]"},
        {400, GlucoseUnit::mmolL, german, "22,2", "[abdeg][abdeg.][abdeg]"},
    };
    for (const Case& c : cases) {
        const QString text = LCDText::value(c.mgdL, c.unit, c.locale);
        EXPECT_EQ(text, c.text) << c.mgdL;
        // The German rows have a comma in the text but '.' here, because describe() prints both
        // marks alike.
        EXPECT_EQ(describe(SevenSegmentDisplay::cells(text, 3)), c.cells) << c.mgdL;
    }
}
