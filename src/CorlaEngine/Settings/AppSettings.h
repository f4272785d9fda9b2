#pragma once

#include "CorlaCore/DemoData.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaEngine/Alerts/AlertConfiguration.h"
#include "CorlaEngine/Settings/ChartSpan.h"
#include "CorlaEngine/Settings/LoginItem.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "CorlaEngine/Settings/SettingsStorage.h"
#include "CorlaEngine/Settings/WidgetLevel.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "CorlaEngine/Settings/WidgetSkin.h"

#include <QObject>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace CorlaEngine {

// The user's preferences for the whole application, on the main thread. Read once from the
// storage at construction; afterwards each assignment writes its key through. Each setting
// has a signal, emitted only when its value really changes. The menu bar item and the Dock
// icon are never both off once a construction or an assignment has finished.
class AppSettings final : public QObject {
    Q_OBJECT

public:
    // The persisted settings; the raw value is the storage key.
    enum class Key {
        unitPreference,
        chartSpan,
        alerts,
        showsMenuBarItem,
        menuBarStyle,
        menuBarTint,
        showsDockIcon,
        showsValueOnDockIcon,
        showsFloatingWidget,
        widgetSize,
        widgetSkin,
        widgetLevel,
        widgetPosition,
        isDemoModeEnabled,
        demoScenario,
        selectedPatientID,
        hasCompletedOnboarding,
    };
    static constexpr std::array<std::string_view, 17> keyNames{
        "unitPreference",    "chartSpan",         "alerts",           "showsMenuBarItem",
        "menuBarStyle",      "menuBarTint",       "showsDockIcon",    "showsValueOnDockIcon",
        "showsFloatingWidget", "widgetSize",      "widgetSkin",       "widgetLevel",
        "widgetPosition",    "isDemoModeEnabled", "demoScenario",     "selectedPatientID",
        "hasCompletedOnboarding"};
    static std::string keyName(Key key) { return std::string(keyNames[static_cast<std::size_t>(key)]); }

    // The desktop widget's saved position.
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };

    // Reads every setting from `storage`; a missing or unreadable value gives its default and
    // nothing is written back, except that a stored pair of hidden menu bar item and hidden
    // Dock icon turns the menu bar item on. Without a login item it uses the system's.
    explicit AppSettings(std::shared_ptr<SettingsStorage> storage, std::shared_ptr<LoginItem> loginItem = nullptr,
                         QObject* parent = nullptr);

    // Every default, over an empty in-memory storage and an in-memory login item that is
    // disabled and never fails.
    static std::unique_ptr<AppSettings> preview();

    corla::GlucoseUnitPreference unitPreference() const { return unitPreference_; }
    void setUnitPreference(corla::GlucoseUnitPreference value);
    ChartSpan chartSpan() const { return chartSpan_; }
    void setChartSpan(ChartSpan value);
    const AlertConfiguration& alerts() const { return alerts_; }
    // Held and stored in the form `validated(editing:)` gives against the configuration held.
    void setAlerts(const AlertConfiguration& value);
    bool showsMenuBarItem() const { return showsMenuBarItem_; }
    void setShowsMenuBarItem(bool value);
    MenuBarStyle menuBarStyle() const { return menuBarStyle_; }
    void setMenuBarStyle(MenuBarStyle value);
    MenuBarTint menuBarTint() const { return menuBarTint_; }
    void setMenuBarTint(MenuBarTint value);
    bool showsDockIcon() const { return showsDockIcon_; }
    void setShowsDockIcon(bool value);
    bool showsValueOnDockIcon() const { return showsValueOnDockIcon_; }
    void setShowsValueOnDockIcon(bool value);
    bool showsFloatingWidget() const { return showsFloatingWidget_; }
    void setShowsFloatingWidget(bool value);
    WidgetSize widgetSize() const { return widgetSize_; }
    void setWidgetSize(WidgetSize value);
    WidgetSkin widgetSkin() const { return widgetSkin_; }
    void setWidgetSkin(WidgetSkin value);
    WidgetLevel widgetLevel() const { return widgetLevel_; }
    void setWidgetLevel(WidgetLevel value);
    std::optional<Point> widgetPosition() const { return widgetPosition_; }
    void setWidgetPosition(std::optional<Point> value);
    bool isDemoModeEnabled() const { return isDemoModeEnabled_; }
    void setDemoModeEnabled(bool value);
    corla::DemoScenario demoScenario() const { return demoScenario_; }
    void setDemoScenario(corla::DemoScenario value);
    const std::optional<std::string>& selectedPatientID() const { return selectedPatientID_; }
    void setSelectedPatientID(std::optional<std::string> value);
    bool hasCompletedOnboarding() const { return hasCompletedOnboarding_; }
    void setHasCompletedOnboarding(bool value);

    // The login item's status as last read; not persisted.
    LoginItemStatus launchAtLoginStatus() const { return launchAtLoginStatus_; }
    // The text of the last failed change of the login item.
    const std::optional<QString>& launchAtLoginError() const { return launchAtLoginError_; }
    // True when the status is enabled or waits for approval. Observe launchAtLoginStatusChanged.
    bool launchesAtLogin() const;
    // Switches the login item (unless it already is as asked), records a failure's text and
    // reads the status again; launchAtLoginStatusChanged is emitted after every attempt.
    void setLaunchesAtLogin(bool value);
    // Reads the login item's status again.
    void refreshLaunchAtLogin();

    // The unit to show for a person whose account uses `accountUnit`.
    corla::GlucoseUnit resolvedUnit(std::optional<corla::GlucoseUnit> accountUnit) const;

signals:
    void unitPreferenceChanged();
    void chartSpanChanged();
    void alertsChanged();
    void showsMenuBarItemChanged();
    void menuBarStyleChanged();
    void menuBarTintChanged();
    void showsDockIconChanged();
    void showsValueOnDockIconChanged();
    void showsFloatingWidgetChanged();
    void widgetSizeChanged();
    void widgetSkinChanged();
    void widgetLevelChanged();
    void widgetPositionChanged();
    void isDemoModeEnabledChanged();
    void demoScenarioChanged();
    void selectedPatientIDChanged();
    void hasCompletedOnboardingChanged();
    void launchAtLoginStatusChanged();
    void launchAtLoginErrorChanged();

private:
    template <typename T>
    bool store(T& field, T value);
    void write(Key key, std::optional<SettingsValue> value);
    void setLaunchAtLoginStatus(LoginItemStatus status);
    void setLaunchAtLoginError(std::optional<QString> error);

    std::shared_ptr<SettingsStorage> storage_;
    std::shared_ptr<LoginItem> loginItem_;
    corla::GlucoseUnitPreference unitPreference_ = corla::GlucoseUnitPreference::automatic;
    ChartSpan chartSpan_ = ChartSpan::twelveHours;
    AlertConfiguration alerts_ = AlertConfiguration::standard;
    bool showsMenuBarItem_ = true;
    MenuBarStyle menuBarStyle_ = MenuBarStyle::valueAndArrow;
    MenuBarTint menuBarTint_ = MenuBarTint::color;
    bool showsDockIcon_ = true;
    bool showsValueOnDockIcon_ = true;
    bool showsFloatingWidget_ = true;
    WidgetSize widgetSize_ = WidgetSize::small;
    WidgetSkin widgetSkin_ = WidgetSkin::glass;
    WidgetLevel widgetLevel_ = WidgetLevel::floating;
    std::optional<Point> widgetPosition_;
    LoginItemStatus launchAtLoginStatus_ = LoginItemStatus::disabled;
    std::optional<QString> launchAtLoginError_;
    bool isDemoModeEnabled_ = false;
    corla::DemoScenario demoScenario_ = corla::DemoScenario::steady;
    std::optional<std::string> selectedPatientID_;
    bool hasCompletedOnboarding_ = false;
};

} // namespace CorlaEngine
