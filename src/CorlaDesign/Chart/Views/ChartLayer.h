#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <memory>

namespace corla {

/// An offscreen layer over a rectangle of a painter, aligned to the painter's device
/// pixels: what is drawn into it (knock-outs included) is composited back in one piece.
class ChartLayer {
public:
    /// A layer covering `rect` (in the painter's coordinates).
    ChartLayer(QPainter& target, const QRectF& rect);
    ~ChartLayer();
    ChartLayer(const ChartLayer&) = delete;
    ChartLayer& operator=(const ChartLayer&) = delete;

    /// Draws into the layer in the target painter's coordinates.
    QPainter& painter() { return *painter_; }
    /// An empty layer of the same placement, for a group composited into this one.
    std::unique_ptr<ChartLayer> sibling() const;
    /// Composites `group` into this layer (source over).
    void drawLayer(ChartLayer& group);
    /// Ends drawing and composites the layer onto the target painter.
    void composite();

    /// Pixels per point of the target device, and the target's origin in device points:
    /// what hairlines are snapped with.
    static double deviceScale(const QPainter& painter);
    static QPointF deviceOrigin(const QPainter& painter);
    /// Lets go of the images this thread keeps for the next frame's layers: for when the
    /// windows that drew charts are gone. The next layer allocates afresh.
    static void releaseSpares();

private:
    ChartLayer(QPainter* target, const QRect& pixels, const QTransform& transform, double dpr);
    void begin();

    QPainter* target_;
    QRect pixels_;
    QTransform transform_;
    double dpr_ = 1;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    bool composited_ = false;
};

} // namespace corla
