#pragma once

#include "CorlaDesign/Chart/Model/ChartKeyboard.h"
#include "CorlaDesign/Chart/Views/GlucoseChart.h"
#include "CorlaDesign/Rendering/ViewHost.h"

#include <optional>

class QKeyEvent;
class QMouseEvent;

namespace corla {

/// The widget of a glucose chart: a view host that also owns the chart's selection. The
/// pointer hovering the plot selects the nearest reading; in the full style the left and
/// right arrows step the selection from reading to reading and Escape clears it. The chart
/// is one accessible element whose value is its spoken summary.
class GlucoseChartHost final : public ViewHostBase {
    Q_OBJECT
public:
    explicit GlucoseChartHost(GlucoseChart chart, QWidget* parent = nullptr);

    const GlucoseChart& chart() const { return chart_; }
    /// A new chart; the own selection follows a changed `highlightedDate` (without binding).
    void setChart(GlucoseChart chart);

    /// The chart's own selection (a reading's own date).
    std::optional<Date> localSelection() const { return localSelection_; }
    /// The date the chart shows selected now.
    std::optional<Date> selectedDate() const;

    /// What a key does; true when the chart used it.
    bool handleKey(ChartKeyboard::Key key);
    /// A hover at a point of the widget, or its end (none).
    void hoverAt(std::optional<QPointF> location);

    QSize sizeHint() const override;

signals:
    /// The selection changed (the chart's own or, through the binding, the caller's).
    void selectionChanged(std::optional<double> date);

protected:
    QSizeF viewSize(const RenderContext& c) const override { return chart_.sizeThatFits(c); }
    void paintView(QPainter& p, const QRectF& r, const RenderContext& c) const override;
    AccessibleText viewAccessibility(const RenderContext& c) const override;
    std::optional<Date> viewNextRedraw(const RenderContext& c) const override { return chart_.nextRedraw(c); }
    std::vector<AnimationChannel> viewAnimationChannels(const RenderContext& c) const override;

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void select(std::optional<Date> date);
    void updateFocusPolicy();

    GlucoseChart chart_;
    std::optional<Date> localSelection_;
};

} // namespace corla
