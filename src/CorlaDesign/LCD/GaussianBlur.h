#pragma once

#include "CorlaDesign/Rendering/LayerCache.h"

#include <QImage>
#include <QPainterPath>
#include <QPoint>

#include <vector>

namespace corla {

/// The weights of a sampled Gaussian of standard deviation `sigma` (pixels), reaching three
/// deviations to each side and summing to 1; a single tap of 1 when sigma is under a tenth
/// of a pixel.
std::vector<float> gaussianKernel(double sigma);

/// Blurs a coverage mask (one byte per pixel, `width` × `height`, rows packed) with a
/// separable Gaussian of standard deviation `sigma` pixels, in place. The mask must carry a
/// clear margin of about three deviations, or the blur is cut at its edges.
void gaussianBlurMask(std::vector<float>& mask, int width, int height, double sigma);

/// A blurred silhouette ready to be drawn: an image of one colour whose alpha is the
/// Gaussian-blurred coverage of a path, placed at `origin` in device pixels.
struct BlurredSilhouette {
    QImage image;
    QPoint origin;
};

/// `path` (in device pixels) filled with `color`, blurred with a Gaussian of standard
/// deviation `sigma` pixels. Repeated requests for the same path, colour and deviation are
/// answered from the calling thread's `silhouetteCache`, so a screen that is drawn again
/// without a change does not blur again.
BlurredSilhouette blurredSilhouette(const QPainterPath& devicePath, const QColor& color, double sigma);

/// The calling thread's blurred silhouettes: at most 4 MB, the least recently used first out.
LayerCache& silhouetteCache();

/// Draws a silhouette that `blurredSilhouette` made, at its device position, whatever the
/// painter's transform; the painter's opacity applies.
void drawSilhouette(QPainter& painter, const BlurredSilhouette& silhouette);

} // namespace corla
