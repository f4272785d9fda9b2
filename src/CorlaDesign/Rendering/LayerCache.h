#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace corla {

/// What a layer shows, written out in full: every value that shapes its pixels, in order.
/// Two drawings share a layer only when their descriptions are equal byte for byte, so no
/// hash ever stands in for a drawing (a collision would show another reading's digits).
class LayerKey {
public:
    /// Starts a description with the name of what draws it.
    explicit LayerKey(std::string_view kind);

    LayerKey& add(double value);
    LayerKey& add(int value);
    LayerKey& add(bool value);
    LayerKey& add(const QColor& color);
    LayerKey& add(const QRectF& rect);
    LayerKey& add(const QPointF& point);
    LayerKey& add(const QPainterPath& path);
    LayerKey& add(const QByteArray& bytes);

    const QByteArray& bytes() const { return bytes_; }
    friend bool operator==(const LayerKey&, const LayerKey&) = default;

private:
    template <typename T>
    LayerKey& raw(const T& value);
    QByteArray bytes_;
};

/// Pictures kept in device pixels for as long as they are drawn again: at most `byteLimit`
/// bytes of pixels, the least recently used pictures going first.
class LayerCache {
public:
    explicit LayerCache(std::size_t byteLimit);
    LayerCache(const LayerCache&) = delete;
    LayerCache& operator=(const LayerCache&) = delete;

    /// The picture kept under `key`, which becomes the most recently used; none when absent.
    std::optional<QImage> find(const QByteArray& key);
    /// Keeps `image` under `key` (replacing what was there), then lets the least recently
    /// used pictures go until the total fits. A picture larger than the limit is not kept.
    void insert(const QByteArray& key, QImage image);
    void clear();

    std::size_t bytes() const { return bytes_; }
    std::size_t count() const { return entries_.size(); }
    std::size_t byteLimit() const { return byteLimit_; }

    /// The bytes a picture takes.
    static std::size_t bytesOf(const QImage& image);

    /// The calling thread's cache that views draw their unchanging layers through (6 MB:
    /// a medium LCD widget's case, screen and dot matrix at 2× with room for a second look).
    static LayerCache& shared();

private:
    struct Entry {
        QByteArray key;
        QImage image;
    };
    std::size_t byteLimit_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;
    struct KeyHash {
        std::size_t operator()(const QByteArray& key) const noexcept { return qHash(key); }
    };
    std::unordered_map<QByteArray, std::list<Entry>::iterator, KeyHash> index_;
};

/// Draws what `draw` paints as one layer: the first time, into a picture in device pixels
/// covering `bounds` (points, in `painter`'s coordinates), kept in `cache`; afterwards that
/// picture is copied. The key is `what` plus `bounds`, the scale and where the drawing falls
/// within a device pixel, so a drawing at another size or offset gets a picture of its own.
///
/// `draw` gets a painter with `painter`'s transform, font and render hints and nothing else;
/// it must draw within `bounds`. The clip and the opacity of `painter` apply to the copy.
/// Painters that are not raster painters, or are rotated or sheared, or blend other than
/// source-over, get `draw` directly.
void drawCachedLayer(QPainter& painter, const QRectF& bounds, const LayerKey& what,
                     const std::function<void(QPainter&)>& draw, LayerCache& cache = LayerCache::shared());

} // namespace corla
