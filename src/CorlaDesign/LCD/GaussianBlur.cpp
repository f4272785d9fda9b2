#include "CorlaDesign/LCD/GaussianBlur.h"


#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corla {

std::vector<float> gaussianKernel(double sigma)
{
    if (!(sigma >= 0.1) || !std::isfinite(sigma)) {
        return {1.0F};
    }
    const int radius = static_cast<int>(std::ceil(3 * std::min(sigma, 1000.0)));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-(i * i) / (2 * sigma * sigma));
        kernel[static_cast<std::size_t>(i + radius)] = static_cast<float>(w);
        sum += w;
    }
    for (float& w : kernel) {
        w = static_cast<float>(w / sum);
    }
    return kernel;
}

namespace {

/// Four floats worked on at once (a vector register on every platform we build for).
using Lanes = float __attribute__((vector_size(16)));

Lanes loadLanes(const float* from)
{
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

/// One pass along rows: `out` (transposed, height × width) receives the convolution of
/// every row of `in` (width × height). Two passes give the full blur with both passes
/// reading memory in order.
///
/// Each row is read with `radius` zeros at both ends, and sixteen pixels are summed at once
/// in four vector registers. Every pixel still sums its taps in the order a tap-by-tap loop
/// would, and the zeros past the row's ends add nothing, so the result is the same to the
/// bit.
void convolveRowsTransposed(const std::vector<float>& in, std::vector<float>& out, int width, int height,
                            const std::vector<float>& kernel)
{
    constexpr std::size_t block = 32;
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const std::size_t taps = kernel.size();
    const std::size_t radius = taps / 2;
    thread_local std::vector<float> padded;
    padded.assign(w + 2 * radius + block, 0.0F);
    for (std::size_t y = 0; y < h; ++y) {
        std::copy_n(&in[y * w], w, &padded[radius]);
        for (std::size_t x = 0; x < w; x += block) {
            Lanes sums[block / 4] = {};
            const float* source = padded.data() + x;
            for (std::size_t k = 0; k < taps; ++k) {
                const Lanes weight = Lanes{} + kernel[k];
                for (std::size_t i = 0; i < block / 4; ++i) {
                    sums[i] += loadLanes(source + k + 4 * i) * weight;
                }
            }
            const std::size_t end = std::min(block, w - x);
            for (std::size_t j = 0; j < end; ++j) {
                out[(x + j) * h + y] = sums[j / 4][j % 4];
            }
        }
    }
}

} // namespace

void gaussianBlurMask(std::vector<float>& mask, int width, int height, double sigma)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    const std::vector<float> kernel = gaussianKernel(sigma);
    if (kernel.size() == 1) {
        return;
    }
    // Kept between blurs: a fresh buffer of this size costs a page fault per 4 KB.
    thread_local std::vector<float> transposed;
    transposed.resize(mask.size());
    convolveRowsTransposed(mask, transposed, width, height, kernel);
    convolveRowsTransposed(transposed, mask, height, width, kernel);
}

namespace {

/// The device pixels a silhouette covers: the path's bounds with room for the blur's tails.
QRect silhouettePixels(const QPainterPath& path, double sigma)
{
    const int margin = static_cast<int>(std::ceil(3 * std::max(0.0, sigma))) + 1;
    const QRectF bounds = path.boundingRect();
    return {QPoint(static_cast<int>(std::floor(bounds.left())) - margin,
                   static_cast<int>(std::floor(bounds.top())) - margin),
            QPoint(static_cast<int>(std::ceil(bounds.right())) + margin,
                   static_cast<int>(std::ceil(bounds.bottom())) + margin)};
}

/// `value` (0 or more) rounded half away from zero, as `std::lround` does, without a call
/// into the maths library for every channel of every pixel.
int roundedChannel(float value)
{
    return static_cast<int>(static_cast<double>(value) + 0.5);
}

QImage render(const QPainterPath& path, const QColor& color, double sigma)
{
    const QRect pixels = silhouettePixels(path, sigma);
    const int w = pixels.width();
    const int h = pixels.height();
    // Coverage first, drawn once in 8 bits with antialiasing.
    QImage coverage(w, h, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-pixels.topLeft());
        p.fillPath(path, QColor(0, 0, 0, 255));
    }
    std::vector<float> mask(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const uchar* line = coverage.constScanLine(y);
        std::transform(line, line + w, &mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)],
                       [](uchar a) { return static_cast<float>(a) / 255.0F; });
    }
    gaussianBlurMask(mask, w, h, sigma);
    // One colour: each pixel is the colour premultiplied by the blurred coverage.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const float r = static_cast<float>(color.redF());
    const float g = static_cast<float>(color.greenF());
    const float b = static_cast<float>(color.blueF());
    const float a = static_cast<float>(color.alphaF());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float* m = &mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
        for (int x = 0; x < w; ++x) {
            const float alpha = std::clamp(m[x], 0.0F, 1.0F) * a;
            const auto channel = [alpha](float c) { return roundedChannel(c * alpha * 255); };
            line[x] = qRgba(channel(r), channel(g), channel(b), roundedChannel(alpha * 255));
        }
    }
    return image;
}

} // namespace

LayerCache& silhouetteCache()
{
    // Bounded in bytes, not in pictures: a graph's glow at 2× takes most of a megabyte and
    // every new reading makes another.
    thread_local LayerCache cache(4 * 1024 * 1024);
    return cache;
}

BlurredSilhouette blurredSilhouette(const QPainterPath& devicePath, const QColor& color, double sigma)
{
    const QByteArray key = LayerKey("silhouette").add(devicePath).add(color).add(sigma).bytes();
    const QPoint origin = silhouettePixels(devicePath, sigma).topLeft();
    if (std::optional<QImage> kept = silhouetteCache().find(key)) {
        return {std::move(*kept), origin};
    }
    QImage image = render(devicePath, color, sigma);
    silhouetteCache().insert(key, image);
    return {std::move(image), origin};
}

void drawSilhouette(QPainter& painter, const BlurredSilhouette& silhouette)
{
    painter.save();
    // World transform that makes the painter draw in device pixels: the inverse of the
    // device transform's part that lies beyond the world transform (the device pixel ratio).
    const QTransform world = painter.worldTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted() * world);
    painter.drawImage(silhouette.origin, silhouette.image);
    painter.restore();
}

} // namespace corla
