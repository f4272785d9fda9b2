/*
 * Computes panel frames without touching a window. frameFor() and resizedFrame() each build a
 * candidate of the panel's size and pass it to clampedFrame(), which asks bestScreenFrame() for a
 * screen and shifts the candidate into it. Clamping keeps the size, so a panel larger than its
 * screen sticks out to the right or at the bottom.
 */
#include "FeatureWidget/Placement/WidgetPlacement.h"

#include <cmath>

namespace FeatureWidget::WidgetPlacement {

QSizeF panelSize(CorlaEngine::WidgetSize size)
{
    return {size == CorlaEngine::WidgetSize::medium ? mediumWidth : smallWidth, panelHeight};
}

std::optional<QRectF> bestScreenFrame(const QRectF& frame, const std::vector<QRectF>& screens)
{
    if (screens.empty()) {
        return std::nullopt;
    }
    const auto overlap = [&frame](const QRectF& s) {
        const QRectF i = s.intersected(frame);
        // A screen that merely touches the frame's edge counts as no overlap.
        return i.isEmpty() ? 0.0 : i.width() * i.height();
    };
    std::size_t best = 0;
    double bestOverlap = overlap(screens[0]);
    for (std::size_t i = 1; i < screens.size(); ++i) {
        const double o = overlap(screens[i]);
        if (o > bestOverlap) {
            best = i;
            bestOverlap = o;
        }
    }
    if (bestOverlap > 0) {
        return screens[best];
    }
    const auto distance = [&frame](const QRectF& s) {
        const QPointF d = s.center() - frame.center();
        return std::hypot(d.x(), d.y());
    };
    best = 0;
    double bestDistance = distance(screens[0]);
    for (std::size_t i = 1; i < screens.size(); ++i) {
        const double d = distance(screens[i]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return screens[best];
}

QRectF clampedFrame(const QRectF& frame, const std::vector<QRectF>& screens)
{
    const auto s = bestScreenFrame(frame, screens);
    if (!s) {
        return frame;
    }
    const double w = frame.width();
    const double h = frame.height();
    // On a screen from 0 to 1000, a frame 364 wide at 900 moves to 1000 - 364 = 636, and one at
    // -50 moves to 0.
    const double x = s->width() < w ? s->left() : std::max(s->left(), std::min(s->right() - w, frame.x()));
    const double y = s->height() < h ? s->top() : std::max(s->top(), std::min(s->bottom() - h, frame.y()));
    return {x, y, w, h};
}

QRectF frameFor(CorlaEngine::WidgetSize size, std::optional<QPointF> saved, const std::vector<QRectF>& screens)
{
    const QSizeF panel = panelSize(size);
    if (saved) {
        return clampedFrame(QRectF(*saved, panel), screens);
    }
    // Without screens, a stand-in screen of the panel's own size at the origin.
    const QRectF v = screens.empty() ? QRectF(QPointF(0, 0), panel) : screens.front();
    const QRectF corner(v.right() - panel.width() - cornerInset, v.top() + cornerInset, panel.width(), panel.height());
    return clampedFrame(corner, {v});
}

QRectF resizedFrame(const QRectF& current, CorlaEngine::WidgetSize size, const std::vector<QRectF>& screens)
{
    const QSizeF panel = panelSize(size);
    const auto s = bestScreenFrame(current, screens);
    // On a screen from 0 to 1000, a small panel at 810 has its right edge at 980; grown to 364 it
    // starts at 980 - 364 = 616. Without screens the left edge is kept.
    const double x = s && current.center().x() > s->center().x() ? current.right() - panel.width() : current.left();
    return clampedFrame(QRectF(QPointF(x, current.top()), panel), screens);
}

} // namespace FeatureWidget::WidgetPlacement
