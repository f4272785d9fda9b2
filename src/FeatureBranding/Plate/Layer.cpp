/*
 * Gives drawing code an offscreen image that is painted in the target's own coordinates and
 * composited as a whole. The constructor sizes the image to the target's device pixels; clipping
 * and blurring then work on what has been painted so far, and `finish` draws the result into the
 * target. `finish` comes last, since it gives up the layer's painter. Without it nothing reaches
 * the target.
 */
#include "FeatureBranding/Plate/Layer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace FeatureBranding {

namespace {

// Three running-sum box passes of width 2r+1 over one line of four-channel pixels, in place
// (`scratch` holds a copy); pixels outside the line count as transparent.
void boxLine(float* line, float* scratch, int count, int r)
{
    // The window sum slides along the line: each step adds the pixel entering at i + r + 1 and
    // drops the one leaving at i - r. With r = 1 the values 0 0 9 0 0 become 0 3 3 3 0 and then 1
    // 2 3 2 1. The divisor stays 2r + 1 at the ends too, which is what makes the outside count as
    // transparent.
    const float norm = 1.0F / static_cast<float>(2 * r + 1);
    for (int pass = 0; pass < 3; ++pass) {
        std::copy(line, line + static_cast<std::ptrdiff_t>(count) * 4, scratch);
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int i = 0; i <= std::min(r, count - 1); ++i) {
                sum += scratch[i * 4 + c];
            }
            for (int i = 0; i < count; ++i) {
                line[i * 4 + c] = sum * norm;
                const int add = i + r + 1;
                const int sub = i - r;
                if (add < count) {
                    sum += scratch[add * 4 + c];
                }
                if (sub >= 0) {
                    sum -= scratch[sub * 4 + c];
                }
            }
        }
    }
}

// Blurs rows, then columns, which together give the two-dimensional blur. Three boxes of radius r
// have a variance of r(r + 1); setting that equal to sigma² and solving gives the formula for `r`.
// A sigma of 2 yields 1.56, rounded to 2. The image must be premultiplied, so that transparent
// pixels add no colour of their own to the averages.
void gaussianBlur(QImage& image, double sigma)
{
    const int w = image.width();
    const int h = image.height();
    // Three box passes approximate a Gaussian of this deviation.
    const int r = static_cast<int>(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0));
    if (r < 1) {
        // Under a pixel of spread: a blur would only smear the edge outwards.
        return;
    }
    // Floats carry the values through all six passes, so rounding to whole channel values happens
    // once, at the end.
    std::vector<float> pixels(static_cast<std::size_t>(w) * h * 4);
    std::vector<float> line(static_cast<std::size_t>(std::max(w, h)) * 4);
    std::vector<float> scratch(line.size());
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        float* p = &pixels[static_cast<std::size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x) {
            p[x * 4] = static_cast<float>(qRed(row[x]));
            p[x * 4 + 1] = static_cast<float>(qGreen(row[x]));
            p[x * 4 + 2] = static_cast<float>(qBlue(row[x]));
            p[x * 4 + 3] = static_cast<float>(qAlpha(row[x]));
        }
        boxLine(p, scratch.data(), w, r);
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            std::copy_n(&pixels[(static_cast<std::size_t>(y) * w + x) * 4], 4, &line[static_cast<std::size_t>(y) * 4]);
        }
        boxLine(line.data(), scratch.data(), h, r);
        for (int y = 0; y < h; ++y) {
            std::copy_n(&line[static_cast<std::size_t>(y) * 4], 4, &pixels[(static_cast<std::size_t>(y) * w + x) * 4]);
        }
    }
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float* p = &pixels[static_cast<std::size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x) {
            const auto channel = [](float v) { return std::clamp(static_cast<int>(v + 0.5F), 0, 255); };
            const int alpha = channel(p[x * 4 + 3]);
            // A premultiplied colour may not exceed its alpha, and the channels are rounded
            // separately.
            row[x] = qRgba(std::min(channel(p[x * 4]), alpha), std::min(channel(p[x * 4 + 1]), alpha),
                           std::min(channel(p[x * 4 + 2]), alpha), alpha);
        }
    }
}

} // namespace

// The length of the transformed horizontal unit, which stays right under rotation; never less than
// 1.
double Layer::deviceScale(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    return std::max(1.0, std::hypot(t.m11(), t.m12()));
}

Layer::Layer(QPainter& target, const QRectF& bounds)
    : target_(target), bounds_(bounds), scale_(std::max(1e-3, std::hypot(target.deviceTransform().m11(), target.deviceTransform().m12())))
{
    // Align the layer with the target's pixels, so that compositing it does not resample.
    const QTransform toDevice = target.deviceTransform();
    // At scale 2 without translation, edges at 3.3 and 10.2 lie at 6.6 and 20.4 pixels, widen to 6
    // and 21, and come back as 3 and 10.5. A rotated or sheared target has no such pixel grid and
    // keeps the bounds as given.
    if (!toDevice.isRotating() && toDevice.isInvertible()) {
        const QRectF device = toDevice.mapRect(bounds);
        const QRectF aligned(QPointF(std::floor(device.left()), std::floor(device.top())),
                             QPointF(std::ceil(device.right()), std::ceil(device.bottom())));
        bounds_ = toDevice.inverted().mapRect(aligned);
    }
    // Rounded, because the aligned size is whole only up to floating-point error; at least one
    // pixel, because a painter cannot open an empty image.
    const QSize pixels(std::max(1, static_cast<int>(std::lround(bounds_.width() * scale_))),
                       std::max(1, static_cast<int>(std::lround(bounds_.height() * scale_))));
    image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter_->scale(scale_, scale_);
    painter_->translate(-bounds_.topLeft());
}

Layer::~Layer()
{
    if (painter_) {
        painter_->end();
    }
}

// Cuts only what has been painted so far; later drawing is not held to the path.
void Layer::clipTo(const QPainterPath& path)
{
    // A mask filled with the path at the layer's resolution: boolean path operations would
    // flatten the curves of a small icon into visible facets.
    QImage mask(image_.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.scale(scale_, scale_);
        m.translate(-bounds_.topLeft());
        m.fillPath(path, Qt::black);
    }
    painter_->save();
    // The mask is already in layer pixels and must not be scaled a second time.
    painter_->resetTransform();
    painter_->setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter_->drawImage(0, 0, mask);
    painter_->restore();
}

void Layer::blur(double radius)
{
    // The painter has to let go of the image before its pixels are rewritten. Beginning again
    // resets it, so hints and transform are set anew, and a pen, brush or clip set by the caller
    // is lost.
    painter_->end();
    gaussianBlur(image_, radius * scale_ / 2.0);
    painter_->begin(&image_);
    painter_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter_->scale(scale_, scale_);
    painter_->translate(-bounds_.topLeft());
}

void Layer::finish(double opacity, QPointF offset, QPainter::CompositionMode mode)
{
    if (!painter_) {
        return;
    }
    painter_->end();
    painter_.reset();
    // Set only now, since painting and blurring count in raw pixels: 15 pixels at scale 2 then
    // cover 7.5 units of the target.
    image_.setDevicePixelRatio(scale_);
    target_.save();
    target_.setOpacity(target_.opacity() * opacity);
    target_.setCompositionMode(mode);
    target_.drawImage(bounds_.topLeft() + offset, image_);
    target_.restore();
}

} // namespace FeatureBranding
