#include "CorlaDesign/LCD/GaussianBlur.h"

#include "CorlaCore/Hashing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <list>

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

/// One pass along rows: `out` (transposed, height × width) receives the convolution of
/// every row of `in` (width × height). Two passes give the full blur with both passes
/// reading memory in order.
void convolveRowsTransposed(const std::vector<float>& in, std::vector<float>& out, int width, int height,
                            const std::vector<float>& kernel)
{
    const int radius = static_cast<int>(kernel.size() / 2);
    for (int y = 0; y < height; ++y) {
        const float* row = &in[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
        for (int x = 0; x < width; ++x) {
            const int from = std::max(0, x - radius);
            const int to = std::min(width - 1, x + radius);
            float sum = 0;
            const float* k = &kernel[static_cast<std::size_t>(from - x + radius)];
            for (int i = from; i <= to; ++i) {
                sum += row[i] * *k++;
            }
            out[static_cast<std::size_t>(x) * static_cast<std::size_t>(height) + static_cast<std::size_t>(y)] = sum;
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
    std::vector<float> transposed(mask.size());
    convolveRowsTransposed(mask, transposed, width, height, kernel);
    convolveRowsTransposed(transposed, mask, height, width, kernel);
}

namespace {

struct CacheKey {
    std::size_t pathHash = 0;
    QRgb color = 0;
    double sigma = 0;
    friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

/// The path's outline rounded to a 64th of a pixel: equal drawings share a key.
std::size_t hashPath(const QPainterPath& path)
{
    std::size_t seed = static_cast<std::size_t>(path.fillRule());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        hashCombine(seed, static_cast<std::size_t>(e.type));
        hashCombine(seed, std::hash<long long>{}(std::llround(e.x * 64)));
        hashCombine(seed, std::hash<long long>{}(std::llround(e.y * 64)));
    }
    return seed;
}

BlurredSilhouette render(const QPainterPath& path, const QColor& color, double sigma)
{
    const int margin = static_cast<int>(std::ceil(3 * std::max(0.0, sigma))) + 1;
    const QRectF bounds = path.boundingRect();
    const QRect pixels(QPoint(static_cast<int>(std::floor(bounds.left())) - margin,
                              static_cast<int>(std::floor(bounds.top())) - margin),
                       QPoint(static_cast<int>(std::ceil(bounds.right())) + margin,
                              static_cast<int>(std::ceil(bounds.bottom())) + margin));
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
            const auto channel = [alpha](float c) { return static_cast<int>(std::lround(c * alpha * 255)); };
            line[x] = qRgba(channel(r), channel(g), channel(b), static_cast<int>(std::lround(alpha * 255)));
        }
    }
    return {std::move(image), pixels.topLeft()};
}

/// Few entries: a screen draws one or two blurred silhouettes per component and redraws
/// the same ones until its content changes.
constexpr std::size_t cacheSize = 32;

} // namespace

const BlurredSilhouette& blurredSilhouette(const QPainterPath& devicePath, const QColor& color, double sigma)
{
    thread_local std::list<std::pair<CacheKey, BlurredSilhouette>> cache;
    const CacheKey key{hashPath(devicePath), color.rgba(), sigma};
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first == key) {
            cache.splice(cache.begin(), cache, it);
            return cache.front().second;
        }
    }
    cache.emplace_front(key, render(devicePath, color, sigma));
    if (cache.size() > cacheSize) {
        cache.pop_back();
    }
    return cache.front().second;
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
