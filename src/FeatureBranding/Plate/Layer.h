#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <memory>

namespace FeatureBranding {

// An offscreen layer over a region of a painter, at that painter's device resolution: what
// is drawn into it can be clipped with an antialiased mask, blurred and then composited
// with an opacity and an offset. QPainter alone clips without antialiasing and has no blur,
// and the icon needs both at every size from 16 pixels up. The painter's transform may
// translate and scale, not rotate.
class Layer {
public:
    Layer(QPainter& target, const QRectF& bounds);
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Draws in the target's coordinates.
    QPainter& painter() { return *painter_; }
    // Keeps only what lies inside `path` (antialiased edge).
    void clipTo(const QPainterPath& path);
    // A Gaussian blur whose radius (in points) is twice its standard deviation, like a shadow's.
    void blur(double radius);
    // Draws the layer into the target and ends it.
    void finish(double opacity = 1, QPointF offset = {},
                QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);

    // Pixels per point of a painter: its device scale, at least 1.
    static double deviceScale(const QPainter& painter);

private:
    QPainter& target_;
    QRectF bounds_;
    double scale_ = 1;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace FeatureBranding
