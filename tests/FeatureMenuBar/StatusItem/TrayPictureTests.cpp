// The tray pictures measured as a panel shows them: composed over the darkest and lightest
// panels met in practice, their strokes must stand out from what lies right behind them, and
// at the small sizes the digits must be tall enough and evenly spaced.

#include "FeatureMenuBar/StatusItem/TrayPicture.h"

#include "CorlaDesign/Foundation/ColorMath.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "TestSupport/Locales.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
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
const std::array panels{QColor(0x20, 0x20, 0x20), QColor(0x30, 0x30, 0x30), QColor(0xEE, 0xEE, 0xEE),
                        QColor(0xFF, 0xFF, 0xFF)};
const std::array variants{PaletteVariant::light, PaletteVariant::dark, PaletteVariant::lightIncreasedContrast,
                          PaletteVariant::darkIncreasedContrast};
const std::array styles{MenuBarStyle::valueAndArrow, MenuBarStyle::valueOnly, MenuBarStyle::valueAndDelta,
                        MenuBarStyle::arrowOnly};

C current(double mgdL, RangeStatus status, TrendArrow trend = TrendArrow::rising, std::optional<double> delta = 3,
          GlucoseUnit unit = GlucoseUnit::mgdL)
{
    return C{C::Current{mgdL, trend, status, delta}, unit};
}

struct Named {
    const char* name;
    C content;
};

std::vector<Named> everyState()
{
    return {
        {"urgent-low", current(48, RangeStatus::urgentLow, TrendArrow::fallingQuickly, -6)},
        {"low", current(66, RangeStatus::low, TrendArrow::falling, -4)},
        {"in-range", current(124, RangeStatus::inRange)},
        {"high", current(212, RangeStatus::high, TrendArrow::risingQuickly, 9)},
        {"very-high", current(311, RangeStatus::veryHigh, TrendArrow::stable, 1)},
        {"unknown-trend", current(98, RangeStatus::inRange, TrendArrow::unknown, std::nullopt)},
        {"mmol", current(124, RangeStatus::inRange, TrendArrow::falling, -4, GlucoseUnit::mmolL)},
        {"stale", C{C::Stale{131}, GlucoseUnit::mgdL}},
        {"offline", C{C::Offline{C::OfflineReason::network}, GlucoseUnit::mgdL}},
        {"paused", C{C::Offline{C::OfflineReason::paused}, GlucoseUnit::mgdL}},
        {"waiting", C{C::Waiting{}, GlucoseUnit::mgdL}},
        {"warming-up", C{C::WarmingUp{}, GlucoseUnit::mgdL}},
        {"sensor-ended", C{C::SensorEnded{}, GlucoseUnit::mgdL}},
        {"signal-lost", C{C::SignalLost{}, GlucoseUnit::mgdL}},
        {"signed-out", C{C::SignedOut{}, GlucoseUnit::mgdL}},
        {"needs-attention", C{C::NeedsAttention{}, GlucoseUnit::mgdL}},
    };
}

QImage over(const QImage& picture, const QColor& panel)
{
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(panel);
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    return out;
}

std::uint32_t rgb(QRgb c)
{
    return static_cast<std::uint32_t>(c) & 0xFFFFFFu;
}

// One band of rows holding ink: the digits, or the mark under them.
struct Band {
    int top = 0;
    int bottom = -1; // inclusive
};

// A picture composed over a panel, read against the colour right behind its strokes (its
// plate, or the panel if it had none), sampled at the top edge's middle.
struct Measured {
    QImage image;
    QImage picture;
    QRgb background;

    Measured(const QImage& composed, const QImage& own)
        : image(composed), picture(own.convertToFormat(QImage::Format_ARGB32)),
          background(composed.pixel(composed.width() / 2, 0))
    {
    }

    // Only what the picture covers counts: where it leaves the panel bare (a rounded corner),
    // there is nothing of it to read.
    double contrastAt(int x, int y) const
    {
        if (qAlpha(picture.pixel(x, y)) < 255) {
            return 1;
        }
        return corla::WCAG::contrast(rgb(image.pixel(x, y)), rgb(background));
    }
    bool isInk(int x, int y) const { return contrastAt(x, y) >= 1.5; }

    // Bands of rows with ink, split by rows with none.
    std::vector<Band> bands() const
    {
        std::vector<Band> out;
        bool in = false;
        for (int y = 0; y < image.height(); ++y) {
            bool any = false;
            for (int x = 0; x < image.width() && !any; ++x) {
                any = coverage(x, y) >= 0.5;
            }
            if (any && !in) {
                out.push_back({y, y});
            }
            if (any) {
                out.back().bottom = y;
            }
            in = any;
        }
        return out;
    }

    // How much of a pixel the ink covers: 0 the background, 1 the band's strongest ink.
    double coverage(int x, int y) const
    {
        if (qAlpha(picture.pixel(x, y)) < 255) {
            return 0;
        }
        const QRgb c = image.pixel(x, y);
        const QRgb i = strongest_;
        double best = 0;
        for (int shift : {16, 8, 0}) {
            const auto channel = [shift](QRgb v) { return int((v >> shift) & 0xFF); };
            const int span = channel(i) - channel(background);
            if (std::abs(span) >= 24) {
                best = std::max(best, std::clamp(double(channel(c) - channel(background)) / span, 0.0, 1.0));
            }
        }
        return best;
    }

    // The strongest contrast in rows top…bottom, and the share of ink pixels that reach 4.5:1.
    std::pair<double, double> strokes(int top, int bottom) const
    {
        double best = 1;
        int ink = 0;
        int legible = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const double c = contrastAt(x, y);
                best = std::max(best, c);
                ink += c >= 1.5;
                legible += c >= 4.5;
            }
        }
        return {best, ink > 0 ? double(legible) / ink : 0};
    }

    void findStrongest()
    {
        double best = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (const double c = contrastAt(x, y); c > best) {
                    best = c;
                    strongest_ = image.pixel(x, y);
                }
            }
        }
    }

    QRgb strongest_ = 0;
};

// The ink gaps between neighbouring glyphs of rows top…bottom, in pixels with their fractions:
// the columns between two glyphs count by how much of them the ink leaves free.
std::vector<double> gaps(const Measured& m, int top, int bottom, int& firstColumn, int& lastColumn)
{
    std::vector<double> column(static_cast<std::size_t>(m.image.width()), 0);
    for (int x = 0; x < m.image.width(); ++x) {
        for (int y = top; y <= bottom; ++y) {
            column[static_cast<std::size_t>(x)] = std::max(column[static_cast<std::size_t>(x)], m.coverage(x, y));
        }
    }
    firstColumn = -1;
    lastColumn = -1;
    for (int x = 0; x < m.image.width(); ++x) {
        if (column[static_cast<std::size_t>(x)] >= 0.5) {
            firstColumn = firstColumn < 0 ? x : firstColumn;
            lastColumn = x;
        }
    }
    std::vector<double> out;
    int x = firstColumn;
    while (x >= 0 && x < lastColumn) {
        if (column[static_cast<std::size_t>(x)] >= 0.5) {
            ++x;
            continue;
        }
        // A valley: the free share of its columns and of the two edge columns beside it.
        double free = 1 - column[static_cast<std::size_t>(x - 1)];
        while (column[static_cast<std::size_t>(x)] < 0.5) {
            free += 1 - column[static_cast<std::size_t>(x)];
            ++x;
        }
        free += 1 - column[static_cast<std::size_t>(x)];
        out.push_back(free);
    }
    return out;
}

Measured measure(const QImage& picture, const QColor& panel)
{
    Measured m(over(picture, panel), picture);
    m.findStrongest();
    return m;
}

} // namespace

// Every state, style, tint and appearance at every size, over the darkest and lightest panels:
// the strokes of the digits (the top band) and of the arrow or mark reach 4.5:1 against what
// lies right behind them, and they are strokes, not grey fringes.
TEST(TrayPicture, StrokesStandOutOnAnyPanel)
{
    for (const Named& state : everyState()) {
        for (MenuBarStyle style : styles) {
            for (MenuBarTint tint : {MenuBarTint::color, MenuBarTint::monochrome}) {
                for (PaletteVariant variant : variants) {
                    for (int side : TrayPicture::squareSides) {
                        const QImage picture = TrayPicture::square(state.content, style, tint, variant, english, side);
                        for (const QColor& panel : panels) {
                            const Measured m = measure(picture, panel);
                            const auto bands = m.bands();
                            ASSERT_FALSE(bands.empty()) << state.name;
                            for (const Band& band : bands) {
                                const auto [best, share] = m.strokes(band.top, band.bottom);
                                const std::string where = std::string(state.name) + " style "
                                    + std::to_string(int(style)) + " tint " + std::to_string(int(tint)) + " variant "
                                    + std::to_string(int(variant)) + " side " + std::to_string(side) + " panel "
                                    + panel.name().toStdString() + " rows " + std::to_string(band.top) + "-"
                                    + std::to_string(band.bottom);
                                EXPECT_GE(best, 4.5) << where;
                                EXPECT_GE(share, 0.25) << where;
                            }
                        }
                    }
                }
            }
        }
    }
}

// At 22 px three digits are at least 10 px tall with a pixel free on every side, and at every
// size no gap between neighbouring digits is more than half as wide again as another: a "1"
// sits as close to its neighbours as any digit does.
TEST(TrayPicture, DigitsAreTallAndEvenlySpaced)
{
    const std::array numbers{current(124, RangeStatus::inRange), current(112, RangeStatus::inRange),
                             current(111, RangeStatus::inRange), current(181, RangeStatus::high),
                             current(388, RangeStatus::veryHigh), current(71, RangeStatus::inRange)};
    for (const C& content : numbers) {
        const auto value = static_cast<int>(content.as<C::Current>()->mgdL);
        for (MenuBarStyle style : {MenuBarStyle::valueAndArrow, MenuBarStyle::valueOnly, MenuBarStyle::valueAndDelta}) {
            for (int side : TrayPicture::squareSides) {
                const QImage picture =
                    TrayPicture::square(content, style, MenuBarTint::color, PaletteVariant::dark, english, side);
                const Measured m = measure(picture, panels[3]);
                const auto bands = m.bands();
                ASSERT_FALSE(bands.empty());
                const Band digits = bands.front();
                const std::string where = std::to_string(value) + " style " + std::to_string(int(style)) + " side "
                    + std::to_string(side);
                int first = 0;
                int last = 0;
                const auto g = gaps(m, digits.top, digits.bottom, first, last);
                ASSERT_EQ(g.size(), value >= 100 ? 2U : 1U) << where;
                EXPECT_LE(*std::max_element(g.begin(), g.end()), 1.5 * *std::min_element(g.begin(), g.end()))
                    << where << " gaps " << g.front() << " " << g.back();
                if (side == 22) {
                    EXPECT_GE(digits.bottom - digits.top + 1, 10) << where;
                    EXPECT_GE(digits.top, 1) << where;
                    EXPECT_GE(first, 1) << where;
                    EXPECT_LE(last, side - 2) << where;
                    EXPECT_LE(bands.back().bottom, side - 2) << where;
                    if (style == MenuBarStyle::valueAndArrow) {
                        ASSERT_EQ(bands.size(), 2U) << where << ": the arrow under the digits";
                        EXPECT_GE(bands.back().bottom - bands.back().top + 1, 6) << where << ": the arrow";
                    } else {
                        EXPECT_EQ(bands.size(), 1U) << where << ": no change line at 22 px";
                    }
                }
            }
        }
    }
}

// The change under the value is drawn only where the picture is seen at 32 px or more: the
// cell counts, not the picture's pixels. A 44 px picture is a 2x screen's 22 px cell, and a
// host that scales the largest picture into its 22 px icon (XFCE's tray) sees the 64 px one
// at 22 px too. Where it is left out, the picture is the one of a reading with no change.
TEST(TrayPicture, TheChangeOnlyInACellOf32PxOrMore)
{
    struct Case {
        int side;
        int cell;
        bool drawn;
    };
    const std::array cases{Case{22, 22, false}, Case{44, 22, false}, Case{64, 22, false},
                           Case{32, 32, true},  Case{64, 32, true},  Case{44, 44, true}};
    for (const GlucoseUnit unit : {GlucoseUnit::mgdL, GlucoseUnit::mmolL}) {
        const C withChange = current(124, RangeStatus::inRange, TrendArrow::stable, 0, unit);
        const C withoutChange = current(124, RangeStatus::inRange, TrendArrow::stable, std::nullopt, unit);
        for (const Case& c : cases) {
            const auto draw = [&](const C& content) {
                return TrayPicture::square(content, MenuBarStyle::valueAndDelta, MenuBarTint::color,
                                           PaletteVariant::light, english, c.side, c.cell);
            };
            EXPECT_EQ(draw(withChange) != draw(withoutChange), c.drawn)
                << "side " << c.side << " in a cell of " << c.cell << ", unit " << int(unit);
        }
    }
    // The sizes offered stand for their cells: 22 and 44 without the change, 32 and 64 with it.
    for (const int side : TrayPicture::squareSides) {
        EXPECT_EQ(TrayPicture::cellOf(side), side == 22 || side == 44 ? 22 : 32) << side;
    }
}

// The squares of every state and style over a dark and a light panel, at the size panels show
// them (22 px) and larger. Set QB_MENUBAR_PNG_DIR to keep the pictures.
TEST(TrayPicture, Sheets)
{
    const QString kept = qEnvironmentVariable("QB_MENUBAR_PNG_DIR");
    TestSupport::TemporaryFolder temporary;
    const auto states = everyState();
    for (PaletteVariant v : {PaletteVariant::light, PaletteVariant::dark}) {
        for (const QColor& panel : {panels[0], panels[2]}) {
            QImage sheet(8 + static_cast<int>(states.size()) * 76, 8 + 2 * 4 * 50, QImage::Format_RGB32);
            sheet.fill(panel);
            QPainter p(&sheet);
            int row = 0;
            for (MenuBarTint tint : {MenuBarTint::color, MenuBarTint::monochrome}) {
                for (MenuBarStyle style : styles) {
                    for (std::size_t i = 0; i < states.size(); ++i) {
                        const int x = 4 + static_cast<int>(i) * 76;
                        p.drawImage(QPoint(x, 4 + row * 50 + 11),
                                    TrayPicture::square(states[i].content, style, tint, v, english, 22));
                        p.drawImage(QPoint(x + 26, 4 + row * 50),
                                    TrayPicture::square(states[i].content, style, tint, v, english, 44));
                    }
                    ++row;
                }
            }
            p.end();
            ASSERT_TRUE(corla::OffscreenRenderer::writePng(
                sheet, QStringLiteral("%1/tray-%2-on-%3.png")
                           .arg(kept.isEmpty() ? temporary.path() : kept, QString::fromUtf8(corla::rawValue(v).data()),
                                panel.name().mid(1))));
        }
    }
}
