#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace FeatureBranding {

// The rounded square that both the application icon and the live icon stand on: where it
// sits in its square, its outline, the grid its artwork is placed on, its shadow and its
// glass rim. Every measure follows from the side of the square (points) and the display
// scale (pixels per point), so the two drawings share corners, shadow and rim at every size.
namespace IconPlate {

// Side of the design canvas and of the plate on it, in design units.
inline constexpr double canvas = 1024;
inline constexpr double margin = 101;
inline constexpr double grid = 822;
inline constexpr double cornerRadius = 185;

// Below this many pixels the plate edge is snapped to a whole pixel.
inline constexpr double snapBelowPixels = 256;
// Below this many pixels the shadow is the compact one.
inline constexpr double compactShadowBelowPixels = 24;
// Below this many pixels no rim is drawn.
inline constexpr double rimFromPixels = 48;

double inset(double side, double scale);
// The plate rectangle inside the square (0, 0, side, side).
QRectF rect(double side, double scale);
double radius(double side, double scale);
QPainterPath path(double side, double scale);
// A point of the 822-unit plate grid (y downwards) in the square's coordinates.
QPointF point(double x, double y, double side, double scale);

// The plate's shadow without the plate: black through a blur, drawn into `painter`.
void drawShadow(QPainter& painter, bool compact, double side, double scale);
// The glass rim along the inside of the plate edge; `strength` scales its opacity. Only
// brightens (additive), and draws nothing below 48 pixels.
void drawRim(QPainter& painter, double strength, double side, double scale);

} // namespace IconPlate
} // namespace FeatureBranding
