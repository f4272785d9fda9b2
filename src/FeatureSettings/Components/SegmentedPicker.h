#pragma once

#include "FeatureSettings/WidgetKit.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <vector>

namespace FeatureSettings {

/// A row of mutually exclusive segments in one rounded track: the chosen one is raised on
/// a lighter plate. Each segment is a button of its own (Tab reaches the row, the arrow
/// keys move the choice) and can carry a spoken label that differs from its text ("3 hours"
/// for "3 h"). Choosing a segment reports its index; the picker shows what `setCurrentIndex`
/// says, so it follows the setting rather than the click.
class SegmentedPicker final : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString title;
        /// Empty: the title is spoken.
        QString accessibleLabel;
    };

    SegmentedPicker(Theme& theme, std::vector<Segment> segments, QWidget* parent = nullptr);

    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    int count() const { return static_cast<int>(buttons_.size()); }
    QAbstractButton& segment(int index) const { return *buttons_.at(static_cast<std::size_t>(index)); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Theme& theme_;
    std::vector<QAbstractButton*> buttons_;
    int current_ = -1;
};

} // namespace FeatureSettings
