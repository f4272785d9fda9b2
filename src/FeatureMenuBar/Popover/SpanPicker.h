#pragma once

#include "CorlaDesign/Rendering/RenderContext.h"
#include "CorlaEngine/Settings/ChartSpan.h"

#include <QWidget>

#include <functional>

namespace FeatureMenuBar {

/// The segmented control that picks the popover chart's span: one segment per span, "3 h"
/// to "24 h". A click picks; the owner is told through `onPick`.
class SpanPicker final : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 22;

    explicit SpanPicker(QWidget* parent = nullptr);

    void setSpan(CorlaEngine::ChartSpan span);
    CorlaEngine::ChartSpan span() const { return span_; }
    void setContext(const corla::RenderContext& context);
    std::function<void(CorlaEngine::ChartSpan)> onPick;

    /// The segment of a span, in the widget's coordinates.
    QRect segmentRect(CorlaEngine::ChartSpan span) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CorlaEngine::ChartSpan span_ = CorlaEngine::ChartSpan::threeHours;
    corla::RenderContext context_;
};

} // namespace FeatureMenuBar
