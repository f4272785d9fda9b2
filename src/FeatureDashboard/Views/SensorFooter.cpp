/*
 * Draws a sensor's state as a flat card and keeps its tooltip and spoken name in step with the
 * data. update stores the sensor, the date and the clock offset; measuring, painting and speech
 * then each build a short-lived SensorLifeView from those fields through view and context. Nothing
 * about the layout is cached, so a new width simply means a new view.
 */
#include "FeatureDashboard/Views/SensorFooter.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Foundation/Surfaces.h"

#include <QPainter>

#include <cmath>

namespace FeatureDashboard {

SensorFooter::SensorFooter(corla::widgets::Theme& theme, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&theme_, &corla::widgets::Theme::changed, this, qOverload<>(&QWidget::update));
}

void SensorFooter::update(std::optional<corla::SensorInfo> sensor, corla::Date now, double serviceClockOffset)
{
    // Compared before sensor_ is overwritten: only gaining or losing the sensor asks the layout
    // for a new height.
    const bool resized = sensor.has_value() != sensor_.has_value();
    sensor_ = std::move(sensor);
    now_ = now;
    offset_ = serviceClockOffset;
    setToolTip(sensor_ && sensor_->serialNumber
                   ? QStringLiteral("Sensor serial number ") + QString::fromStdString(*sensor_->serialNumber)
                   : QString());
    // Comes after the fields are set, since view and context read them. The floor of 1 keeps the
    // width positive in a very narrow widget.
    const auto spoken = view(std::max(width() - 2 * padding, 1.0)).accessibility(context());
    corla::setAccessibleNameIfChanged(this, spoken.sentence());
    if (resized) {
        updateGeometry();
    }
    // Qualified because this class's own update hides the one that schedules a repaint.
    QWidget::update();
}

corla::RenderContext SensorFooter::context() const
{
    corla::RenderContext c = theme_.context();
    c.now = now_;
    // The sensor's dates are on the service's clock; the view moves them onto this one.
    c.serviceClockOffset = offset_;
    return c;
}

corla::SensorLifeView SensorFooter::view(double width) const
{
    return corla::SensorLifeView{sensor_, corla::SensorLifeView::Style::full, now_, width};
}

int SensorFooter::heightForWidth(int width) const
{
    // At a width of 400 the view is measured at 400 - 32 = 368, and both paddings are added back
    // to its height.
    const double inner = std::max(width - 2 * padding, 1.0);
    return static_cast<int>(std::ceil(view(inner).sizeThatFits(context()).height() + 2 * padding));
}

QSize SensorFooter::sizeHint() const
{
    return {400, heightForWidth(400)};
}

void SensorFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const corla::CardSurface surface{corla::Corla::Radius::card, corla::CorlaColor::card, corla::Corla::Elevation::flat};
    const QRectF r(rect());
    const corla::RenderContext c = context();
    surface.paintBackground(painter, r, c);
    const QRectF inner = r.adjusted(padding, padding, -padding, -padding);
    view(inner.width()).paint(painter, inner, surface.contentContext(c));
    surface.paintBorder(painter, r, c);
}

} // namespace FeatureDashboard
