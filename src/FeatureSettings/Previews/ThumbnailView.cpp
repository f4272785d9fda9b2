/*
 * Shows one stored view as a fixed-size miniature and repaints it when the view or the theme
 * changes. setView keeps the view and schedules a paint; paintEvent draws it inside a rounded clip
 * and lays the edge line over it. Until a view is set, the edge alone is drawn.
 */
#include "FeatureSettings/Previews/ThumbnailView.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/Surfaces.h"

#include <QPainter>

#include <cmath>

namespace FeatureSettings {

ThumbnailView::ThumbnailView(Theme& theme, QSizeF size, QWidget* parent) : QWidget(parent), theme_(theme), size_(size)
{
    setFixedSize(sizeHint());
    setAccessibleName(QString());
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

void ThumbnailView::setView(corla::AnyView view)
{
    view_ = std::move(view);
    update();
}

QSize ThumbnailView::sizeHint() const
{
    // Rounded up so that a fractional size is not cut off: 110.5 by 52 gives 111 by 52.
    return {static_cast<int>(std::ceil(size_.width())), static_cast<int>(std::ceil(size_.height()))};
}

void ThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), size_);
    const QPainterPath clip = corla::continuousRoundedRect(r, 8);
    painter.save();
    painter.setClipPath(clip);
    if (view_) {
        corla::RenderContext context = theme_.context();
        context.renderingScale = painter.device()->devicePixelRatioF();
        view_->paint(painter, r, context);
    }
    // Ends the clip, so the edge line is stroked without being cut by it.
    painter.restore();
    corla::strokeInside(painter, corla::SurfaceShape::roundedRectangle(8).insetPath(r, 0.25),
                        theme_.chrome(corla::CorlaColor::hairline), 0.5);
}

} // namespace FeatureSettings
