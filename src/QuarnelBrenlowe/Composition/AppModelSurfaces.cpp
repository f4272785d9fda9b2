// The tray item and its popover, the windows that keep the application visible, and the
#include "QuarnelBrenlowe/AppModel.h"
#include "QuarnelBrenlowe/Composition/AppModelSupport.h"
#include "CorlaDesign/Rendering/DrawingCaches.h"
#include "FeatureBranding/AppIcon/AppIconRenderer.h"
#include "FeatureBranding/DockTileController.h"
#include "FeatureDashboard/DashboardView.h"
#include "FeatureMenuBar/MenuBarController.h"
#include "FeatureWidget/FloatingWidgetController.h"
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
#include "QuarnelBrenlowe/Shell/AboutPanel.h"
#include "QuarnelBrenlowe/Shell/DockMenuStatusItem.h"
#include "QuarnelBrenlowe/Shell/LaunchArguments.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/LocalCalendar.h"
#include "LibreLinkUp/Client/LibreLinkUpSession.h"
#include "QuarnelBrenlowe/Shell/OnboardingWindow.h"

#include <QApplication>
#include <QPointer>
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

// --- tray item ---

void AppModel::startTrayItem()
{
    QPointer<AppModel> self(this);
    FeatureMenuBar::MenuBarActions actions{
        .openDashboard = [self] { if (self) self->showDashboard(); },
        .openSettings = [self] { if (self) self->openSettings(); },
        .setWidgetVisible = [self](bool visible) { if (self) self->setWidgetVisible(visible); },
        .showAbout = [] { showAboutPanel(QApplication::windowIcon()); },
        // The one quit path: the quit rule may ask first.
        .quit = [self] { if (self && self->requestQuit) self->requestQuit(); },
    };
    auto makeItem = [self]() -> std::unique_ptr<Platform::StatusItem> {
        if (!self || !self->makeStatusItem_) {
            return nullptr;
        }
        auto inner = self->makeStatusItem_();
        if (!inner) {
            return nullptr;
        }
        auto item = std::make_unique<DockMenuStatusItem>(std::move(inner), [self] {
            return self ? self->dockMenu() : std::vector<DockMenuEntry>{};
        });
        self->trayItem_ = item.get();
        return item;
    };
    menuBar_ = std::make_unique<FeatureMenuBar::MenuBarController>(*store_, *settings_, std::move(actions),
                                                                   std::move(makeItem));

    // The popover opens from the item; it hands itself to the controller, and outlives it. It
    // is built on its first showing and let go a while after it closes: a tray item that sits
    // untouched for days holds no panel.
    popover_ = FeatureMenuBar::makeLazyMenuBarPopover(*store_, *settings_, *menuBar_, appearance_.get(),
                                                      &AppModel::systemSurroundings);
    menuBar_->setAlarmAttention(attention_->holdsCriticalRequest());

    const auto followAppearance = [this](const Platform::AppearanceSettings& appearance) {
        menuBar_->setPanelAppearance(corla::paletteVariant(appearance.colorScheme, appearance.contrast));
    };
    followAppearance(appearance_->current());
    connect(appearance_.get(), &Platform::AppearanceSource::changed, this, followAppearance);

    // No panel shows the item (yet): a panel answers over the bus, so give it a moment before
    // a window is kept visible in its place.
    connect(menuBar_.get(), &FeatureMenuBar::MenuBarController::needsOtherSurfaceChanged, this, [this](bool needed) {
        if (needed) {
            QTimer::singleShot(trayHostGraceMs_, this, &AppModel::keepASurfaceVisible);
        }
    });
    QTimer::singleShot(trayHostGraceMs_, this, &AppModel::keepASurfaceVisible);
}

bool AppModel::anyWindowVisible() const
{
    for (const QString& id : {SceneRouter::dashboard, SceneRouter::settings, SceneRouter::onboarding}) {
        if (QWidget* window = router_->window(id); window != nullptr && window->isVisible()) {
            return true;
        }
    }
    // A window standing in for one not built yet counts as well; the desktop widget does not
    // (it can be hidden from its own menu, which would leave nothing to come back to).
    const QWidget* widgetPanel = widget_ ? widget_->panel() : nullptr;
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [widgetPanel](const QWidget* w) {
        const Qt::WindowType type = w->windowType();
        return w->isVisible() && w != widgetPanel && type != Qt::Popup && type != Qt::ToolTip &&
               type != Qt::Desktop;
    });
}

void AppModel::keepASurfaceVisible()
{
    if (!menuBar_ || !menuBar_->needsOtherSurface() || anyWindowVisible()) {
        return;
    }
    qCInfo(lcModel) << "No panel shows the tray item: a window stays open";
    router_->open(settings_->hasCompletedOnboarding() ? SceneRouter::dashboard : SceneRouter::onboarding);
}

void AppModel::windowOpened(const QString& opened)
{
    // The application's icon comes back with its first window after running in the tray
    // alone: it is drawn again as it was.
    for (const QString& id : {SceneRouter::dashboard, SceneRouter::settings, SceneRouter::onboarding}) {
        if (QWidget* window = router_->window(id); id != opened && window != nullptr && window->isVisible()) {
            return;
        }
    }
    if (dockTile_) {
        dockTile_->iconShownAgain();
    }
}

void AppModel::windowClosed()
{
    // What was kept for the closed window's drawing goes before the heap is trimmed: the
    // live icon's tile once no window shows it, and the drawing caches. What still draws
    // fills them again as it needs.
    if (dockTile_) {
        dockTile_->windowClosed();
    }
    corla::releaseDrawingCaches();
}

void AppModel::setWidgetVisible(bool visible)
{
    settings_->setShowsFloatingWidget(visible);
    if (visible) {
        createWidgetIfDue();
    }
}

void AppModel::createWidgetIfDue()
{
    // Quitting closes the onboarding window as well: no widget appears on the way out.
    if (!isLaunched_ || isEnding_ || widget_ || isOnboardingOpen_) {
        return;
    }
    const QPointer<AppModel> self(this);
    FeatureWidget::WidgetActions actions{
        [self] {
            if (self) {
                self->showDashboard();
            }
        },
        [self] {
            if (!self) {
                return;
            }
            // Signed out, the widget says "Sign in to see glucose": the way there is the
            // Account pane, as the dashboard's "Sign In…" goes, not the pane last shown.
            const CorlaEngine::GlucoseStore& store = *self->store_;
            if (store.displayState(store.now()).as<CorlaEngine::GlucoseDisplayState::SignedOut>()) {
                self->showSignIn();
            } else {
                self->openSettings();
            }
        },
        [self] {
            if (self) {
                self->settings_->setShowsFloatingWidget(false);
            }
        },
    };
    widget_ = std::make_unique<FeatureWidget::FloatingWidgetController>(*store_, *settings_, std::move(actions),
                                                                         appearance_.get());
    const corla::RenderContext surroundings = systemSurroundings();
    widget_->setLocale(surroundings.locale, surroundings.timeZone);
}

void AppModel::systemDidChange()
{
    if (menuBar_) {
        menuBar_->redrawNow();
    }
    if (dockTile_) {
        dockTile_->systemDidChange();
    }
    // Clock times in the popover, the dashboard, the desktop widget and alert texts follow a
    // new time zone or locale at once.
    const corla::RenderContext surroundings = systemSurroundings();
    store_->setAlertWording(surroundings.locale, surroundings.timeZone);
    if (popover_ && popover_->panel()) {
        if (auto* popover = FeatureMenuBar::popoverOf(*popover_->panel())) {
            popover->setContext(surroundings);
        }
    }
    if (auto* window = qobject_cast<FeatureDashboard::DashboardWindow*>(router_->window(SceneRouter::dashboard))) {
        window->view().theme().setContext(surroundings);
    }
    if (widget_) {
        widget_->setLocale(surroundings.locale, surroundings.timeZone);
    }
}

corla::RenderContext AppModel::systemSurroundings()
{
    corla::RenderContext context;
    context.locale = QLocale();
    context.timeZone = QTimeZone::systemTimeZone();
    return context;
}

FeatureMenuBar::PopoverPresenter* AppModel::popover() const
{
    return popover_.get();
}

bool AppModel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance()) {
        systemDidChange();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace QuarnelBrenlowe
