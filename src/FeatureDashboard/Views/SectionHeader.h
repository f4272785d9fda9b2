#pragma once

#include "CorlaDesign/Widgets/Widgets.h"

#include <QWidget>

namespace FeatureDashboard {

/// The title row of a dashboard section: the title, semibold in the title-3 style and read
/// as a heading, then at least 12 points of space and an accessory at the trailing end. At
/// least 28 points high.
class DashboardSectionHeader final : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumHeight = 28;

    DashboardSectionHeader(corla::widgets::Theme& theme, const QString& title, QWidget* accessory,
                           QWidget* parent = nullptr);

    QString title() const { return title_->text(); }
    void setTitle(const QString& title);
    /// Replaces the accessory (the old one is deleted).
    void setAccessory(QWidget* accessory);
    QWidget* accessory() const { return accessory_; }

private:
    corla::widgets::TextLabel* title_;
    QWidget* accessory_ = nullptr;
};

} // namespace FeatureDashboard
