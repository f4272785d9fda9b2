#pragma once

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Rendering/RenderContext.h"
#include "CorlaEngine/Settings/ChartSpan.h"

#include <QWidget>

#include <functional>

namespace FeatureMenuBar {

/// The segmented control that picks the popover chart's span: one segment per span, "3 h"
/// to "24 h". A click or the left and right arrows pick; the owner is told through `onPick`.
/// Screen readers meet it as the tab list "Chart span" with a tab for each span's title.
class SpanPicker final : public QWidget, public corla::SegmentedChoices {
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

    QStringList accessibleChoices() const override;
    int accessibleChosen() const override;
    void accessibleChoose(int index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void pick(CorlaEngine::ChartSpan span);

    CorlaEngine::ChartSpan span_ = CorlaEngine::ChartSpan::threeHours;
    corla::RenderContext context_;
};

} // namespace FeatureMenuBar
