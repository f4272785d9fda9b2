#pragma once

#include <QPainterPath>
#include <QRectF>

namespace corla {

/// A rounded rectangle with continuous (squircle) corners: the curvature eases into the
/// straight edges instead of starting abruptly. Every rounded surface, capsule and mark of
/// the interface is drawn with this one helper. A radius too large for the continuous curve
/// (a capsule) falls back to circular corners of at most half the shorter side.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

/// A capsule: the rectangle with fully rounded ends.
QPainterPath capsule(const QRectF& rect);

/// The shape's outline inset by `inset` on every side (for borders drawn inside an edge),
/// keeping the corners parallel.
QPainterPath insetContinuousRoundedRect(const QRectF& rect, double radius, double inset);

} // namespace corla
