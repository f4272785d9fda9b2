#pragma once

#include "FeatureSettings/Window/PaneTabBar.h"
#include "FeatureSettings/Window/SettingsPaneContent.h"

#include <QWidget>

namespace SnapshotKit {

/// The settings window as the application shows it, for a scene that holds one pane: the
/// window's own tab row with that pane selected, over the pane's real content. Nothing is
/// drawn of its own, and its colours follow the theme as the window's do. Like the real
/// window it titles its window after the pane and sizes it to 560 points by the bars above
/// it, the tab row and the height the pane shows; every new pane height resizes the window
/// again, its top-left corner fixed. A pane height of 0 (none shown yet) leaves the window
/// as it is. Main thread only.
class SettingsWindowReplica final : public QWidget {
public:
    static constexpr int width = 560;

    /// Takes `content`; `theme` (the content's too) outlives the replica.
    SettingsWindowReplica(FeatureSettings::Theme& theme, FeatureSettings::SettingsPaneContent* content,
                          QWidget* parent = nullptr);

    FeatureSettings::SettingsPane pane() const { return content_->pane(); }
    FeatureSettings::PaneTabBar& tabBar() const { return *tabBar_; }
    FeatureSettings::SettingsPaneContent& content() const { return *content_; }
    /// The latest height the pane showed.
    double paneHeight() const { return paneHeight_; }

    /// The window's content height: everything above the replica, the tab row and the pane,
    /// to the nearest whole point (halves away from zero).
    static int windowHeight(double bars, double tabRow, double paneHeight);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setPaneHeight(double height);
    void applyPaneHeight();

    FeatureSettings::PaneTabBar* tabBar_;
    FeatureSettings::SettingsPaneContent* content_;
    double paneHeight_ = 0;
};

} // namespace SnapshotKit
