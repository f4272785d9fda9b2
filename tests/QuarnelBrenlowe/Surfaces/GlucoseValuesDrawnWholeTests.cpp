// Every surface that shows a glucose value draws every digit of it: at each size the surface
// comes in, in both units, at the widest values it shows, under the desktop's default font and
// the largest one a desktop lets a person choose, at scales 1 and 2. A value is shrunk, or
// loses what stands beside it, but never ends in an ellipsis or under a clip: "25…" for 250
// reads as a number.
//
// The largest desktop font: GNOME Tweaks' text scaling goes up to 3.00, which makes the 11 pt
// interface font 33 pt, set here as Qt's application font. The surfaces draw glucose values in
// the application's own faces at fixed point sizes, so the desktop's font must change nothing
// here; the table says so for every case. A desktop's own scaling (Xft.dpi, GDK_SCALE) scales
// whole windows, which scale 2 stands for.
#include "CorlaDesign/LCDGlucoseDisplay.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaDesign/Views/GlucoseReadout.h"
#include "CorlaDesign/Views/GlucoseValueView.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "FeatureBranding/Tile/DockTileContent.h"
#include "FeatureBranding/Tile/DockTileView.h"
#include "FeatureDashboard/Views/DashboardContent.h"
#include "FeatureDashboard/Window/DashboardView.h"
#include "FeatureMenuBar/Label/MenuBarLabel.h"
#include "FeatureMenuBar/Popover/PopoverHero.h"
#include "FeatureMenuBar/StatusItem/TrayPicture.h"
#include "FeatureWidget/Skins/Glass/GlassWidget.h"
#include "FeatureWidget/Skins/LCD/LCDWidget.h"
#include "FeatureWidget/Skins/SkinFixtures.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using corla::GlucoseUnit;
using corla::RenderContext;
using CorlaEngine::WidgetSize;

namespace {

using namespace FeatureWidget::SkinFixtures;

const QLocale english(QLocale::English, QLocale::UnitedStates);

// The widest values each unit shows: three wide digits, the sensor's top of 400 mg/dL
// (22.2 mmol/L), LO and HI with their range notes, and a value from each band.
struct Value {
    double mgdL;
    GlucoseUnit unit;
};
std::vector<Value> widestValues()
{
    std::vector<Value> list;
    for (double mgdL : {250.0, 288.0, 388.0, 400.0, 39.0, 401.0, 48.0}) {
        list.push_back({mgdL, GlucoseUnit::mgdL});
    }
    // 22.2, 18.8, 13.3, 2.2 (LO), HI.
    for (double mgdL : {400.0, 339.0, 240.0, 40.0, 39.0, 600.0}) {
        list.push_back({mgdL, GlucoseUnit::mmolL});
    }
    return list;
}

QString unitName(GlucoseUnit unit) { return unit == GlucoseUnit::mmolL ? "mmol/L" : "mg/dL"; }

// The ink drawn in `image` (alpha above a trace), in the image's points.
QRectF inkBounds(const QImage& image, const std::function<bool(QRgb)>& isInk)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (isInk(line[x])) {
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

bool hasAlpha(QRgb c) { return qAlpha(c) > 8; }

// Runs of columns holding ink between rows `top` and `bottom` of `image` (pixels): one per
// glyph for digits set apart.
int inkRuns(const QImage& image, int top, int bottom, const std::function<bool(QRgb)>& isInk)
{
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1) && !ink; ++y) {
            ink = isInk(image.pixel(x, y));
        }
        runs += ink && !inRun ? 1 : 0;
        inRun = ink;
    }
    return runs;
}

// The glyphs a value text is drawn with (digits, marks and letters: "22.2" is four).
int glyphCount(const QString& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); }));
}

class DesktopFont {
public:
    explicit DesktopFont(double pointSize)
        : saved_(QGuiApplication::font())
    {
        QFont f = saved_;
        f.setPointSizeF(pointSize);
        QGuiApplication::setFont(f);
    }
    ~DesktopFont() { QGuiApplication::setFont(saved_); }

private:
    QFont saved_;
};

// One outcome of the table, compared between the two desktop fonts.
struct Outcome {
    std::string where;
    QString text;
    QRectF drawn;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::vector<Outcome> everySurface(double desktopPointSize)
{
    // Set to keep the pictures of each surface at each value.
    const QString kept = qEnvironmentVariable("QB_SURFACES_PNG_DIR");
    const DesktopFont font(desktopPointSize);
    std::vector<Outcome> outcomes;
    const std::string fontName = " desktop font " + std::to_string(static_cast<int>(desktopPointSize)) + " pt";
    const auto note = [&](std::string where, QString text, QRectF drawn) {
        outcomes.push_back({std::move(where), std::move(text), drawn});
    };

    for (const Value& v : widestValues()) {
        const QString text = FeatureBranding::DockTileContent::valueText(v.mgdL, v.unit, english);
        const std::string value = QStringLiteral("%1 (%2 mg/dL in %3)").arg(text).arg(v.mgdL).arg(unitName(v.unit)).toStdString();
        for (const bool dark : {false, true}) {
            const RenderContext c = context(dark);

            // The desktop widget, both skins, both sizes, fresh and stale, with the demo tag
            // taking room in the glass header.
            for (const WidgetSize size : {WidgetSize::small, WidgetSize::medium}) {
                const double width = size == WidgetSize::medium ? 364 : 170;
                for (const double age : {60.0, 480.0}) {
                    FeatureWidget::WidgetState s = state(widgetReading(v.mgdL, age, corla::TrendArrow::risingQuickly), true);
                    s.unit = v.unit;
                    const std::string where = value + (size == WidgetSize::medium ? " medium" : " small")
                                              + (age > 300 ? " stale" : " fresh") + (dark ? " dark" : " light") + fontName;
                    for (const FeatureWidget::WidgetFace face :
                         {FeatureWidget::WidgetFace::trend, FeatureWidget::WidgetFace::graph}) {
                        const FeatureWidget::GlassWidget glass{s, face, size};
                        const QRectF row(FeatureWidget::GlassWidget::inset, FeatureWidget::GlassWidget::inset,
                                         width - 2 * FeatureWidget::GlassWidget::inset,
                                         FeatureWidget::GlassWidget::headerHeight);
                        const auto h = glass.header(row, face, c);
                        const std::string title = where + " glass title, " + (face == FeatureWidget::WidgetFace::graph ? "graph" : "trend");
                        EXPECT_LE(h.titleWidth * h.titleScale, h.title.width() + 1e-9) << title;
                        for (const double scale : {1.0, 2.0}) {
                            QImage image(QSize(static_cast<int>(width * scale), static_cast<int>(170 * scale)),
                                         QImage::Format_ARGB32_Premultiplied);
                            image.setDevicePixelRatio(scale);
                            image.fill(Qt::transparent);
                            QPainter painter(&image);
                            painter.setRenderHint(QPainter::Antialiasing);
                            glass.paintTitle(painter, h, face, c);
                            painter.end();
                            const QRectF ink = inkBounds(image, hasAlpha);
                            EXPECT_FALSE(ink.isEmpty()) << title;
                            EXPECT_GE(ink.left(), h.title.left() - 0.5) << title;
                            EXPECT_LE(ink.right(), h.title.right() + 0.5) << title << ": ink to " << ink.right()
                                                                          << ", room to " << h.title.right();
                            const bool knockout = age < 300 && s.reading()->status == corla::RangeStatus::urgentLow;
                            if (face == FeatureWidget::WidgetFace::trend && !knockout) {
                                // The title is the value: every glyph of it is a run of its own
                                // (an urgent low's is cut out of a capsule).
                                const int top = static_cast<int>(ink.top() * scale);
                                const int bottom = static_cast<int>(ink.bottom() * scale);
                                EXPECT_GE(inkRuns(image, top, bottom, hasAlpha), glyphCount(text)) << title << " at " << scale << "x";
                            }
                        }
                        note(title, text, QRectF(h.title.topLeft(), QSizeF(h.titleWidth * h.titleScale, h.title.height())));
                    }

                    // The value face: the large value, shrunk where it must be, inside the pane.
                    const FeatureWidget::GlassWidget valueFace{s, FeatureWidget::WidgetFace::value, size};
                    const double area = width - 2 * FeatureWidget::GlassWidget::inset;
                    const QSizeF valueSize =
                        valueFace.valueFaceValue().sizeThatFits(c) * valueFace.valueFaceScale(area, c);
                    EXPECT_LE(valueSize.width(), area + 1e-9) << where << " glass value face";
                    note(where + " glass value face", text, QRectF(QPointF(), valueSize));
                    if (!kept.isEmpty() && !dark) {
                        for (const auto& [skin, picture] :
                             {std::pair{"glass", corla::OffscreenRenderer::render(
                                                     FeatureWidget::GlassWidget{s, FeatureWidget::WidgetFace::value, size}, c, 2)},
                              std::pair{"lcd", corla::OffscreenRenderer::render(
                                                   FeatureWidget::LCDWidget{s, FeatureWidget::WidgetFace::value, size}, c, 2)}}) {
                            picture.save(QStringLiteral("%1/%2-%3-%4-%5-%6.png")
                                             .arg(kept, QLatin1String(skin), size == WidgetSize::medium ? "medium" : "small",
                                                  text, unitName(v.unit).remove('/'), age > 300 ? "stale" : "fresh"));
                        }
                    }

                    // The LCD: the segment display (and on the medium size the rose beside it)
                    // inside the screen.
                    const FeatureWidget::LCDWidget lcd{s, FeatureWidget::WidgetFace::value, size};
                    const corla::LCDGlucoseDisplay display(v.mgdL, v.unit, s.reading()->freshness, s.reading()->status,
                                                           lcd.valueDigitHeight(), corla::LCDStyle::lemon(), false);
                    const QSizeF d = display.sizeThatFits(c);
                    const double needed = d.width() + (lcd.isMedium() ? 24 + 92 : 0);
                    const QRectF screen = lcd.contentRect(QRectF(0, 0, width, 170));
                    EXPECT_LE(needed, screen.width() + 1e-9) << where << " LCD value face";
                    note(where + " LCD value face", text, QRectF(QPointF(), d));
                }
            }

            // The popover's hero: the readout beside the status chip, inside the hero's width.
            for (const bool fresh : {true, false}) {
                FeatureMenuBar::PopoverHero hero;
                hero.latest = corla::GlucoseReading{moment - (fresh ? 60 : 480), v.mgdL, corla::TrendArrow::risingQuickly};
                hero.unit = v.unit;
                hero.freshness = fresh ? corla::Freshness::fresh() : corla::Freshness::stale(480);
                hero.status = corla::TargetRange::standard.status(v.mgdL);
                hero.now = moment;
                hero.trailing = FeatureMenuBar::PopoverHero::Trailing::statusChip;
                const QSizeF readout = hero.readout().sizeThatFits(c);
                const QSizeF chip =
                    corla::StatusChip(corla::StatusChipKind::glucose(*hero.status), corla::StatusChip::Size::small).sizeThatFits(c);
                const std::string where = value + " popover hero" + (fresh ? " fresh" : " stale") + (dark ? " dark" : " light") + fontName;
                EXPECT_LE(readout.width() + 8 + chip.width(), hero.width) << where;
                note(where, text, QRectF(QPointF(), readout));
            }

            // The dashboard's hero: the readout in the narrowest column the window allows.
            {
                const corla::GlucoseReadout readout(v.mgdL, corla::TrendArrow::risingQuickly, v.unit,
                                                    corla::GlucoseValueSize::hero, corla::Freshness::fresh(),
                                                    corla::TargetRange::standard.status(v.mgdL));
                const double column = FeatureDashboard::DashboardView::minimumWidth
                                      - 2 * FeatureDashboard::DashboardContent::narrowHorizontalPadding;
                const std::string where = value + " dashboard hero" + (dark ? " dark" : " light") + fontName;
                EXPECT_LE(readout.sizeThatFits(c).width(), column) << where;
                note(where, text, QRectF(QPointF(), readout.sizeThatFits(c)));
            }
        }

        // The tray: the picture at every size offered (on its plate, every glyph a run of
        // columns of its own inside the square) and the label beside it on GNOME.
        using FeatureMenuBar::MenuBarLabelContent;
        const MenuBarLabelContent tray{
            MenuBarLabelContent::Current{v.mgdL, corla::TrendArrow::risingQuickly, corla::TargetRange::standard.status(v.mgdL), 9},
            v.unit};
        const QString trayText = FeatureMenuBar::MenuBarLabel::valueText(v.mgdL, v.unit, english);
        for (const auto style : {CorlaEngine::MenuBarStyle::valueOnly, CorlaEngine::MenuBarStyle::valueAndArrow,
                                 CorlaEngine::MenuBarStyle::valueAndDelta}) {
            const QString label = FeatureMenuBar::TrayPicture::labelText(tray, style, english);
            EXPECT_TRUE(label.startsWith(trayText)) << value << " tray label " << label.toStdString();
            for (const int side : FeatureMenuBar::TrayPicture::squareSides) {
                const std::string where = value + " tray picture " + std::to_string(side) + " px style "
                                          + std::to_string(static_cast<int>(style)) + fontName;
                const QImage picture = FeatureMenuBar::TrayPicture::square(tray, style, CorlaEngine::MenuBarTint::monochrome,
                                                                           corla::PaletteVariant::light, english, side)
                                           .convertToFormat(QImage::Format_ARGB32);
                const QRgb plate = picture.pixel(side / 2, 0);
                // The plate's rounded edge is partly clear: only opaque pixels count.
                const auto isInk = [plate](QRgb c) { return qAlpha(c) == 255 && std::abs(qGray(c) - qGray(plate)) > 96; };
                const QRectF ink = inkBounds(picture, isInk);
                EXPECT_FALSE(ink.isEmpty()) << where;
                EXPECT_GE(ink.left(), 1) << where;
                EXPECT_LE(ink.right(), side - 1) << where;
                // The digits' rows: down to the first row without ink under the top.
                int bottom = static_cast<int>(ink.top());
                while (bottom + 1 < side && inkRuns(picture, bottom + 1, bottom + 1, isInk) > 0) {
                    ++bottom;
                }
                EXPECT_EQ(inkRuns(picture, static_cast<int>(ink.top()), bottom, isInk), glyphCount(trayText)) << where;
                note(where, trayText, ink);
            }
        }

        // The live icon: the value's ink (what differs from the same tile without a value
        // text) on the plate, every glyph apart, at scales 1 and 2.
        for (const int side : {128, 256}) {
            FeatureBranding::DockTileContent content;
            content.value = FeatureBranding::DockTileContent::Current{text};
            content.badge = FeatureBranding::DockTileContent::Status{corla::TargetRange::standard.status(v.mgdL),
                                                                    corla::TrendArrow::risingQuickly};
            content.unit = v.unit;
            FeatureBranding::DockTileContent empty = content;
            empty.value = FeatureBranding::DockTileContent::Current{QString()};
            const double scale = side / 128.0;
            const QImage with = corla::OffscreenRenderer::render(FeatureBranding::LiveTile{content}, context(false), scale);
            const QImage without = corla::OffscreenRenderer::render(FeatureBranding::LiveTile{empty}, context(false), scale);
            QImage difference(with.size(), QImage::Format_ARGB32);
            difference.setDevicePixelRatio(1);
            for (int y = 0; y < with.height(); ++y) {
                for (int x = 0; x < with.width(); ++x) {
                    const QRgb a = with.pixel(x, y);
                    const QRgb b = without.pixel(x, y);
                    const int delta = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                    difference.setPixel(x, y, delta > 60 ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
                }
            }
            const std::string where = value + " live icon " + std::to_string(side) + " px" + fontName;
            const QRectF ink = inkBounds(difference, hasAlpha);
            EXPECT_FALSE(ink.isEmpty()) << where;
            // Inside the plate (its edge lies about a tenth in from the icon's), in pixels.
            EXPECT_EQ(with.width(), side) << where;
            EXPECT_GE(ink.left(), 0.1 * side) << where;
            EXPECT_LE(ink.right(), 0.9 * side) << where;
            EXPECT_EQ(inkRuns(difference, static_cast<int>(ink.top()), static_cast<int>(ink.bottom()) - 1, hasAlpha),
                      glyphCount(text))
                << where;
            note(where, text, ink);
            if (!kept.isEmpty() && side == 128) {
                with.save(QStringLiteral("%1/tile-%2-%3.png").arg(kept, text, unitName(v.unit).remove('/')));
            }
        }
    }
    return outcomes;
}

} // namespace

TEST(GlucoseValuesDrawnWhole, OnEverySurfaceAtEverySizeUnitAndDesktopFont)
{
    const std::vector<Outcome> normal = everySurface(11);
    const std::vector<Outcome> largest = everySurface(33);
    ASSERT_EQ(normal.size(), largest.size());
    for (std::size_t i = 0; i < normal.size(); ++i) {
        EXPECT_EQ(normal[i].text, largest[i].text) << largest[i].where;
        EXPECT_EQ(normal[i].drawn, largest[i].drawn) << largest[i].where << ": the desktop's font moved it";
    }
}
