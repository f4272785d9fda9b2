/*
 * Paints into a transparent offscreen image laid out on the target's device pixels, then draws
 * that image onto the target once, at the latest in the destructor. The target painter must
 * therefore outlive the layer and still be active. A sibling shares the pixel grid but has no
 * target, so its content is lost unless drawLayer puts it into another layer.
 */
#include "CorlaDesign/Chart/ChartLayer.h"

#include <QPaintDevice>

#include <cmath>

namespace corla {

namespace {
double dprOf(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

QTransform toDevice(const QPainter& painter)
{
    const double dpr = dprOf(painter);
    // The world transform applies first and the pixel ratio last, giving logical to device pixels.
    return painter.worldTransform() * QTransform::fromScale(dpr, dpr);
}
} // namespace

double ChartLayer::deviceScale(const QPainter& painter)
{
    const QTransform& t = painter.worldTransform();
    // The length of the mapped x unit vector, which a rotation leaves unchanged: scale 2 at ratio
    // 1.5 gives 3.
    return std::hypot(t.m11(), t.m12()) * dprOf(painter);
}

QPointF ChartLayer::deviceOrigin(const QPainter& painter)
{
    const QTransform& t = painter.worldTransform();
    const double s = std::hypot(t.m11(), t.m12());
    return s > 0 ? QPointF(t.dx() / s, t.dy() / s) : QPointF();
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
    // An empty rect still gets one pixel, because a painter cannot begin on a null image.
    image_ = QImage(pixels_.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing);
    // Shifts device coordinates so that the top left of pixels_ falls on the image's 0,0.
    painter_->setTransform(transform_ * QTransform::fromTranslate(-pixels_.left(), -pixels_.top()));
}

ChartLayer::~ChartLayer() { composite(); }

std::unique_ptr<ChartLayer> ChartLayer::sibling() const
{
    return std::unique_ptr<ChartLayer>(new ChartLayer(nullptr, pixels_, transform_, dpr_));
}

void ChartLayer::drawLayer(ChartLayer& group)
{
    // Ends the group's painting for good: nothing can be drawn into it afterwards, and the flag
    // keeps its destructor from compositing.
    group.painter_->end();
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
    QImage image = image_;
    image.setDevicePixelRatio(dpr_);
    target_->save();
    target_->setWorldTransform(QTransform());
    // Image size and position are both divided by the ratio, so pixels land one to one: at ratio
    // 2, left 31 is drawn at 15.5.
    target_->drawImage(QPointF(pixels_.left() / dpr_, pixels_.top() / dpr_), image);
    target_->restore();
}

} // namespace corla
