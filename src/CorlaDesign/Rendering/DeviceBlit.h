#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>

namespace corla {

/// Copies `image` onto the painter's device with its top-left pixel at `topLeft`, one device
/// pixel onto one device pixel, whatever the painter's transform.
///
/// Qt's raster engine hands a large blend to its thread pool (waking a pool thread, or
/// starting one, for every such drawing) unless it can use its direct blend: no filtering
/// and a clip that is one rectangle. A whole-pixel copy needs no filtering, so none is asked
/// for; and under a clip of many rectangles (the rounded window shape of an uncomposited
/// desktop, a repaint of several areas) the copy goes in bands too short to be split. The
/// pixels are the same either way.
void blitDevicePixels(QPainter& painter, QPoint topLeft, const QImage& image);

} // namespace corla
