#pragma once

#include "FeatureSettings/Window/PaneHeights.h"
#include "FeatureSettings/Window/PaneTabBar.h"
#include "FeatureSettings/Window/SettingsPaneContent.h"

#include <QImage>
#include <QPointer>

#include <array>
#include <functional>

namespace FeatureSettings {

/// The whole content of the settings window: a row of six tabs over the selected pane.
/// Owns the window's sign-in form model and the measured pane heights; builds every pane
/// once. The window takes the width of the forms (560) and the shown pane's height, and
/// stays inside the screen: moved back in when it grows past the screen's bottom, its pane
/// capped (and scrolling) when the screen is too short even so.
/// Main thread only.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    /// `appIcon` null: none given (the Menu Bar & Dock pane then draws the application's
    /// own icon, the About pane its drawn stand-in).
    SettingsView(CorlaEngine::GlucoseStore& store, AccountService& account, NotificationPermission& notifications,
                 QImage appIcon, std::function<void()> onDemoModeChange, SurfaceArt art = {},
                 QWidget* parent = nullptr);
    ~SettingsView() override;

    Theme& theme() { return theme_; }
    SettingsPane selectedPane() const { return selected_; }
    /// Shows `pane` (the two-way binding's way in); tells `selectedPaneChanged` on a change.
    void setSelectedPane(SettingsPane pane);
    SignInModel& signInModel() { return signIn_; }
    PaneHeights& paneHeights() { return heights_; }
    PaneTabBar& tabBar() const { return *tabBar_; }
    SettingsPaneContent& content(SettingsPane pane) const { return *contents_[static_cast<std::size_t>(pane)]; }
    /// The pane's form, cast to its class (null when it is another class).
    template <typename Pane>
    Pane* pane(SettingsPane which) const
    {
        return qobject_cast<Pane*>(&content(which).form());
    }

signals:
    void selectedPaneChanged(FeatureSettings::SettingsPane pane);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSelected();
    /// Caps the panes at what the screen leaves below the window's title bar and tab row,
    /// and, with `move`, moves the window back inside the screen's available area.
    void fitToScreen(bool move);

    Theme theme_;
    SignInModel signIn_;
    PaneHeights heights_;
    PaneTabBar* tabBar_;
    std::array<SettingsPaneContent*, 6> contents_{};
    SettingsPane selected_ = SettingsPane::general;
    QPointer<QWidget> watchedWindow_;
};

} // namespace FeatureSettings
