// The quick menu (the Dock menu's items in the tray menu) and the desktop entry's actions.
#include "QuarnelBrenlowe/AppModel.h"
#include "QuarnelBrenlowe/Composition/AppModelSupport.h"
#include "FeatureBranding/AppIcon/AppIconRenderer.h"
#include "FeatureBranding/DockTileController.h"
#include "FeatureDashboard/DashboardView.h"
#include "FeatureMenuBar/MenuBarController.h"
#include "FeatureMenuBar/Popover/MenuBarPopoverFactory.h"
#include "Platform/PortalAppearance.h"
#include "Platform/Settings/DesktopSettings.h"
#include "Platform/SystemChanges/SystemChangeWatcher.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlarmAttention.h"
#include "QuarnelBrenlowe/AlertDelivery/Notices/DashboardNoticesView.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/DesktopNotificationCenter.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/AlertNotifier.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/GlucoseStoreAlerts.h"
#include "QuarnelBrenlowe/AlertDelivery/SoundOutput/SoundOutputMonitor.h"
#include "QuarnelBrenlowe/Shell/DockMenuStatusItem.h"
#include "QuarnelBrenlowe/Shell/LaunchArguments.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/LocalCalendar.h"
#include "LibreLinkUp/Client/LibreLinkUpSession.h"
#include "QuarnelBrenlowe/Shell/OnboardingWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimeZone>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace QuarnelBrenlowe {

// --- quick menu ---

std::vector<DockMenuEntry> AppModel::dockMenu()
{
    using Role = DockMenuEntry::Role;
    // Each call builds the whole menu afresh. The entries' callbacks run later, so they hold a
    // QPointer and test it: once the model is gone they do nothing.
    QPointer<AppModel> self(this);
    // Only the alert at the front of the waiting list can get a snooze entry.
    const std::optional<GlucoseAlert> first =
        alertsAwaitingAnswer_.empty() ? std::nullopt : std::optional(alertsAwaitingAnswer_.front());
    const auto people = followablePeople();
    // With no person chosen in the settings, the mark falls to the store's patient; with neither,
    // no person is marked.
    std::optional<std::string> selected = settings_->selectedPatientID();
    if (!selected && store_->patient()) {
        selected = store_->patient()->id;
    }
    const bool widgetShown = settings_->showsFloatingWidget();
    // One reading of the clock serves both the status line and the Refresh check, so the two judge
    // the same moment.
    const corla::Date now = store_->now();
    const QLocale locale;

    std::vector<DockMenuEntry> menu;
    menu.push_back({Role::statusLine, dockStatusLine(*store_, now, locale), false, std::nullopt, {}});
    if (first) {
        if (const auto title = snoozeMenuTitle(*first, settings_->alerts(), locale)) {
            menu.push_back({Role::snooze, *title, true, std::nullopt, [self, kind = first->snoozeKind] {
                                if (self) self->notifier_->snooze(kind);
                            }});
        }
    }
    // The divider and heading sit inside this check, so an empty list leaves neither behind.
    if (!people.empty()) {
        menu.push_back({Role::separator, {}, true, std::nullopt, {}});
        menu.push_back({Role::header, QStringLiteral("Following"), false, std::nullopt, {}});
        for (const auto& person : people) {
            // Person entries carry a true or false mark, the other entries none: with people a and
            // b and b selected, the marks are false and true. The id is copied because `people` is
            // gone by the time of a click.
            menu.push_back({Role::person, QString::fromStdString(person.displayName()), true, person.id == selected,
                            [self, id = person.id] {
                                if (self) self->follow(id);
                            }});
        }
    }
    menu.push_back({Role::separator, {}, true, std::nullopt, {}});
    menu.push_back({Role::openDashboard, QStringLiteral("Open Dashboard"), true, std::nullopt, [self] {
                        if (self) self->showDashboard();
                    }});
    menu.push_back({Role::refresh, QStringLiteral("Refresh"), canRefresh(*store_, now), std::nullopt, [self] {
                        if (self) self->refresh();
                    }});
    // Text and callback share the state seen while building: built with the widget shown, the
    // entry reads Hide and calls setWidgetVisible(false), even if the setting has changed since.
    menu.push_back({Role::widget, widgetShown ? QStringLiteral("Hide Desktop Widget") : QStringLiteral("Show Desktop Widget"),
                    true, std::nullopt, [self, widgetShown] {
                        if (self) self->setWidgetVisible(!widgetShown);
                    }});
    return menu;
}

// Starts the store's refresh without waiting for it to end. The pointer goes in as a coroutine
// parameter, not a capture: parameters are copied into the coroutine's frame, while captures would
// die with the temporary lambda.
void AppModel::refresh()
{
    // The outcome shows in the store's state.
    [](QPointer<AppModel> self) -> QCoro::Task<void> {
        if (!self) {
            co_return;
        }
        auto refreshing = self->store_->refresh();
        // Nothing touches `self` after this wait, so it needs no second check; code added below
        // would.
        co_await refreshing;
    }(QPointer<AppModel>(this));
}

void AppModel::performQuickAction(const QString& name)
{
    if (name == LaunchArguments::openDashboardAction) {
        showDashboard();
    } else if (name == LaunchArguments::refreshAction) {
        refresh();
    } else {
        qCInfo(lcModel) << "Ignored an unknown action request";
    }
}

} // namespace QuarnelBrenlowe
