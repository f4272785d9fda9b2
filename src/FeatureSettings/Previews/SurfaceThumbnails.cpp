/*
 * Paints miniature desktops, each with a tray item, a dock icon or a widget in its place. Every
 * thumbnail lays the backdrop first, then its own furniture, then the optional view it was given,
 * and restores the painter at the end. The item and the icon are drawn unscaled, while the widget
 * is laid out at its full frame and shrunk through the painter. A missing view leaves the scenery
 * standing without it.
 */
#include "FeatureSettings/Previews/SurfaceThumbnails.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "FeatureSettings/WidgetKit.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace FeatureSettings {

using corla::RenderContext;

namespace {

QColor primary(const RenderContext& context, double opacity)
{
    QColor c = corla::foregroundColor(corla::ForegroundStyle::primary, context);
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

} // namespace

// Covers the whole rectangle with opaque colours from corner to corner, so it has to come before
// anything else in a thumbnail.
void paintDesktopBackdrop(QPainter& painter, const QRectF& rect, const RenderContext& context)
{
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    const auto rgb = [](double r, double gr, double b) { return QColor::fromRgbF(float(r), float(gr), float(b)); };
    if (context.isDark()) {
        g.setColorAt(0, rgb(0.09, 0.13, 0.30));
        g.setColorAt(0.5, rgb(0.20, 0.11, 0.30));
        g.setColorAt(1, rgb(0.05, 0.20, 0.32));
    } else {
        g.setColorAt(0, rgb(0.60, 0.76, 0.96));
        g.setColorAt(0.5, rgb(0.84, 0.82, 0.96));
        g.setColorAt(1, rgb(0.98, 0.80, 0.78));
    }
    painter.fillRect(rect, g);
}

void paintAppIcon(QPainter& painter, const QRectF& rect, const QImage& icon, const RenderContext& context)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!icon.isNull()) {
        // The image is stretched to the rectangle, so one that is not of the same proportions is
        // distorted.
        painter.drawImage(rect, icon);
    } else {
        // No icon given and none set on the application: a drawn stand-in of the same size.
        const QPainterPath tile = corla::continuousRoundedRect(rect.adjusted(rect.width() * 0.06, rect.height() * 0.06,
                                                                             -rect.width() * 0.06, -rect.height() * 0.06),
                                                               rect.width() * 0.22);
        // For a 100-point icon the tile is 88 points wide with 22-point corners, and the drop on
        // it is 50 points.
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
    const QRectF strip(rect.left(), rect.top(), rect.width(), stripHeight);
    QColor background = corla::color(corla::CorlaColor::window, context.variant());
    // Reduced to 40 % of its own opacity so that the backdrop shows through the strip.
    background.setAlphaF(background.alphaF() * 0.4f);
    painter.fillRect(strip, background);

    // From the trailing edge: 10 points, the network symbol, 10 points, the item.
    const double symbolSide = 15;
    double x = strip.right() - 10 - symbolSide;
    paintSymbol(painter, "wifi", QRectF(x, strip.center().y() - symbolSide / 2, symbolSide, symbolSide),
                   primary(context, 1));
    if (item) {
        const QSizeF ideal = item->sizeThatFits(context);
        // With the strip ending at 200 the symbol starts at 175, and a 40-point item runs from 125
        // to 165, leaving the 10 points between them.
        x -= 10 + ideal.width();
        // Keeps an item that is too tall or too wide inside the strip; the restore below lifts the
        // clip again.
        painter.setClipRect(strip);
        item->paint(painter, QRectF(x, strip.center().y() - ideal.height() / 2, ideal.width(), ideal.height()),
                    context);
    }
    painter.restore();
}

// --- dock ---

void DockThumbnail::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintDesktopBackdrop(painter, rect, context);

    const double neighbourSide = 32;
    const double spacing = 8;
    const double dot = 3;
    const int n = neighbours();
    // Each neighbour brings one spacing with it. Two on either side of a 48-point icon give 4 × 40
    // + 48 = 208 points.
    const double rowWidth = 2 * n * (neighbourSide + spacing) + iconSide;
    const double rowHeight = iconSide + 3 + dot;
    // The shelf ends 8 points above the bottom edge and leaves 5 points above the row, 2 below it
    // and 8 at either end.
    const QRectF shelf(rect.center().x() - rowWidth / 2 - 8, rect.bottom() - 8 - 2 - rowHeight - 5, rowWidth + 16,
                       rowHeight + 7);
    const corla::GlassSurface glass = corla::GlassSurface::withCornerRadius(14);
    glass.paintBackground(painter, shelf, context);
    glass.paintBorder(painter, shelf, context);

    const double rowTop = shelf.top() + 5;
    const double centreY = rowTop + rowHeight / 2;
    double x = shelf.left() + 8;
    // Moves x on after each tile, so the calls must run from left to right: neighbours, icon,
    // neighbours.
    const auto neighbour = [&] {
        // Centred on the row together with the 6 points of room below it.
        const QRectF tile(x, centreY - (neighbourSide + 6) / 2, neighbourSide, neighbourSide);
        painter.fillPath(corla::continuousRoundedRect(tile, 8), primary(context, 0.12));
        x += neighbourSide + spacing;
    };
    for (int i = 0; i < n; ++i) {
        neighbour();
    }
    const QRectF iconRect(x, rowTop, iconSide, iconSide);
    if (icon) {
        icon->paint(painter, iconRect, context);
    }
    // The dot is painted even when no icon was given.
    painter.setPen(Qt::NoPen);
    painter.setBrush(primary(context, 0.55));
    painter.drawEllipse(QRectF(iconRect.center().x() - dot / 2, iconRect.bottom() + 3, dot, dot));
    x += iconSide + spacing;
    for (int i = 0; i < n; ++i) {
        neighbour();
    }
    painter.restore();
}

// --- widget ---

QSizeF WidgetThumbnail::widgetFrame(CorlaEngine::WidgetSize size)
{
    return {size == CorlaEngine::WidgetSize::medium ? 364.0 : 170.0, 170.0};
}

// Leaves 12 points free on each side and takes the tighter of the two ratios. A medium widget in
// 206 by 194 points gets min(182 / 364, 170 / 170) = 0.5. A side of 24 points or less gives zero
// or a negative scale, and paint then skips the widget.
double WidgetThumbnail::scale() const
{
    const QSizeF frame = widgetFrame(widgetSize);
    return std::min((size.width() - 24) / frame.width(), (size.height() - 24) / frame.height());
}

void WidgetThumbnail::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintDesktopBackdrop(painter, rect, context);
    const double k = scale();
    if (widget && k > 0) {
        const QSizeF frame = widgetFrame(widgetSize);
        // With the origin at the centre, the frame laid around it shrinks towards the middle of
        // the thumbnail.
        painter.translate(rect.center());
        painter.scale(k, k);
        RenderContext scaled = context;
        // Views that draw into a layer of their own size it by this value, so it has to follow the
        // painter: 2 pixels per point at a scale of 0.5 become 1.
        scaled.renderingScale = context.renderingScale * k;
        widget->paint(painter, QRectF(QPointF(-frame.width() / 2, -frame.height() / 2), frame), scaled);
    }
    painter.restore();
}

} // namespace FeatureSettings
