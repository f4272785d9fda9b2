#pragma once

#include "CorlaDesign/LCD/LCDStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointF>

namespace corla {

/// The one way every LCD component lays its shapes down, in four layers: the unlit shapes
/// as a faint ghost, the shadow lit shapes cast on the backplane, a blurred glow around
/// them, and the lit shapes themselves.
namespace LCDInk {

/// How far lit shapes cast their shadow, for a drawing of `scale` points.
QPointF castShadowOffset(double scale);
/// The glow's blur radius for a drawing of `scale` points. The radius is the Gaussian's
/// standard deviation.
double glowRadius(double scale);

/// Inks `lit` and `ghost` in `style`. `scale` is a length comparable to the height of the
/// glyphs drawn (a digit's height); it sizes the shadow's offset and the glow's blur.
void draw(const QPainterPath& lit, const QPainterPath& ghost, const LCDStyle& style, double scale, QPainter& painter);

/// The glow layer alone: `lit` in the segment colour at the glow opacity, blurred. The
/// blurred picture is kept for the next drawing of the same shapes in the same style.
void drawGlow(const QPainterPath& lit, const LCDStyle& style, double scale, QPainter& painter);

/// `color` at `opacity` times its own alpha.
QColor withOpacity(QColor color, double opacity);

} // namespace LCDInk
} // namespace corla
