#pragma once

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Widgets/Theme.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace FeatureDashboard {

/// A row of segments of which one is chosen: the chart span and the statistics period. It
/// keeps its ideal size; clicks and the arrow keys choose, and a choice is reported at once.
/// Assistive technologies meet it as a tab list named by the control, a tab for each
/// segment's own label.
class SegmentedPicker final : public QWidget, public corla::SegmentedChoices {
    Q_OBJECT
public:
    struct Segment {
        QString title;
        /// What a screen reader says for the segment (the title when empty).
        QString accessibleLabel;
    };

    static constexpr double height = 24;
    static constexpr double segmentPadding = 10;

    SegmentedPicker(corla::widgets::Theme& theme, const QString& accessibleName, QWidget* parent = nullptr);

    void setSegments(std::vector<Segment> segments, int selected);
    const std::vector<Segment>& segments() const { return segments_; }
    int selected() const { return selected_; }
    /// Chooses a segment as a click would (the picker reports it even when already chosen).
    void choose(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QStringList accessibleChoices() const override;
    int accessibleChosen() const override { return selected_; }
    void accessibleChoose(int index) override { choose(index); }

signals:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    std::vector<QRectF> segmentRects() const;

    corla::widgets::Theme& theme_;
    std::vector<Segment> segments_;
    int selected_ = -1;
};

} // namespace FeatureDashboard
