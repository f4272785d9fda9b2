#pragma once

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "FeatureSettings/WidgetKit.h"
#include "FeatureSettings/Window/SettingsPane.h"

#include <QAbstractButton>

#include <vector>

namespace FeatureSettings {

/// One tab of the settings window's toolbar: the pane's symbol above its title, on a
/// rounded highlight while selected. Clicked with the pointer; the keyboard and screen
/// readers reach it through the tab bar.
class PaneTab final : public QAbstractButton {
    Q_OBJECT
public:
    PaneTab(Theme& theme, SettingsPane pane, QWidget* parent = nullptr);
    SettingsPane pane() const { return pane_; }
    QSize sizeHint() const override;
    /// Draws the keyboard focus ring (the bar's focus, shown on its selected tab).
    void setFocusRing(bool shown);
    bool showsFocusRing() const { return focusRing_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    Theme& theme_;
    SettingsPane pane_;
    bool focusRing_ = false;
};

/// The row of six tabs across the top of the settings window, in pane order. One Tab stop:
/// Left and Right choose the tab before or after, and the focus stays on the row. The
/// focus ring shows on the selected tab while the keyboard is in use (not after a click). Screen readers meet it as the tab list
/// "Settings" with a tab for each pane, the shown one selected.
class PaneTabBar final : public QWidget, public corla::SegmentedChoices {
    Q_OBJECT
public:
    explicit PaneTabBar(Theme& theme, QWidget* parent = nullptr);

    void setSelected(SettingsPane pane);
    SettingsPane selected() const { return selected_; }
    PaneTab& tab(SettingsPane pane) const { return *tabs_[static_cast<std::size_t>(pane)]; }

    QStringList accessibleChoices() const override;
    int accessibleChosen() const override { return static_cast<int>(selected_); }
    void accessibleChoose(int index) override;
    QRect accessibleChoiceRect(int index) const override;

signals:
    /// The user chose a tab (not sent for `setSelected`).
    void chosen(SettingsPane pane);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void choose(SettingsPane pane);
    void showFocusRing();

    Theme& theme_;
    std::vector<PaneTab*> tabs_;
    SettingsPane selected_ = SettingsPane::general;
    bool keyboardFocus_ = false;
    /// A tab is being chosen with the pointer: focus that arrives meanwhile is no keyboard use.
    bool pointerChoice_ = false;
};

} // namespace FeatureSettings
