#include "FeatureSettings/Previews/SurfaceThumbnails.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/TrendArrow.h"
#include "FeatureSettings/WidgetKit.h"

#include <QLinearGradient>
#include <QPainter>

namespace FeatureSettings {

namespace {

using corla::RenderContext;

QString valueText(const GlanceReading& r, const RenderContext& c)
{
    return corla::GlucoseText::value(r.mgdL, r.unit, c.locale);
}

QColor statusText(const GlanceReading& r, const RenderContext& c)
{
    return corla::GlucosePalette::color(corla::GlucoseColorRole::text, r.status, c.statusVariant());
}

corla::AccessibleText spoken(const QString& surface, const GlanceReading& r, const RenderContext& c)
{
    return {surface, corla::GlucoseText::spokenValue(r.mgdL, r.unit, c.locale), corla::AccessibleRole::image};
}

void paintArrow(QPainter& painter, const QRectF& box, corla::TrendArrow trend, const QColor& color,
                const RenderContext& context)
{
    corla::TrendArrowView arrow;
    arrow.trend = trend;
    arrow.color = color;
    arrow.paint(painter, box, context);
}

} // namespace

void paintDesktopBackdrop(QPainter& painter, const QRectF& rect, const RenderContext& context)
{
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    if (context.isDark()) {
        g.setColorAt(0, QColor(0x23, 0x2A, 0x4D));
        g.setColorAt(1, QColor(0x3B, 0x26, 0x4A));
    } else {
        g.setColorAt(0, QColor(0xA9, 0xC7, 0xF2));
        g.setColorAt(1, QColor(0xD9, 0xC2, 0xEE));
    }
    painter.fillRect(rect, g);
}

void paintAppIcon(QPainter& painter, const QRectF& rect, const QImage& icon, const RenderContext& context)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!icon.isNull()) {
        painter.drawImage(rect, icon);
    } else {
        // No icon given and none set on the application: a drawn stand-in of the same size.
        const QPainterPath tile = corla::continuousRoundedRect(rect.adjusted(rect.width() * 0.06, rect.height() * 0.06,
                                                                             -rect.width() * 0.06, -rect.height() * 0.06),
                                                               rect.width() * 0.22);
        QLinearGradient g(rect.topLeft(), rect.bottomLeft());
        const QColor accent = corla::color(corla::CorlaColor::accentFill, context.variant());
        g.setColorAt(0, accent.lighter(125));
        g.setColorAt(1, accent.darker(115));
        painter.fillPath(tile, g);
        const double side = rect.width() * 0.5;
        paintSymbol(painter, "drop.fill", QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                    Qt::white);
    }
    painter.restore();
}

// --- menu bar ---

void MenuBarThumbnail::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintDesktopBackdrop(painter, rect, context);
    const double barHeight = 24;
    const QRectF bar(rect.left(), rect.top(), rect.width(), barHeight);
    painter.fillRect(bar, context.isDark() ? QColor(0x1C, 0x1C, 0x20, 220) : QColor(0xF6, 0xF6, 0xF8, 225));
    const QColor ink = context.isDark() ? QColor(255, 255, 255, 230) : QColor(0, 0, 0, 210);

    // The clock at the end, then the item, then two quiet neighbours.
    const corla::CorlaFont clockFont = corla::font(corla::TextStyle::subheadline, corla::FontWeight::medium);
    const QString clock = QStringLiteral("9:41");
    const double clockWidth = corla::TextLine::width(clock, clockFont);
    double x = bar.right() - 8 - clockWidth;
    corla::drawTextLine(painter, QRectF(x, bar.top(), clockWidth, barHeight), clock, clockFont, ink);

    // A still picture: proportional digits read better than the live item's fixed ones.
    const corla::CorlaFont valueFont =
        corla::Font::glucoseValue(corla::GlucoseValueSize::menuBar).withMonospacedDigits(false);
    const QColor valueInk = tint == CorlaEngine::MenuBarTint::color ? statusText(reading, context) : ink;
    const bool showsValue = style != CorlaEngine::MenuBarStyle::arrowOnly;
    const bool showsArrow = style == CorlaEngine::MenuBarStyle::valueAndArrow
        || style == CorlaEngine::MenuBarStyle::arrowOnly || style == CorlaEngine::MenuBarStyle::valueAndDelta;
    const QString value = valueText(reading, context);
    const double valueWidth = showsValue ? corla::TextLine::width(value, valueFont) : 0;
    const double arrowSide = 14;
    const double itemWidth = valueWidth + (showsArrow ? arrowSide + (showsValue ? 3 : 0) : 0) + 12;
    x -= 10 + itemWidth;
    const QRectF item(x, bar.top() + 3, itemWidth, barHeight - 6);
    painter.fillPath(corla::continuousRoundedRect(item, 5), context.isDark() ? QColor(255, 255, 255, 36)
                                                                              : QColor(0, 0, 0, 20));
    double cursor = item.left() + 6;
    if (showsValue) {
        corla::drawTextLine(painter, QRectF(cursor, bar.top(), valueWidth, barHeight), value, valueFont, valueInk);
        cursor += valueWidth + 3;
    }
    if (showsArrow) {
        paintArrow(painter, QRectF(cursor, bar.center().y() - arrowSide / 2, arrowSide, arrowSide), reading.trend,
                   valueInk, context);
    }
    // Neighbouring items, drawn as quiet marks.
    QColor quiet = ink;
    quiet.setAlphaF(0.35f);
    for (int i = 0; i < 2; ++i) {
        x -= 18;
        painter.setPen(Qt::NoPen);
        painter.setBrush(quiet);
        painter.drawEllipse(QRectF(x, bar.center().y() - 4.5, 9, 9));
    }
    painter.restore();
}

corla::AccessibleText MenuBarThumbnail::accessibility(const RenderContext& context) const
{
    return spoken(QStringLiteral("Menu bar preview"), reading, context);
}

// --- dock ---

void DockThumbnail::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintDesktopBackdrop(painter, rect, context);
    const double iconSide = 46;
    const QRectF shelf(rect.left() + 14, rect.bottom() - iconSide - 16, rect.width() - 28, iconSide + 10);
    painter.fillPath(corla::continuousRoundedRect(shelf, 14),
                     context.isDark() ? QColor(40, 40, 48, 190) : QColor(255, 255, 255, 150));
    const QRectF iconRect(shelf.center().x() - iconSide / 2, shelf.top() + 5, iconSide, iconSide);
    // Neighbours on the shelf.
    for (const double dx : {-iconSide - 8, iconSide + 8}) {
        const QRectF other = iconRect.translated(dx, 0).adjusted(4, 4, -4, -4);
        painter.fillPath(corla::continuousRoundedRect(other, 9),
                         context.isDark() ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 28));
    }
    paintAppIcon(painter, iconRect, icon, context);
    if (showsValue) {
        const corla::CorlaFont f =
            corla::Font::glucoseValue(corla::GlucoseValueSize::compact).withPointSize(13).withMonospacedDigits(false);
        const QString value = valueText(reading, context);
        const double w = corla::TextLine::width(value, f) + 12;
        const QRectF badge(iconRect.center().x() - w / 2, iconRect.bottom() - 19, w, 18);
        painter.fillPath(corla::continuousRoundedRect(badge, 9),
                         corla::GlucosePalette::color(corla::GlucoseColorRole::fill, reading.status, context.statusVariant()));
        corla::drawTextLine(painter, badge, value, f,
                            corla::GlucosePalette::color(corla::GlucoseColorRole::ink, reading.status, context.statusVariant()),
                            Qt::AlignHCenter);
    }
    painter.restore();
}

corla::AccessibleText DockThumbnail::accessibility(const RenderContext& context) const
{
    return spoken(QStringLiteral("Dock preview"), reading, context);
}

// --- widget ---

void WidgetThumbnail::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintDesktopBackdrop(painter, rect, context);
    const bool medium = widgetSize == CorlaEngine::WidgetSize::medium;
    const QSizeF panelSize = medium ? QSizeF(118, 70) : QSizeF(96, 58);
    const QRectF panel(rect.center().x() - panelSize.width() / 2, rect.center().y() - panelSize.height() / 2,
                       panelSize.width(), panelSize.height());
    const QString value = valueText(reading, context);
    const corla::CorlaFont valueFont =
        corla::Font::glucoseValue(corla::GlucoseValueSize::medium).withPointSize(medium ? 30 : 24);
    const double arrowSide = medium ? 20 : 16;
    const double valueWidth = corla::TextLine::width(value, valueFont);
    const double total = valueWidth + 4 + arrowSide;
    const QRectF valueBox(panel.center().x() - total / 2, panel.top(), valueWidth, panel.height());
    const QRectF arrowBox(valueBox.right() + 4, panel.center().y() - arrowSide / 2, arrowSide, arrowSide);
    if (skin == CorlaEngine::WidgetSkin::lcd) {
        const QPainterPath body = corla::continuousRoundedRect(panel, 12);
        painter.fillPath(body, QColor(0x2B, 0x2D, 0x2F));
        const QRectF screen = panel.adjusted(6, 6, -6, -6);
        painter.fillPath(corla::continuousRoundedRect(screen, 7), QColor(0xB7, 0xC4, 0x9A));
        const QColor lcdInk(0x22, 0x2A, 0x1C);
        corla::drawTextLine(painter, valueBox, value, valueFont, lcdInk);
        paintArrow(painter, arrowBox, reading.trend, lcdInk, context);
    } else {
        const corla::GlassSurface glass = corla::GlassSurface::withCornerRadius(16);
        glass.paintBackground(painter, panel, context);
        glass.paintBorder(painter, panel, context);
        const QColor ink = statusText(reading, context.isDark() ? context : glass.contentContext(context));
        corla::drawTextLine(painter, valueBox, value, valueFont, ink);
        paintArrow(painter, arrowBox, reading.trend, ink, context);
    }
    painter.restore();
}

corla::AccessibleText WidgetThumbnail::accessibility(const RenderContext& context) const
{
    return spoken(QStringLiteral("Desktop widget preview"), reading, context);
}

} // namespace FeatureSettings
