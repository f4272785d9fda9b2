/*
 * Draws a glucose reading as a small square icon on its own plate, words the same reading as text
 * for panels that show a label, and packs an image into the bytes the tray protocol carries.
 * `square` asks `layout` which parts to draw and where, then picks the colours, paints the plate
 * and puts the digits and the mark on it. `square` and `labelText` both fall back to the value
 * when a current reading has no trend to show in the arrow-only style. The code here keeps no
 * state between calls.
 */
#include "FeatureMenuBar/StatusItem/TrayPicture.h"

#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/InkRun.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaDesign/Views/TrendArrow.h"
#include "FeatureMenuBar/Label/MenuBarLabel.h"
#include "FeatureMenuBar/Label/MenuBarLabelRenderer.h"

#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace FeatureMenuBar::TrayPicture {

using CorlaEngine::MenuBarStyle;
using CorlaEngine::MenuBarTint;
using C = MenuBarLabelContent;

namespace {

// An unknown trend leaves the switch and gives an empty string, which `join` drops and
// `styledText` tests for in the arrow-only style.
QString arrow(corla::TrendArrow trend)
{
    switch (trend) {
    case corla::TrendArrow::fallingQuickly: return QStringLiteral("\u21CA");
    case corla::TrendArrow::falling: return QStringLiteral("\u2198");
    case corla::TrendArrow::stable: return QStringLiteral("\u2192");
    case corla::TrendArrow::rising: return QStringLiteral("\u2197");
    case corla::TrendArrow::risingQuickly: return QStringLiteral("\u21C8");
    case corla::TrendArrow::unknown: break;
    }
    return {};
}

// The space goes in only between two non-empty parts: "112" and "↗" give "112 ↗", while "112" and
// an empty arrow stay "112" with no trailing space.
QString join(QString a, const QString& b)
{
    if (b.isEmpty()) {
        return a;
    }
    return a.isEmpty() ? b : a + QLatin1Char(' ') + b;
}

QString styledText(double mgdL, corla::TrendArrow trend, std::optional<double> delta, corla::GlucoseUnit unit,
                   MenuBarStyle style, const QLocale& locale)
{
    const QString value = MenuBarLabel::valueText(mgdL, unit, locale);
    switch (style) {
    case MenuBarStyle::valueAndArrow: return join(value, arrow(trend));
    case MenuBarStyle::valueOnly: return value;
    case MenuBarStyle::valueAndDelta:
        return join(value, delta ? corla::GlucoseText::delta(*delta, unit, locale) : QString());
    // Without a trend this style would leave the label blank, so the value stands in; `layout`
    // makes the same choice for the square.
    case MenuBarStyle::arrowOnly: return arrow(trend).isEmpty() ? value : arrow(trend);
    }
    return value;
}

} // namespace

// A stale reading ignores the style, so no arrow or change accompanies an old value. Content that
// is neither current nor stale falls through to the empty string.
QString labelText(const C& content, MenuBarStyle style, const QLocale& locale)
{
    if (const auto* c = content.as<C::Current>()) {
        return styledText(c->mgdL, c->trend, c->deltaMgdL, content.unit, style, locale);
    }
    if (const auto* s = content.as<C::Stale>()) {
        // An old value is never shown bare: it says it is out of date.
        return MenuBarLabel::valueText(s->mgdL, content.unit, locale) + QStringLiteral(" (old)");
    }
    return {};
}

// Only the unit, the style and the locale count here, not the reading, so the guide stays the same
// while values come and go.
QString labelGuide(const C& content, MenuBarStyle style, const QLocale& locale)
{
    const QString number = LabelParts::numberReference(content.unit, locale);
    switch (style) {
    case MenuBarStyle::valueAndArrow: return number + QStringLiteral(" \u21CA");
    case MenuBarStyle::valueOnly: return number;
    case MenuBarStyle::valueAndDelta: return number + QLatin1Char(' ') + LabelParts::deltaReference(content.unit, locale);
    case MenuBarStyle::arrowOnly: return QStringLiteral("\u21CA");
    }
    return number;
}

namespace {

// Where the parts of a square go, in whole pixels.
struct Layout {
    // `stateSymbol` goes with no value and leaves both boxes null, since it is drawn into `inner`.
    // `arrow` is the one mark that can appear with a value or without; `change` and `clock` need
    // the digits above them.
    enum class Mark { none, arrow, change, clock, stateSymbol };
    QRect inner;
    bool hasValue = false;
    Mark mark = Mark::none;
    QRect valueBox;
    QRect markBox;
};

Layout layout(const C& content, MenuBarStyle style, int side, int cell)
{
    Layout l;
    // At 22 px the margin is 22 / 16 = 1.375, rounded to 1, which leaves an inner square of 20; at
    // 64 px it is 4, which leaves 56.
    const int inset = std::max(1, static_cast<int>(std::lround(side / 16.0)));
    l.inner = QRect(inset, inset, side - 2 * inset, side - 2 * inset);
    const auto* current = content.as<C::Current>();
    const bool stale = content.as<C::Stale>() != nullptr;
    if (current && style == MenuBarStyle::arrowOnly && current->trend != corla::TrendArrow::unknown) {
        // The arrow alone, as large as the square allows, in the reading's colour.
        l.mark = Layout::Mark::arrow;
        l.markBox = l.inner;
        return l;
    }
    // Whatever passes this test is stale in a style with numbers, or current. The branches below
    // rely on that when they read `current` without a null check once `stale` is ruled out.
    if (!current && (!stale || style == MenuBarStyle::arrowOnly)) {
        l.mark = Layout::Mark::stateSymbol;
        return l;
    }
    l.hasValue = true;
    if (stale) {
        l.mark = Layout::Mark::clock; // an old value always carries the clock, whatever the style
    } else if (style == MenuBarStyle::valueAndArrow && current->trend != corla::TrendArrow::unknown) {
        // (With no trend to show, the arrow-only style shows the value instead.)
        l.mark = Layout::Mark::arrow;
    } else if (style == MenuBarStyle::valueAndDelta && current->deltaMgdL && cell >= minimumSideForChange) {
        // The cell decides: a 44 px picture has a cell of 22 and keeps the value alone, while a 64
        // px one has a cell of 32 and gets the change.
        l.mark = Layout::Mark::change;
    }
    if (l.mark == Layout::Mark::none) {
        l.valueBox = l.inner;
        return l;
    }
    // Digits on top, the mark under them, on whole pixels so that strokes stay crisp.
    const int markHeight = static_cast<int>(std::lround(l.inner.height() * 0.38));
    const int gap = std::max(1, static_cast<int>(std::lround(side * 0.04)));
    // The digits take the remainder, so the three heights add up exactly despite the rounding. At
    // 22 px the inner 20 split into 8 for the mark (7.6 rounded), 1 for the gap and 11 for the
    // digits.
    const int valueHeight = l.inner.height() - markHeight - gap;
    l.valueBox = QRect(l.inner.left(), l.inner.top(), l.inner.width(), valueHeight);
    l.markBox = QRect(l.inner.left(), l.inner.top() + valueHeight + gap, l.inner.width(), markHeight);
    return l;
}

} // namespace

// The cut at 32 suits the offered sizes. A picture of 48 px meant for a cell of 48 would come out
// as 24 here, so it has to use the `square` overload that takes `cell`.
int cellOf(int side)
{
    return side > 32 ? side / 2 : side;
}

QImage square(const C& content, MenuBarStyle style, MenuBarTint tint, corla::PaletteVariant variant,
              const QLocale& locale, int side)
{
    return square(content, style, tint, variant, locale, side, cellOf(side));
}

QImage square(const C& content, MenuBarStyle style, MenuBarTint tint, corla::PaletteVariant variant,
              const QLocale& locale, int side, int cell)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the rounded plate leaves the corners unpainted, so
    // they must be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    corla::OffscreenRenderer::preparePainter(p);
    const double s = side;
    const Layout l = layout(content, style, side, cell);
    const auto* current = content.as<C::Current>();
    const bool urgent = current && current->status == corla::RangeStatus::urgentLow;

    // The picture brings its own plate: the panel's colour is not the desktop's colour scheme
    // (GNOME's top bar is dark in the light scheme, XFCE and Plasma panels have their own
    // styles), so nothing drawn straight onto the panel could be legible on every panel.
    QColor plate = corla::colorFromHex(corla::hex(corla::CorlaColor::window, variant).rgb);
    QColor ink = tint == MenuBarTint::monochrome ? (corla::isDark(variant) ? QColor(Qt::white) : QColor(Qt::black))
                                                  : MenuBarLabelRenderer::ink(MenuBarTint::color, variant);
    // This copy is taken before an urgent low changes `ink`, which is why that branch assigns it
    // again. A current monochrome reading that is not urgent keeps it as it is.
    QColor valueColor = ink;
    if (urgent) {
        // An urgent low fills the whole plate, in colour or, monochrome, inverted.
        if (tint == MenuBarTint::color) {
            plate = corla::GlucosePalette::color(corla::GlucoseColorRole::fill, corla::RangeStatus::urgentLow, variant);
            ink = corla::GlucosePalette::color(corla::GlucoseColorRole::ink, corla::RangeStatus::urgentLow, variant);
        } else {
            // The digits take the window colour and the plate takes black or white, so the alert
            // shows without any hue.
            std::swap(plate, ink);
        }
        valueColor = ink;
    } else if (current && tint == MenuBarTint::color) {
        valueColor = corla::GlucosePalette::color(corla::GlucoseColorRole::text, current->status, variant);
    } else if (content.as<C::Stale>()) {
        valueColor = corla::withOpacity(ink, staleOpacity);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    // The corner grows slowly with the size: 22 px gives 3.5, 44 px gives 3.5 + 2.2 = 5.7 and 64
    // px gives 3.5 + 4.2 = 7.7.
    const double radius = std::min(3.5, s * 0.16) + std::max(0.0, s - 22) * 0.1;
    p.drawRoundedRect(QRectF(0, 0, s, s), radius, radius);

    if (l.mark == Layout::Mark::stateSymbol) {
        // No number to show, or only the arrow asked for: the label's own mark, fitted.
        const auto label = MenuBarLabelRenderer::image(content, MenuBarStyle::arrowOnly, tint, variant, locale);
        // A template image carries no colour of its own choosing, so it takes the ink that matches
        // this plate; other images keep their colours.
        const auto tinted = label.isTemplate ? label.tinted(ink) : label;
        if (tinted.scale2) {
            const QRectF box(l.inner);
            // Dividing by the longer side keeps the proportions and stays within the box: a mark
            // of 18 by 9 points in a box of 20 becomes 20 by 10.
            const QSizeF size =
                tinted.points * (box.width() / std::max(tinted.points.width(), tinted.points.height()));
            p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), *tinted.scale2);
        }
        return image;
    }

    if (l.hasValue) {
        // `hasValue` is set only for current or stale content, so when `current` is null the stale
        // pointer is valid.
        const corla::InkRun run(
            MenuBarLabel::valueText(current ? current->mgdL : content.as<C::Stale>()->mgdL, content.unit, locale),
            LabelParts::valueFont(), digitGap);
        QRectF target = run.fitted(QRectF(l.valueBox), minimumSqueeze);
        // Whole pixels top and bottom; the mark, if any, hangs under the digits' box.
        const double height = std::floor(target.height() + 1e-6);
        const double top =
            l.mark == Layout::Mark::none ? std::round(target.center().y() - height / 2) : l.valueBox.top();
        target = QRectF(target.left(), top, target.width(), height);
        run.paint(p, target, valueColor);
    }

    const QRectF markBox(l.markBox);
    switch (l.mark) {
    case Layout::Mark::clock: {
        // The clock is a square as high as the mark's box, centred across it. It keeps the full
        // ink while the old value above it is faded.
        const double h = markBox.height();
        corla::Symbols::paint(p, "clock", QRectF(markBox.center().x() - h / 2, markBox.top(), h, h), ink);
        break;
    }
    case Layout::Mark::change: {
        // `layout` picks this mark only for a current reading that has a delta, so both
        // dereferences hold.
        const corla::InkRun change(corla::GlucoseText::delta(*current->deltaMgdL, content.unit, locale),
                                   LabelParts::deltaFont());
        const QRectF box = change.fitted(markBox.adjusted(0, markBox.height() * 0.1, 0, -markBox.height() * 0.1));
        change.paint(p, box, ink);
        break;
    }
    case Layout::Mark::arrow: {
        const double h = markBox.height();
        const QRectF arrowBox(markBox.center().x() - h / 2, markBox.top(), h, h);
        const corla::TrendArrowShape shape{corla::TrendArrowView::head(current->trend),
                                           corla::TrendArrowView::boost(current->trend), l.hasValue ? 0.2 : 0.15, 1};
        // The steps apply to a point in reverse order: the box's centre moves to the origin, the
        // arrow turns there, then it moves back. Without the two shifts it would swing round the
        // picture's top left corner.
        QTransform t;
        t.translate(arrowBox.center().x(), arrowBox.center().y());
        t.rotate(corla::TrendArrowView::rotation(current->trend));
        t.translate(-arrowBox.center().x(), -arrowBox.center().y());
        // Alone, the arrow carries the reading's colour; under the value, the value does.
        p.fillPath(t.map(shape.path(arrowBox)), l.hasValue ? ink : valueColor);
        break;
    }
    case Layout::Mark::none:
    case Layout::Mark::stateSymbol: break;
    }
    return image;
}

Platform::StatusIconPixmap pixmap(const QImage& image)
{
    // The drawing format stores colours multiplied by alpha, while the pixmap carries plain ARGB,
    // so half-transparent edges would come out too dark without this conversion.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Platform::StatusIconPixmap out{argb.width(), argb.height(), QByteArray()};
    // The product is widened before multiplying so that it is not computed in `int`. The buffer
    // gets its full size before `data` is taken, since a later resize could move it.
    out.argb.resize(static_cast<qsizetype>(argb.width()) * argb.height() * 4);
    char* data = out.argb.data();
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Each pixel goes out as alpha, red, green, blue whatever the machine's byte order:
            // 0x80FF0000 becomes 80 FF 00 00.
            qToBigEndian<quint32>(line[x], data);
            data += 4;
        }
    }
    return out;
}

} // namespace FeatureMenuBar::TrayPicture
