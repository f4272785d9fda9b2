// The way out: when to ask before quitting, and what must reach the disk first.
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
#include <QEventLoop>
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

void AppModel::persistNow()
{
    // The followed person's history and alert state at once (not debounced), then every
    // pending write, within the persistence's limit.
    if (!store_->persistNow()) {
        qCWarning(lcModel) << "The history was not all written within the time limit";
    }
}

bool AppModel::anyAlertEnabled() const
{
    const auto& alerts = settings_->alerts();
    for (CorlaEngine::GlucoseAlertKind kind : CorlaEngine::allAlertKinds) {
        if (alerts.isEnabled(kind)) {
            return true;
        }
    }
    return false;
}

bool AppModel::shouldQuit(bool systemInitiated)
{
    if (systemInitiated || isDemo() || isSignedOut() || !anyAlertEnabled() || !warnsBeforeQuitting_) {
        return true;
    }
    const QuitAnswer answer = confirmQuit ? confirmQuit() : QuitAnswer{true, false};
    if (answer.dontAskAgain) {
        setWarnsBeforeQuitting(false);
    }
    return answer.quit;
}

void AppModel::endSession()
{
    isEnding_ = true;
    crashRecovery_.endSession();
}

void AppModel::finishPendingWork()
{
    store_->stop();
    // Cancelled waits resume through calls queued to this thread: let those run, without
    // waiting for anything new.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A fetch that was under way ends with its cancellation once its answer comes back to
    // this thread; give it that chance, briefly. With nothing under way there is no wait.
    if (!store_->isRefreshing()) {
        return;
    }
    QEventLoop loop;
    connect(store_, &CorlaEngine::GlucoseStore::isRefreshingChanged, &loop, [this, &loop] {
        if (!store_->isRefreshing()) {
            loop.quit();
        }
    });
    QTimer::singleShot(finishLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

AppModel::QuitAnswer AppModel::askToQuit()
{
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Quarnel Brenlowe"));
    box.setText(QStringLiteral("Quit Quarnel Brenlowe?"));
    box.setInformativeText(QStringLiteral("Glucose alerts stop until you open Quarnel Brenlowe again, and readings stop "
                                          "updating in the panel, on the desktop and in the dock."));
    QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(quit);
    auto* dontAsk = new QCheckBox(QStringLiteral("Don’t ask again"));
    box.setCheckBox(dontAsk);
    box.exec();
    return {box.clickedButton() == quit, dontAsk->isChecked()};
}

} // namespace QuarnelBrenlowe
