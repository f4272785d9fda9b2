#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ColorMath.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaDesign/Views/ErrorBanner.h"
#include "CorlaDesign/Views/GlucoseReadout.h"
#include "CorlaDesign/Views/GlucoseValueView.h"
#include "CorlaDesign/Views/Labels.h"
#include "CorlaDesign/Views/SensorLifeView.h"
#include "CorlaDesign/Views/TrendArrow.h"

#include "TestSupport/TemporaryFolder.h"

#include <QImage>
#include <QPainter>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace corla;

// Sheets of the readout, the chips, the labels and the banners on every backdrop a user
// meets: the plain window in light and dark, and glass over a white, a black and a striped
// backdrop. They are for people to look at: set QB_DESIGN_PNG_DIR to a folder and run
//   QB_DESIGN_PNG_DIR=/tmp/design-pngs build/debug/tests/CorlaDesignTests --gtest_filter='DesignSheet.*'
// to get <folder>/<appearance>-<backdrop>@<scale>x.png, and tray-value@<scale>x.png (the
// menu bar number, magnified pixel for pixel). Without the variable the sheets are drawn
// into a temporary folder, which proves they draw.

namespace {

constexpr Date moment = 1'768'816'800; // 2026-01-19 10:00 UTC

RenderContext sheetContext(PaletteVariant variant)
{
    RenderContext c = RenderContext::forVariant(variant);
    c.now = moment;
    c.isSnapshotRendering = true;
    c.timeZone = QTimeZone::utc();
    return c;
}

enum class Backdrop { window, white, black, stripes };

QString backdropName(Backdrop b)
{
    switch (b) {
    case Backdrop::window:
        return QStringLiteral("window");
    case Backdrop::white:
        return QStringLiteral("glass-over-white");
    case Backdrop::black:
        return QStringLiteral("glass-over-black");
    case Backdrop::stripes:
        return QStringLiteral("glass-over-stripes");
    }
    return {};
}

/// Fills `rect` with the backdrop: black and white stripes 6 points wide for the busy one.
void paintBackdrop(QPainter& painter, const QRectF& rect, Backdrop b, PaletteVariant variant)
{
    switch (b) {
    case Backdrop::window:
        painter.fillRect(rect, color(CorlaColor::window, variant));
        return;
    case Backdrop::white:
        painter.fillRect(rect, Qt::white);
        return;
    case Backdrop::black:
        painter.fillRect(rect, Qt::black);
        return;
    case Backdrop::stripes:
        painter.fillRect(rect, Qt::white);
        for (double x = rect.left() - rect.height(); x < rect.right(); x += 12) {
            QPainterPath stripe;
            stripe.moveTo(x, rect.bottom());
            stripe.lineTo(x + 6, rect.bottom());
            stripe.lineTo(x + 6 + rect.height(), rect.top());
            stripe.lineTo(x + rect.height(), rect.top());
            painter.fillPath(stripe, Qt::black);
        }
        return;
    }
}

/// Rows of views drawn one under the other on a backdrop, on glass unless the backdrop is
/// the plain window.
struct Sheet {
    std::vector<std::vector<AnyView>> rows;
    Backdrop backdrop = Backdrop::window;
    PaletteVariant variant = PaletteVariant::light;

    static constexpr double margin = 16;
    static constexpr double gap = 14;

    RenderContext inner(const RenderContext& c) const
    {
        return backdrop == Backdrop::window ? c : glass().contentContext(c);
    }
    static GlassSurface glass() { return GlassSurface::withCornerRadius(Corla::Radius::panel); }

    QSizeF size(const RenderContext& c) const
    {
        double width = 0;
        double height = margin;
        for (const auto& row : rows) {
            double w = 0;
            double h = 0;
            for (const AnyView& v : row) {
                const QSizeF s = v.sizeThatFits(inner(c));
                w += s.width() + gap;
                h = std::max(h, s.height());
            }
            width = std::max(width, w);
            height += h + gap;
        }
        return {std::ceil(width + 2 * margin), std::ceil(height + margin)};
    }

    QImage render(const RenderContext& c, double scale) const
    {
        const QSizeF points = size(c);
        QImage image = OffscreenRenderer::canvas(points, scale, Qt::white);
        QPainter painter(&image);
        OffscreenRenderer::preparePainter(painter);
        const QRectF all(QPointF(0, 0), points);
        paintBackdrop(painter, all, backdrop, variant);
        const QRectF panel = all.adjusted(margin / 2, margin / 2, -margin / 2, -margin / 2);
        if (backdrop != Backdrop::window) {
            glass().paintBackground(painter, panel, c);
        }
        const RenderContext content = inner(c);
        double y = margin;
        for (const auto& row : rows) {
            double x = margin;
            double h = 0;
            for (const AnyView& v : row) {
                h = std::max(h, v.sizeThatFits(content).height());
            }
            for (const AnyView& v : row) {
                const QSizeF s = v.sizeThatFits(content);
                v.paint(painter, QRectF(x, y + (h - s.height()) / 2, s.width(), s.height()), content);
                x += s.width() + gap;
            }
            y += h + gap;
        }
        if (backdrop != Backdrop::window) {
            glass().paintBorder(painter, panel, c);
        }
        painter.end();
        return image;
    }
};

/// A row of symbols at the sizes they take beside text, in the secondary colour.
struct SymbolRow {
    std::vector<std::string_view> names;
    double side = 13;

    QSizeF sizeThatFits(const RenderContext&) const
    {
        return {static_cast<double>(names.size()) * (side + 6), side};
    }
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
    {
        double x = rect.left();
        for (std::string_view n : names) {
            Symbols::paint(painter, n, QRectF(x, rect.top(), side, side), foregroundColor(ForegroundStyle::secondary, context));
            x += side + 6;
        }
    }
    AccessibleText accessibility(const RenderContext&) const { return {}; }
};

/// A value view caught during a change from `from` to its value, `progress` of the way, as
/// the host would draw that frame: both numbers cross-fading, the colour on its way.
struct MidChange {
    GlucoseValueContent content;
    double from = 0;
    std::optional<RangeStatus> fromStatus;
    double progress = 0.4;

    RenderContext frame(const RenderContext& context) const
    {
        RenderContext c = context;
        c.transitions = std::make_shared<const QHash<QString, ChannelTransition>>(
            QHash<QString, ChannelTransition>{{GlucoseValueContent::valueChannel, {from, *content.mgdL, progress}}});
        GlucoseValueContent before = content;
        before.mgdL = from;
        before.status = fromStatus;
        const QColor colour = mixColors(before.freshColor(context), content.freshColor(context), progress);
        const QString prefix = GlucoseValueContent::colorChannel;
        c.animatedValues = std::make_shared<const QHash<QString, double>>(QHash<QString, double>{
            {prefix + ".r", colour.redF()}, {prefix + ".g", colour.greenF()}, {prefix + ".b", colour.blueF()},
            {prefix + ".a", colour.alphaF()}});
        return c;
    }
    QSizeF sizeThatFits(const RenderContext& c) const { return content.sizeThatFits(c); }
    void paint(QPainter& p, const QRectF& r, const RenderContext& c) const { content.paint(p, r, frame(c)); }
    AccessibleText accessibility(const RenderContext& c) const { return content.accessibility(c); }
};

std::vector<std::vector<AnyView>> sheetRows()
{
    using S = GlucoseValueSize;
    const auto readout = [](S s, Date age, double value, std::optional<TrendArrow> trend,
                            GlucoseValueStyle style = GlucoseValueStyle::neutral) {
        return GlucoseReadout::fromReading(GlucoseReading{moment - age, value, trend}, TargetRange::standard,
                                           GlucoseUnit::mgdL, s, moment, style, true);
    };
    std::vector<std::vector<AnyView>> rows;
    rows.push_back({readout(S::hero, 60, 142, TrendArrow::rising), readout(S::large, 420, 118, TrendArrow::falling)});
    rows.push_back({readout(S::medium, 60, 118, TrendArrow::stable), readout(S::medium, 1500, 118, TrendArrow::stable),
                    GlucoseReadout::fromReading(GlucoseReading{moment - 60, 7.8 * 18.0, TrendArrow::rising},
                                                TargetRange::standard, GlucoseUnit::mmolL, S::medium, moment)});
    rows.push_back({readout(S::compact, 60, 118, TrendArrow::stable), readout(S::compact, 60, 142, TrendArrow::rising),
                    readout(S::compact, 60, 48, TrendArrow::fallingQuickly, GlucoseValueStyle::statusTinted),
                    readout(S::compact, 420, 111, TrendArrow::falling)});
    rows.push_back({readout(S::menuBar, 60, 118, TrendArrow::stable), readout(S::menuBar, 60, 142, TrendArrow::rising),
                    readout(S::menuBar, 60, 250, TrendArrow::risingQuickly, GlucoseValueStyle::statusTinted),
                    readout(S::menuBar, 420, 111, std::nullopt), TrendArrowView{TrendArrow::falling, 0.14}});
    // Frames of a fall from 144 to 38 at a quarter, half and three quarters of the change.
    std::vector<AnyView> frames;
    for (double p : {0.25, 0.5, 0.75}) {
        frames.push_back(MidChange{{38, GlucoseUnit::mgdL, S::medium, Freshness::fresh(), std::nullopt,
                                    RangeStatus::urgentLow, GlucoseValueStyle::statusTinted, false},
                                   144, RangeStatus::inRange, p});
    }
    rows.push_back(frames);
    rows.push_back({StatusChip(StatusChipKind::glucose(RangeStatus::inRange)),
                    StatusChip(StatusChipKind::glucose(RangeStatus::urgentLow)), StatusChip(StatusChipKind::delayed(420)),
                    StatusChip(StatusChipKind::sensorEnded())});
    rows.push_back({StatusChip(StatusChipKind::offline(), StatusChip::Size::small),
                    StatusChip(StatusChipKind::sensorEndingSoon(5 * 3600), StatusChip::Size::small),
                    StatusChip(StatusChipKind::demo(), StatusChip::Size::small)});
    rows.push_back({DeltaLabel{5, GlucoseUnit::mgdL, 900, DeltaLabel::Style::full},
                    FreshnessLabel{moment - 240, moment, true}, FreshnessLabel{moment - 420, moment, true},
                    FreshnessLabel{moment - 1500, moment, true}});
    rows.push_back({SymbolRow{{"clock", "clock.badge.exclamationmark", "wifi.slash", "hourglass", "xmark.circle",
                               "sensor.tag.radiowaves.forward.fill", "sensor.tag.radiowaves.forward"},
                              13},
                    SymbolRow{{"sensor.tag.radiowaves.forward.fill", "sensor.tag.radiowaves.forward"}, 17}});
    rows.push_back({SensorLifeView{SensorInfo{std::nullopt, moment - 5.5 * 86'400, 14 * 86'400.0, 3600},
                                   SensorLifeView::Style::full, moment, 300},
                    SensorLifeView{SensorInfo{std::nullopt, moment - 15 * 86'400, 14 * 86'400.0, 3600},
                                   SensorLifeView::Style::full, moment, 300}});
    rows.push_back({ErrorBanner::forError(CorlaError::network("x"), ErrorBanner::Style::banner, std::nullopt, [] {})});
    rows.push_back({ErrorBanner::forError(CorlaError::rateLimited(300), ErrorBanner::Style::compact, std::nullopt, [] {})});
    rows.push_back(
        {ErrorBanner::forError(CorlaError::invalidCredentials(), ErrorBanner::Style::banner, std::nullopt, [] {})});
    return rows;
}

/// The menu bar number of "118" and "142" at 1× and 2×, magnified four times pixel for
/// pixel, on both window colours: the picture to judge whether the digits read as one word.
QImage trayValue(double scale)
{
    QImage strip = OffscreenRenderer::canvas(QSizeF(240, 44), scale, Qt::white);
    QPainter painter(&strip);
    OffscreenRenderer::preparePainter(painter);
    double y = 0;
    for (PaletteVariant v : {PaletteVariant::light, PaletteVariant::dark}) {
        const RenderContext c = sheetContext(v);
        painter.fillRect(QRectF(0, y, 240, 22), color(CorlaColor::window, v));
        double x = 4;
        for (double value : {118.0, 142.0, 111.0}) {
            const GlucoseValueView view(value, GlucoseUnit::mgdL, GlucoseValueSize::menuBar, Freshness::fresh(),
                                        RangeStatus::inRange);
            const QSizeF s = view.sizeThatFits(c);
            view.paint(painter, QRectF(x, y + (22 - s.height()) / 2, s.width(), s.height()), c);
            x += s.width() + 10;
        }
        y += 22;
    }
    painter.end();
    return strip.scaled(strip.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

TEST(DesignSheet, ReadoutsChipsLabelsAndBannersOnEveryBackdrop)
{
    const QString kept = qEnvironmentVariable("QB_DESIGN_PNG_DIR");
    TestSupport::TemporaryFolder temporary;
    const QString folder = kept.isEmpty() ? temporary.path() : kept;
    for (PaletteVariant v : allPaletteVariants) {
        // Without a folder to keep, the plain and the busiest backdrop in light and dark at
        // 1× prove the drawing (big glass panels are slow to blur in a sanitised build).
        if (kept.isEmpty() && v != PaletteVariant::light && v != PaletteVariant::dark) {
            continue;
        }
        for (Backdrop b : {Backdrop::window, Backdrop::white, Backdrop::black, Backdrop::stripes}) {
            if (kept.isEmpty() && (b == Backdrop::white || b == Backdrop::black)) {
                continue;
            }
            const Sheet sheet{sheetRows(), b, v};
            for (double scale : {1.0, 2.0}) {
                if (kept.isEmpty() && scale == 2.0) {
                    continue;
                }
                const QImage image = sheet.render(sheetContext(v), scale);
                const QString path = QStringLiteral("%1/%2-%3@%4x.png")
                                         .arg(folder, QString::fromUtf8(rawValue(v).data()), backdropName(b))
                                         .arg(scale);
                ASSERT_TRUE(OffscreenRenderer::writePng(image, path)) << path.toStdString();
            }
        }
    }
    for (double scale : {1.0, 2.0}) {
        const QString path = QStringLiteral("%1/tray-value@%2x.png").arg(folder).arg(scale);
        ASSERT_TRUE(OffscreenRenderer::writePng(trayValue(scale), path)) << path.toStdString();
    }
}

namespace {
std::uint32_t rgbAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFu;
}

/// The lowest contrast between any pixel inside `mark` and any pixel of the ring of glass
/// 3 to 6 pixels around `outline` (the mark's own edge by default): over stripes, the mark
/// over one stripe beside glass over the other counts too.
double worstContrast(const QImage& image, const QRect& mark, std::optional<QRect> outline = std::nullopt)
{
    std::vector<std::uint32_t> inside;
    for (int y = mark.top() + 2; y <= mark.bottom() - 2; y += 2) {
        for (int x = mark.left() + 2; x <= mark.right() - 2; x += 2) {
            inside.push_back(rgbAt(image, x, y));
        }
    }
    std::vector<std::uint32_t> around;
    const QRect edge = outline.value_or(mark);
    const QRect ring = edge.adjusted(-6, -6, 6, 6);
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (!edge.adjusted(-3, -3, 3, 3).contains(x, y)) {
                around.push_back(rgbAt(image, x, y));
            }
        }
    }
    double worst = 21;
    for (std::uint32_t a : inside) {
        for (std::uint32_t b : around) {
            worst = std::min(worst, WCAG::contrast(a, b));
        }
    }
    return worst;
}
} // namespace

// Secondary text and symbols on glass keep 4.5:1 against the glass around them, whatever
// lies behind the panel: white, black or black and white stripes, near the lit top edge
// and in the middle, in all four appearances.
TEST(DesignSheet, SecondaryTextAndSymbolsOnGlassKeepTheirContrastOverAnyBackdrop)
{
    const GlassSurface glass = GlassSurface::withCornerRadius(Corla::Radius::panel);
    for (PaletteVariant v : allPaletteVariants) {
        const RenderContext c = sheetContext(v);
        const RenderContext onGlass = glass.contentContext(c);
        const QColor secondary = foregroundColor(ForegroundStyle::secondary, onGlass);
        for (Backdrop b : {Backdrop::white, Backdrop::black, Backdrop::stripes}) {
            QImage image = OffscreenRenderer::canvas(QSizeF(160, 120), 1, Qt::white);
            QPainter painter(&image);
            OffscreenRenderer::preparePainter(painter);
            paintBackdrop(painter, QRectF(0, 0, 160, 120), b, v);
            glass.paintBackground(painter, QRectF(0, 0, 160, 120), c);
            // A block of the text colour (what a glyph's stem is drawn in), and a filled symbol.
            const QRect nearTop(20, 14, 16, 16);
            const QRect middle(20, 60, 16, 16);
            painter.fillRect(nearTop, secondary);
            painter.fillRect(middle, secondary);
            Symbols::paint(painter, "circle.fill", QRectF(80, 50, 36, 36), secondary);
            glass.paintBorder(painter, QRectF(0, 0, 160, 120), c);
            painter.end();
            const std::string where = std::string(rawValue(v)) + " over " + backdropName(b).toStdString();
            EXPECT_GE(worstContrast(image, nearTop), 4.5) << where << ", near the top";
            EXPECT_GE(worstContrast(image, middle), 4.5) << where << ", in the middle";
            // The glyph's middle, well inside its outline.
            EXPECT_GE(worstContrast(image, QRect(92, 62, 12, 12), QRect(80, 50, 36, 36)), 4.5) << where << ", a symbol";
        }
    }
}
