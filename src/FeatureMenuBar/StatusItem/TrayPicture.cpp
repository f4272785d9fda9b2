#include "FeatureMenuBar/StatusItem/TrayPicture.h"

#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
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
    case MenuBarStyle::arrowOnly: return arrow(trend).isEmpty() ? value : arrow(trend);
    }
    return value;
}

} // namespace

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

QImage square(const C& content, MenuBarStyle style, MenuBarTint tint, corla::PaletteVariant variant,
              const QLocale& locale, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    corla::OffscreenRenderer::preparePainter(p);
    const QColor ink = tint == MenuBarTint::monochrome
        ? (corla::isDark(variant) ? QColor(Qt::white) : QColor(Qt::black))
        : MenuBarLabelRenderer::ink(MenuBarTint::color, variant);
    const double s = side;

    std::optional<double> value;
    QColor valueColor = ink;
    bool urgent = false;
    if (const auto* c = content.as<C::Current>()) {
        value = c->mgdL;
        urgent = c->status == corla::RangeStatus::urgentLow;
        if (tint == MenuBarTint::color) {
            valueColor = corla::GlucosePalette::color(corla::GlucoseColorRole::text, c->status,
                                                      corla::forMarks(variant, true));
        }
    } else if (const auto* st = content.as<C::Stale>()) {
        value = st->mgdL;
        valueColor = corla::withOpacity(ink, 0.6);
    }

    if (!value || style == MenuBarStyle::arrowOnly) {
        // No number to show, or only the arrow asked for: the label's own picture, fitted.
        const auto label = MenuBarLabelRenderer::image(content, MenuBarStyle::arrowOnly, tint, variant, locale);
        const auto tinted = label.isTemplate ? label.tinted(ink) : label;
        if (tinted.scale2) {
            const QSizeF size = tinted.points * (s / std::max(tinted.points.width(), tinted.points.height()));
            p.drawImage(QRectF(QPointF((s - size.width()) / 2, (s - size.height()) / 2), size), *tinted.scale2);
        }
        return image;
    }

    const QString text = MenuBarLabel::valueText(*value, content.unit, locale);
    if (urgent) {
        const QColor fill = corla::GlucosePalette::color(corla::GlucoseColorRole::fill, corla::RangeStatus::urgentLow, variant);
        p.setPen(Qt::NoPen);
        p.setBrush(tint == MenuBarTint::color ? fill : ink);
        p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.2, s * 0.2);
        valueColor = tint == MenuBarTint::color
            ? corla::GlucosePalette::color(corla::GlucoseColorRole::ink, corla::RangeStatus::urgentLow, variant)
            : (corla::isDark(variant) ? QColor(Qt::black) : QColor(Qt::white));
    }
    // The number as wide as the square allows, in the top two thirds; the mark under it.
    const bool isStale = content.as<C::Stale>() != nullptr;
    const bool hasMark = (content.as<C::Current>() && style != MenuBarStyle::valueOnly) || isStale;
    const double band = hasMark ? s * 0.62 : s;
    corla::CorlaFont font = LabelParts::valueFont();
    const double unitWidth = corla::TextLine::width(text, font) / font.pointSize;
    const double unitHeight = (corla::TextLine::ascent(font) + corla::TextLine::descent(font)) / font.pointSize;
    font.pointSize = std::min((s * 0.98) / unitWidth, band / unitHeight);
    const double w = corla::TextLine::width(text, font);
    const double ascent = corla::TextLine::ascent(font);
    const double descent = corla::TextLine::descent(font);
    const double baseline = (band - (ascent + descent)) / 2 + ascent;
    p.setPen(valueColor);
    corla::TextLine::draw(p, QPointF((s - w) / 2, baseline), text, font);

    if (isStale) {
        // An old value always carries the clock, whatever the style.
        const double h = (s - band) * 0.95;
        corla::Symbols::paint(p, "clock", QRectF((s - h) / 2, band + (s - band - h) / 2, h, h), ink);
    } else if (hasMark) {
        const auto* c = content.as<C::Current>();
        const QRectF markBox(0, band, s, s - band);
        if (style == MenuBarStyle::valueAndDelta) {
            const QString delta = c->deltaMgdL ? corla::GlucoseText::delta(*c->deltaMgdL, content.unit, locale) : QString();
            corla::CorlaFont small = LabelParts::deltaFont();
            small.pointSize = markBox.height() * 0.8;
            const double dw = corla::TextLine::width(delta, small);
            p.setPen(urgent ? valueColor : corla::withOpacity(ink, 0.75));
            corla::TextLine::draw(p, QPointF((s - dw) / 2, markBox.top() + corla::TextLine::ascent(small)), delta, small);
        } else if (c->trend != corla::TrendArrow::unknown) {
            const double h = markBox.height() * 0.95;
            const QRectF arrowBox(markBox.center().x() - h / 2, markBox.center().y() - h / 2, h, h);
            const corla::TrendArrowShape shape{corla::TrendArrowView::head(c->trend), corla::TrendArrowView::boost(c->trend),
                                               0.2, 1};
            QTransform t;
            t.translate(arrowBox.center().x(), arrowBox.center().y());
            t.rotate(corla::TrendArrowView::rotation(c->trend));
            t.translate(-arrowBox.center().x(), -arrowBox.center().y());
            p.fillPath(t.map(shape.path(arrowBox)), urgent ? valueColor : ink);
        }
    }
    return image;
}

Platform::StatusIconPixmap pixmap(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Platform::StatusIconPixmap out{argb.width(), argb.height(), QByteArray()};
    out.argb.resize(static_cast<qsizetype>(argb.width()) * argb.height() * 4);
    char* data = out.argb.data();
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            qToBigEndian<quint32>(line[x], data);
            data += 4;
        }
    }
    return out;
}

} // namespace FeatureMenuBar::TrayPicture
