#pragma once

#include "FeatureSettings/Components/SettingsForm.h"
#include "FeatureSettings/Window/PaneHeights.h"
#include "FeatureSettings/Window/SettingsPaneContext.h"

#include <QScrollArea>

namespace FeatureSettings {

/// One tab's content: the pane's form in a scroll area 560 points wide, as tall as the
/// form's measured content up to `maximumHeight` (a taller form scrolls). Until the form
/// has been measured the pane's default height applies. Heights are kept in the window's
/// `PaneHeights`, so a tab shown again takes its last height at once.
class SettingsPaneContent final : public QWidget {
    Q_OBJECT
public:
    SettingsPaneContent(SettingsPane pane, const SettingsPaneContext& context, PaneHeights& heights,
                        double maximumHeight = PaneHeights::maximumHeight, QWidget* parent = nullptr);

    /// Builds the pane's own form (the one place that knows which class is which pane).
    static SettingsForm* makePane(SettingsPane pane, const SettingsPaneContext& context);

    SettingsPane pane() const { return pane_; }
    SettingsForm& form() const { return *form_; }
    QScrollArea& scrollArea() const { return *scroll_; }
    /// The height the pane is shown at now.
    double displayedHeight() const { return heights_.displayed(pane_, maximumHeight_); }
    /// The form's content height at the window's width.
    double contentHeight() const;
    /// Measures the form again and records its height.
    void measure();
    /// The tallest the pane is shown at from now on (a screen too short for the usual
    /// maximum lowers it); a taller form scrolls.
    void setHeightLimit(double maximumHeight);
    double heightLimit() const { return maximumHeight_; }

signals:
    /// The shown height changed (hosts that follow the pane's height listen).
    void displayedHeightChanged(double height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyHeight();

    SettingsPane pane_;
    PaneHeights& heights_;
    double maximumHeight_;
    SettingsForm* form_;
    QScrollArea* scroll_;
    double shownHeight_ = 0;
};

} // namespace FeatureSettings
