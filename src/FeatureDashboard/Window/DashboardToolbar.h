#pragma once

#include "CorlaEngine/Store/ConnectionPhase.h"
#include "FeatureDashboard/Model/DashboardRefresh.h"
#include "CorlaDesign/Widgets/Widgets.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>

namespace FeatureDashboard {

/// A toolbar button drawn as a symbol: a rounded highlight under the pointer, a pressed look
/// while it is checked, dimmed while disabled. Its title is its accessible name; its help
/// text its tooltip.
class ToolbarButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 30;

    ToolbarButton(corla::widgets::Theme& theme, std::string symbol, const QString& title, QWidget* parent = nullptr);
    void setSymbol(std::string symbol);
    const std::string& symbol() const { return symbol_; }
    QString title() const { return text(); }
    /// A small turning indicator in place of the symbol.
    void setBusy(bool busy);
    bool isBusy() const { return spinner_ != nullptr && !spinner_->isHidden(); }
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    corla::widgets::Theme& theme_;
    std::string symbol_;
    bool hovered_ = false;
    /// The ring marks where the keyboard is, not where the window put the focus.
    bool keyboardFocus_ = false;
    corla::widgets::ProgressSpinner* spinner_ = nullptr;
};

/// The refresh control: "Refresh" with its arrow, or "Refreshing" with an indicator while
/// busy; disabled while busy or not possible; the availability's reason as its tooltip.
class RefreshButton final : public ToolbarButton {
    Q_OBJECT
public:
    RefreshButton(corla::widgets::Theme& theme, QWidget* parent = nullptr);
    void setAvailability(const RefreshAvailability& availability);
    const RefreshAvailability& availability() const { return availability_; }

private:
    RefreshAvailability availability_;
};

/// Shows or hides the desktop widget; pressed while the widget is shown.
class WidgetToggle final : public ToolbarButton {
    Q_OBJECT
public:
    WidgetToggle(corla::widgets::Theme& theme, std::function<void(bool)> setVisible, QWidget* parent = nullptr);
    void setVisibleState(bool isVisible);

private:
    std::function<void(bool)> setVisible_;
};

/// The row of controls at the top of the dashboard window: the window's status line on the
/// leading side; at the trailing end "Sign In…" in demo mode, refresh, the desktop widget
/// toggle and Settings — only Settings while signed out or signing in for the first time.
class DashboardToolbar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 44;

    struct Actions {
        std::function<void()> signIn;
        std::function<void()> refresh;
        std::function<void(bool)> setWidgetVisible;
        std::function<void()> openSettings;
    };

    DashboardToolbar(corla::widgets::Theme& theme, Actions actions, QWidget* parent = nullptr);

    /// Follows the content phase, demo mode, the availability and the widget setting.
    void update(const CorlaEngine::ConnectionPhase& phase, bool isDemo, const RefreshAvailability& availability,
                bool isWidgetVisible, const QString& subtitle);

    corla::widgets::TextLabel& subtitle() const { return *subtitle_; }
    corla::widgets::ChromeButton& signInButton() const { return *signIn_; }
    RefreshButton& refreshButton() const { return *refresh_; }
    WidgetToggle& widgetToggle() const { return *widget_; }
    ToolbarButton& settingsButton() const { return *settings_; }
    /// The items shown, in order, by accessible name (tests and a quick look).
    QStringList shownItems() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    corla::widgets::Theme& theme_;
    corla::widgets::TextLabel* subtitle_;
    corla::widgets::ChromeButton* signIn_;
    QWidget* signInSpacer_;
    RefreshButton* refresh_;
    QWidget* refreshSpacer_;
    WidgetToggle* widget_;
    ToolbarButton* settings_;
};

} // namespace FeatureDashboard
