/*
 * Offscreen drawing lands on whole device pixels and goes back to a target painter in one image.
 * Both constructors end in the same setup, which takes an image from a per-thread pool, clears it
 * and opens a painter whose transform maps the target's coordinates into it. Compositing happens
 * once, explicitly or at the latest in the destructor, so the target painter must still be active
 * by then. A sibling has no target and reaches the screen only when another layer draws it.
 */
#include "CorlaDesign/Chart/Views/ChartLayer.h"

#include <QPaintDevice>

#include <cmath>
#include <vector>

namespace corla {

namespace {

double dprOf(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

// World transform first, then the pixel ratio: with a translation of 5 and a ratio of 2, x = 10
// lands on pixel 30.
QTransform toDevice(const QPainter& painter)
{
    const double dpr = dprOf(painter);
    return painter.worldTransform() * QTransform::fromScale(dpr, dpr);
}

// Layers come and go with every frame: their memory is kept for the next frame (a few
// images per thread), which spares a fresh allocation and its page faults each time.
std::vector<QImage>& spares()
{
    thread_local std::vector<QImage> images;
    return images;
}

// Reuses only an image of exactly this size, and hands it over with its old pixels still in it;
// the caller must clear it.
QImage acquire(QSize size)
{
    auto& images = spares();
    for (auto it = images.begin(); it != images.end(); ++it) {
        if (it->size() == size) {
            QImage image = std::move(*it);
            images.erase(it);
            return image;
        }
    }
    return QImage(size, QImage::Format_ARGB32_Premultiplied);
}

void release(QImage image)
{
    auto& images = spares();
    if (!image.isNull() && images.size() < 4) {
        images.push_back(std::move(image));
    }
}

} // namespace

double ChartLayer::deviceScale(const QPainter& painter)
{
    const QTransform& t = painter.worldTransform();
    return std::hypot(t.m11(), t.m12()) * dprOf(painter);
}

QPointF ChartLayer::deviceOrigin(const QPainter& painter)
{
    const QTransform& t = painter.worldTransform();
    const double s = std::hypot(t.m11(), t.m12());
    return s > 0 ? QPointF(t.dx() / s, t.dy() / s) : QPointF();
}

void ChartLayer::releaseSpares()
{
    // Swapping with an empty vector frees its buffer too, which clear() would keep.
    std::vector<QImage>().swap(spares());
}

ChartLayer::ChartLayer(QPainter& target, const QRectF& rect)
    : target_(&target), pixels_(toDevice(target).mapRect(rect).toAlignedRect()), transform_(toDevice(target)),
      dpr_(dprOf(target))
{
    begin();
}

ChartLayer::ChartLayer(QPainter* target, const QRect& pixels, const QTransform& transform, double dpr)
    : target_(target), pixels_(pixels), transform_(transform), dpr_(dpr)
{
    begin();
}

void ChartLayer::begin()
{
    // At least 1 by 1, because a painter cannot open on a null image.
    image_ = acquire(pixels_.size().expandedTo(QSize(1, 1)));
    image_.fill(Qt::transparent);
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing);
    painter_->setTransform(transform_ * QTransform::fromTranslate(-pixels_.left(), -pixels_.top()));
}

ChartLayer::~ChartLayer()
{
    composite();
    // The painter must be gone before its image is moved to the pool.
    painter_.reset();
    release(std::move(image_));
}

std::unique_ptr<ChartLayer> ChartLayer::sibling() const
{
    return std::unique_ptr<ChartLayer>(new ChartLayer(nullptr, pixels_, transform_, dpr_));
}

void ChartLayer::drawLayer(ChartLayer& group)
{
    group.painter_->end();
    // Marks the group as done, so its destructor does not composite it again.
    group.composited_ = true;
    painter_->save();
    painter_->resetTransform();
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->drawImage(QPoint(0, 0), group.image_);
    painter_->restore();
}

void ChartLayer::composite()
{
    if (composited_) {
        return;
    }
    composited_ = true;
    painter_->end();
    if (!target_) {
        return;
    }
    target_->save();
    // Device pixels onto device pixels: the layer's pixels land where they were drawn.
    target_->setWorldTransform(QTransform());
    // The painter still applies the pixel ratio itself, so it is divided out: pixel 30 at a ratio
    // of 2 is given as 15.
    const QRectF logical(pixels_.left() / dpr_, pixels_.top() / dpr_, pixels_.width() / dpr_, pixels_.height() / dpr_);
    target_->drawImage(logical, image_, QRectF(QPointF(0, 0), QSizeF(pixels_.size())));
    target_->restore();
}

} // namespace corla
