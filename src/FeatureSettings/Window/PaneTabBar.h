#pragma once

#include "FeatureSettings/WidgetKit.h"
#include "FeatureSettings/Window/SettingsPane.h"

#include <QAbstractButton>

#include <vector>

namespace FeatureSettings {

/// One tab of the settings window's toolbar: the pane's symbol above its title, on a
/// rounded highlight while selected. Spoken as a page tab named by the title.
class PaneTab final : public QAbstractButton {
    Q_OBJECT
public:
    PaneTab(Theme& theme, SettingsPane pane, QWidget* parent = nullptr);
    SettingsPane pane() const { return pane_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Theme& theme_;
    SettingsPane pane_;
    bool keyboardFocus_ = false;
};

/// The row of six tabs across the top of the settings window, in pane order.
class PaneTabBar final : public QWidget {
    Q_OBJECT
public:
    explicit PaneTabBar(Theme& theme, QWidget* parent = nullptr);

    void setSelected(SettingsPane pane);
    SettingsPane selected() const { return selected_; }
    PaneTab& tab(SettingsPane pane) const { return *tabs_[static_cast<std::size_t>(pane)]; }

signals:
    /// The user chose a tab (not sent for `setSelected`).
    void chosen(SettingsPane pane);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme& theme_;
    std::vector<PaneTab*> tabs_;
    SettingsPane selected_ = SettingsPane::general;
};

} // namespace FeatureSettings
