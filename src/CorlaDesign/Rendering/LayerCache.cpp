/*
 * Keeps rendered layers as images and copies them back while their descriptions stay the same.
 * `drawCachedLayer` splits the painter's offset into whole pixels and a fraction, builds a key
 * from the fraction, scale, bounds and the caller's `LayerKey`, and looks it up; a miss renders
 * and inserts the image, and either way it is blitted at the whole-pixel offset. The cache pairs a
 * list in order of use with an index of iterators into it, and the two must change together with
 * the byte total.
 */
#include "CorlaDesign/Rendering/LayerCache.h"

#include "CorlaDesign/Rendering/DeviceBlit.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corla {

LayerKey::LayerKey(std::string_view kind)
{
    bytes_.append(kind.data(), static_cast<qsizetype>(kind.size()));
    // The zero byte ends the name, so a name that begins another cannot run into the values after
    // it.
    bytes_.append('\0');
}

// Appends the value's bytes in memory order. `T` must be trivially copyable and without padding,
// since stray padding bytes would make equal values differ.
template <typename T>
LayerKey& LayerKey::raw(const T& value)
{
    char buffer[sizeof(T)];
    std::memcpy(buffer, &value, sizeof(T));
    bytes_.append(buffer, static_cast<qsizetype>(sizeof(T)));
    return *this;
}

LayerKey& LayerKey::add(double value)
{
    // +0 and -0 draw alike.
    return raw(value == 0.0 ? 0.0 : value);
}

LayerKey& LayerKey::add(int value)
{
    return raw(value);
}

LayerKey& LayerKey::add(bool value)
{
    return raw(static_cast<char>(value ? 1 : 0));
}

LayerKey& LayerKey::add(const QColor& color)
{
    // The 16-bit channels, so colours that differ below 8 bits stay apart.
    const QRgba64 c = color.rgba64();
    return raw(static_cast<quint64>(c));
}

LayerKey& LayerKey::add(const QRectF& rect)
{
    return add(rect.x()).add(rect.y()).add(rect.width()).add(rect.height());
}

LayerKey& LayerKey::add(const QPointF& point)
{
    return add(point.x()).add(point.y());
}

LayerKey& LayerKey::add(const QPainterPath& path)
{
    add(static_cast<int>(path.fillRule()));
    add(path.elementCount());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        add(static_cast<int>(e.type)).add(e.x).add(e.y);
    }
    return *this;
}

LayerKey& LayerKey::add(const QByteArray& bytes)
{
    // The length goes first so neighbouring arrays stay distinct: "ab" then "c" must not equal "a"
    // then "bc".
    add(static_cast<int>(bytes.size()));
    bytes_.append(bytes);
    return *this;
}

// ---------------------------------------------------------------------------------------

LayerCache::LayerCache(std::size_t byteLimit) : byteLimit_(byteLimit) {}

std::size_t LayerCache::bytesOf(const QImage& image)
{
    return static_cast<std::size_t>(std::max<qsizetype>(0, image.sizeInBytes()));
}

std::optional<QImage> LayerCache::find(const QByteArray& key)
{
    const auto found = index_.find(key);
    if (found == index_.end()) {
        return std::nullopt;
    }
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->image;
}

void LayerCache::insert(const QByteArray& key, QImage image)
{
    // The old picture goes before the size check, so inserting one over the limit leaves the key
    // absent rather than stale.
    if (const auto found = index_.find(key); found != index_.end()) {
        bytes_ -= bytesOf(found->second->image);
        entries_.erase(found->second);
        index_.erase(found);
    }
    const std::size_t size = bytesOf(image);
    if (size > byteLimit_) {
        return;
    }
    entries_.push_front({key, std::move(image)});
    index_.emplace(key, entries_.begin());
    bytes_ += size;
    // With a limit of 100, adding 40 to pictures of 30 and 60 (the 60 least recently used) makes
    // 130; dropping the 60 leaves 70. The new picture fits by itself, so the loop ends before
    // reaching it.
    while (bytes_ > byteLimit_) {
        const Entry& last = entries_.back();
        bytes_ -= bytesOf(last.image);
        // `last` refers into the list, so the index entry must go before the node that holds its
        // key.
        index_.erase(last.key);
        entries_.pop_back();
    }
}

void LayerCache::clear()
{
    index_.clear();
    entries_.clear();
    bytes_ = 0;
}

LayerCache& LayerCache::shared()
{
    thread_local LayerCache cache(6 * 1024 * 1024);
    return cache;
}

// ---------------------------------------------------------------------------------------

namespace {

/// An offset in device pixels split into whole pixels and 64ths of a pixel: a drawing
/// shifted by less than a 64th draws alike, and one shifted by whole pixels is a copy moved.
struct SplitOffset {
    int whole = 0;
    int sixtyFourths = 0;
};

SplitOffset split(double offset)
{
    const double clamped = std::clamp(offset, -1e9, 1e9);
    const auto steps = static_cast<long long>(std::llround(clamped * 64));
    // Rounds down for negative offsets too, so the remainder stays within 0 to 63: -0.25 is -16
    // steps, giving whole -1 and 48 sixty-fourths. The clamp above keeps the whole part within an
    // int.
    const long long whole = steps >= 0 ? steps / 64 : -((-steps + 63) / 64);
    return {static_cast<int>(whole), static_cast<int>(steps - whole * 64)};
}

bool copies(const QPainter& painter, const QTransform& device)
{
    // Positive scales rule out mirrored drawings, which the type test alone would let through.
    const QPaintEngine* engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster && device.type() <= QTransform::TxScale
           && device.m11() > 0 && device.m22() > 0 && std::isfinite(device.dx()) && std::isfinite(device.dy())
           && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

} // namespace

void drawCachedLayer(QPainter& painter, const QRectF& bounds, const LayerKey& what,
                     const std::function<void(QPainter&)>& draw, LayerCache& cache)
{
    if (!bounds.isValid() || bounds.isEmpty()) {
        return;
    }
    const QTransform device = painter.deviceTransform();
    if (!copies(painter, device)) {
        draw(painter);
        return;
    }
    const SplitOffset x = split(device.dx());
    const SplitOffset y = split(device.dy());
    // The picture is drawn for the offset within a pixel alone; the whole pixels only move
    // the copy. A pixel of margin: antialiased edges reach just past their bounds.
    const QTransform local(device.m11(), 0, 0, device.m22(), x.sixtyFourths / 64.0, y.sixtyFourths / 64.0);
    // Bounds from 0 to 100 at scale 2 and offset 0.5 cover 0.5 to 200.5, which aligns to 0 to 201
    // and with the margin to -1 to 202.
    const QRect pixels = local.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    // `insert` would refuse such a picture, and each paint would render it again only to copy it.
    // The product is taken in doubles because it could overflow an int.
    if (static_cast<double>(pixels.width()) * pixels.height() * 4 > static_cast<double>(cache.byteLimit())) {
        draw(painter);
        return;
    }
    const QByteArray key
        = LayerKey(what).add(bounds).add(device.m11()).add(device.m22()).add(x.sixtyFourths).add(y.sixtyFourths).bytes();
    std::optional<QImage> image = cache.find(key);
    if (!image) {
        QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        // Text in points takes its pixel size from the device's resolution: the target's.
        if (const QPaintDevice* target = painter.device()) {
            layer.setDotsPerMeterX(qRound(target->logicalDpiX() / 0.0254));
            layer.setDotsPerMeterY(qRound(target->logicalDpiY() / 0.0254));
        }
        {
            // The inner block ends this painter before the image is shared with the cache.
            QPainter p(&layer);
            p.setRenderHints(painter.renderHints());
            p.setFont(painter.font());
            // The scale and fraction apply first, then the shift that brings the top-left of
            // `pixels` to the image's origin; the blit below adds that corner back.
            p.setTransform(local * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
            draw(p);
        }
        cache.insert(key, layer);
        image = std::move(layer);
    }
    blitDevicePixels(painter, pixels.topLeft() + QPoint(x.whole, y.whole), *image);
}

} // namespace corla
