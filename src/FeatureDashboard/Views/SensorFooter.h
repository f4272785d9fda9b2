#pragma once

#include "CorlaCore/SensorInfo.h"
#include "CorlaDesign/Views/SensorLifeView.h"
#include "CorlaDesign/Widgets/Theme.h"

#include <QWidget>

#include <optional>

namespace FeatureDashboard {

/// The card at the foot of the dashboard: the followed person's sensor, day by day, with
/// its serial number as the tooltip. Its height follows its width.
class SensorFooter final : public QWidget {
    Q_OBJECT
public:
    static constexpr double padding = 16;

    explicit SensorFooter(corla::widgets::Theme& theme, QWidget* parent = nullptr);

    /// The sensor (none without one), the render date (local) and the service clock offset.
    void update(std::optional<corla::SensorInfo> sensor, corla::Date now, double serviceClockOffset);
    corla::SensorLifeView view(double width) const;
    corla::RenderContext context() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    corla::widgets::Theme& theme_;
    std::optional<corla::SensorInfo> sensor_;
    corla::Date now_ = 0;
    double offset_ = 0;
};

} // namespace FeatureDashboard
