#include "QuarnelBrenlowe/AppModel.h"

#include "CorlaCore/GlucoseDataSource.h"
#include "FeatureBranding/DockTileController.h"
#include "FeatureDashboard/DashboardView.h"
#include "FeatureWidget/FloatingWidgetController.h"
#include "FeatureMenuBar/MenuBarController.h"
#include "FeatureMenuBar/Popover/MenuBarPopoverFactory.h"
#include "QuarnelBrenlowe/AlertNotifier.h"
#include "QuarnelBrenlowe/AlertDelivery/SoundOutput/SoundOutputMonitor.h"
#include "QuarnelBrenlowe/Shell/DockMenuStatusItem.h"
#include "QuarnelBrenlowe/Support/ModelEnvironment.h"
#include "TestSupport/RunTask.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace QuarnelBrenlowe;
using QuarnelBrenloweTests::ModelEnvironment;
using Menu = FeatureMenuBar::MenuBarController;
using Level = GlucoseAlert::InterruptionLevel;

namespace {

// A LibreLinkUp stand-in that never reaches the service: the store stays connecting or
// failing, signed in and not in demo.
class UnreachableSource final : public corla::GlucoseDataSource {
public:
    QCoro::Task<corla::FeedResult> fetch(std::stop_token) override
    {
        co_return std::unexpected(corla::CorlaError::network("unreachable"));
    }
};

GlucoseAlert compositionAlert(GlucoseAlertKind kind, Level level, double start)
{
    return GlucoseAlert(GlucoseAlert::idFor(kind, start), kind, "title", "body", std::nullopt, std::nullopt, level, start,
                        start, false, std::nullopt, std::nullopt);
}

const AlertDelivery visibleDelivery = AlertDelivery::fromServer(true, true, true, true, false);
const AlertDelivery doNotDisturbDelivery = AlertDelivery::fromServer(true, true, true, true, true);
const AlertDelivery noServerDelivery = AlertDelivery::fromServer(false, false, false, false, std::nullopt);

struct CompositionFixture : ::testing::Test {
    ModelEnvironment env;
    std::unique_ptr<AppModel> model;
    int dashboards = 0;
    int quits = 0;

    void TearDown() override
    {
        if (model) {
            model->finishPendingWork();
        }
    }

    // A model with stand-in windows; `onboarded` chooses the first window.
    void build(bool onboarded = true)
    {
        env.storage->set(CorlaEngine::SettingsValue(onboarded), "hasCompletedOnboarding");
        model = std::make_unique<AppModel>(env.make());
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->account().isLookingUp(); }));
        model->router().registerScene(SceneRouter::dashboard, [this] {
            ++dashboards;
            return new QWidget;
        });
        model->requestQuit = [this] { ++quits; };
        TestSupport::processEvents();
    }

    // Signed in and following a source that stays out of reach.
    void followUnreachable()
    {
        model->store().setDataSource(std::make_shared<UnreachableSource>());
        TestSupport::processEvents();
    }

    bool isOpen(const QString& id) const
    {
        const QWidget* window = model->router().window(id);
        return window != nullptr && window->isVisible();
    }

    void advance(double seconds)
    {
        env.clock->advance(seconds);
        TestSupport::processEvents();
    }
};

// What keeps ticking in the application's widgets and the model: running animations and
// timers that repeat or fire within a second (a minute's redraw is no tick). Each names
// itself by its class and its owner's, so a failure says where to look.
QStringList ticking(const AppModel& model)
{
    QList<QObject*> objects;
    for (const QObject* root : std::initializer_list<const QObject*>{
             &model, model.menuBar(), model.widget(), dynamic_cast<const QObject*>(model.popover())}) {
        if (root) {
            objects << root->findChildren<QObject*>();
        }
    }
    for (QWidget* widget : QApplication::allWidgets()) {
        // All the way down: an endless animation's timer sits inside its loop object.
        objects << widget << widget->findChildren<QObject*>();
    }
    QStringList found;
    const auto name = [](const QObject* o) {
        const QObject* owner = o->parent();
        return QString::fromLatin1(o->metaObject()->className()) + QStringLiteral(" in ")
            + (owner ? QString::fromLatin1(owner->metaObject()->className()) : QStringLiteral("nothing"));
    };
    for (const QObject* o : objects) {
        if (const auto* animation = qobject_cast<const QAbstractAnimation*>(o);
            animation && animation->state() == QAbstractAnimation::Running) {
            found << name(o);
        }
        if (const auto* timer = qobject_cast<const QTimer*>(o);
            timer && timer->isActive() && (!timer->isSingleShot() || timer->interval() < 1000)) {
            found << name(o);
        }
    }
    found.removeDuplicates();
    return found;
}

} // namespace

// Sitting in the tray the application runs no animation and no ticking timer: the popover
// is built only when it first shows, and neither it nor the dashboard ticks once closed
// (following a live demo, whose dot breathes while seen).
TEST(Composition, NothingTicksWhileNoWindowIsShown)
{
    ModelEnvironment env;
    env.storage->set(CorlaEngine::SettingsValue(true), "hasCompletedOnboarding");
    env.storage->set(CorlaEngine::SettingsValue(true), "isDemoModeEnabled");
    env.storage->set(CorlaEngine::SettingsValue(false), "showsFloatingWidget");
    auto model = std::make_unique<AppModel>(env.make());
    model->start(true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->store().latest().has_value(); }));
    TestSupport::processEvents();
    auto* lazy = dynamic_cast<FeatureMenuBar::LazyPopover*>(model->popover());
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(lazy->panel(), nullptr) << "no popover before the first click";
    EXPECT_EQ(model->router().window(SceneRouter::dashboard), nullptr);
    EXPECT_EQ(ticking(*model), QStringList()) << "a quiet start";
    {
        QTimer tick(model.get());
        tick.start(100);
        EXPECT_EQ(ticking(*model), QStringList{QStringLiteral("QTimer in QuarnelBrenlowe::AppModel")})
            << "what ticks is found";
    }

    emit env.trays->last()->activated(QPoint(40, 10));
    TestSupport::processEvents();
    ASSERT_NE(lazy->panel(), nullptr);
    EXPECT_TRUE(lazy->isShown());
    model->showDashboard();
    TestSupport::processEvents();
    lazy->close(false);
    QWidget* dashboard = model->router().window(SceneRouter::dashboard);
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(dashboard->isVisible());
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return std::holds_alternative<FeatureBranding::DockTileController::Tile>(model->dockTile()->presented());
    })) << "the open dashboard shows the live icon";
    const QPointer<QWidget> closed(dashboard);
    dashboard->close();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return closed.isNull(); })) << "a closed dashboard is destroyed";
    // The dashboard took the focus, so the popover faded out on its own (a tenth of a second,
    // which a fast machine has not yet seen to its end here): what must not run is anything that
    // keeps going once its fades are over.
    TestSupport::waitUntil([&] { return ticking(*model).isEmpty(); }, 1000);
    EXPECT_EQ(ticking(*model), QStringList()) << "both closed";
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return std::holds_alternative<FeatureBranding::DockTileController::StandardIcon>(
            model->dockTile()->presented());
    })) << "with no window left to show it, the live icon's drawing is let go";

    model->finishPendingWork();
    model.reset();
}

TEST_F(CompositionFixture, TheTrayItemComesWithTheStartAndItsMenuReachesTheShell)
{
    build();
    EXPECT_TRUE(env.trays->made.empty()) << "construction shows nothing";
    EXPECT_EQ(model->menuBar(), nullptr);

    model->start(true);
    ASSERT_EQ(env.trays->made.size(), 1u);
    Platform::MemoryStatusItem* item = env.trays->last();
    EXPECT_FALSE(item->icon.empty()) << "drawn at once";
    EXPECT_FALSE(item->menu.empty());
    EXPECT_FALSE(isOpen(SceneRouter::dashboard)) << "a quiet start opens nothing";

    ASSERT_NE(model->popover(), nullptr);
    emit item->activated(QPoint(40, 10));
    EXPECT_TRUE(model->popover()->isShown()) << "a click opens the popover";
    EXPECT_FALSE(isOpen(SceneRouter::dashboard));
    model->popover()->close(false);
    emit item->menuItemTriggered(Menu::dashboardId);
    EXPECT_TRUE(isOpen(SceneRouter::dashboard));

    emit item->menuItemTriggered(Menu::settingsId);
    EXPECT_TRUE(isOpen(SceneRouter::settings)) << "Settings… opens the settings window";
    // The settings window is a frame to screen readers, not a bare panel.
    const QAccessibleInterface* settingsWindow =
        QAccessible::queryAccessibleInterface(model->router().window(SceneRouter::settings));
    ASSERT_NE(settingsWindow, nullptr);
    EXPECT_EQ(settingsWindow->role(), QAccessible::Window);

    const bool widgetShown = model->settings().showsFloatingWidget();
    emit item->menuItemTriggered(Menu::widgetId);
    EXPECT_EQ(model->settings().showsFloatingWidget(), !widgetShown) << "the widget's setting is written";

    emit item->menuItemTriggered(Menu::quitId);
    EXPECT_EQ(quits, 1) << "Quit takes the application's one quit path";
}

// The desktop widget comes once the launch is over and no onboarding window is open, and
// follows its setting from then on.
TEST_F(CompositionFixture, TheDesktopWidgetComesAfterTheLaunchAndNotBesideTheOnboarding)
{
    build(false);
    model->start(false);
    EXPECT_EQ(model->widget(), nullptr) << "not beside the onboarding";
    model->onboardingDidClose();
    ASSERT_NE(model->widget(), nullptr);
    EXPECT_TRUE(model->widget()->isVisible());

    // Its own Hide switches the setting off; the menus switch it on again.
    model->widget()->actions().callHide();
    EXPECT_FALSE(model->settings().showsFloatingWidget());
    TestSupport::processEvents();
    EXPECT_FALSE(model->widget()->isVisible());
    model->setWidgetVisible(true);
    TestSupport::processEvents();
    EXPECT_TRUE(model->widget()->isVisible());
}

// Signed out, the widget's "Click to open Settings" opens the Account pane, where signing in
// is; signed in, it opens the window on the pane last shown.
TEST_F(CompositionFixture, TheSignedOutWidgetOpensTheAccountPane)
{
    build();
    model->start(true);
    ASSERT_NE(model->widget(), nullptr);
    const CorlaEngine::GlucoseStore& store = model->store();
    ASSERT_TRUE(store.displayState(store.now()).as<CorlaEngine::GlucoseDisplayState::SignedOut>());
    model->setSettingsPane(FeatureSettings::SettingsPane::general);
    model->widget()->actions().callOpenSettings();
    TestSupport::processEvents();
    EXPECT_EQ(model->settingsPane(), FeatureSettings::SettingsPane::account);
    EXPECT_TRUE(isOpen(SceneRouter::settings));
    model->router().window(SceneRouter::settings)->close();
    TestSupport::processEvents();

    followUnreachable();
    ASSERT_FALSE(store.displayState(store.now()).as<CorlaEngine::GlucoseDisplayState::SignedOut>());
    model->setSettingsPane(FeatureSettings::SettingsPane::widget);
    model->widget()->actions().callOpenSettings();
    TestSupport::processEvents();
    EXPECT_EQ(model->settingsPane(), FeatureSettings::SettingsPane::widget);
    EXPECT_TRUE(isOpen(SceneRouter::settings));
}

// Quitting closes the onboarding window too; that must not bring the widget up on the way out.
TEST_F(CompositionFixture, AQuitThatClosesTheOnboardingShowsNoWidget)
{
    build(false);
    model->start(false);
    model->endSession();
    model->onboardingDidClose();
    EXPECT_EQ(model->widget(), nullptr);
}

TEST_F(CompositionFixture, WithoutAPanelShowingTheTrayItemAWindowStaysVisible)
{
    struct Case {
        bool onboarded;
        QString expected;
    };
    for (const Case& c : {Case{true, SceneRouter::dashboard}, Case{false, SceneRouter::onboarding}}) {
        SCOPED_TRACE(c.expected.toStdString());
        env = ModelEnvironment();
        env.trays->shownByPanel = false;
        build(c.onboarded);
        model->setTrayHostGrace(0);
        model->start(true);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return isOpen(c.expected); }));
        model->finishPendingWork();
        model.reset();
    }

    // A panel that shows the item: nothing opens; the panel going away later opens a window.
    env = ModelEnvironment();
    build();
    model->setTrayHostGrace(0);
    model->start(true);
    TestSupport::processEvents();
    EXPECT_FALSE(isOpen(SceneRouter::dashboard));
    env.trays->last()->setShownByPanel(false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return isOpen(SceneRouter::dashboard); }));

    // A visible window is enough: closing the panel again opens no second one.
    const int opened = dashboards;
    env.trays->last()->setShownByPanel(true);
    env.trays->last()->setShownByPanel(false);
    TestSupport::processEvents();
    EXPECT_EQ(dashboards, opened);
}

TEST_F(CompositionFixture, AnUnansweredUrgentLowEscalatesAfterThirtySecondsAndTheDashboardFloatsUntilAnswered)
{
    env.center->currentDelivery = doNotDisturbDelivery;
    build();
    model->start(true);
    followUnreachable();
    const GlucoseAlert urgent = compositionAlert(GlucoseAlertKind::urgentLow, Level::critical, env.clock->now());
    model->store().onAlert(urgent);
    TestSupport::processEvents();
    EXPECT_EQ(env.center->added.size(), 1u) << "posted";
    EXPECT_EQ(model->alertsAwaitingAnswer(), std::vector<GlucoseAlert>{urgent});

    advance(AppModel::alertEscalationDelay - 1);
    EXPECT_FALSE(isOpen(SceneRouter::dashboard));
    advance(1);
    EXPECT_TRUE(isOpen(SceneRouter::dashboard)) << "the escalation brings the dashboard";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->router().isPresentingAlarm(); }));
    EXPECT_TRUE(model->router().window(SceneRouter::dashboard)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    model->notifier().answer(urgent.id);
    TestSupport::processEvents();
    EXPECT_TRUE(model->alertsAwaitingAnswer().empty());
    EXPECT_FALSE(model->router().isPresentingAlarm()) << "no critical alert waits: the dashboard stops floating";
}

TEST_F(CompositionFixture, NoticeInputsFollowTheDeliveryTheSoundOutputAndTheAwaitingAlerts)
{
    env.center->currentDelivery = noServerDelivery;
    build();
    int told = 0;
    QObject::connect(model.get(), &AppModel::noticesChanged, model.get(), [&] { ++told; });
    model->start(true);
    followUnreachable();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->alertDelivery().has_value(); }));
    EXPECT_EQ(model->noticeInputs().deliveryNotice, std::optional(AlertDeliveryNotice::off));
    EXPECT_FALSE(model->noticeInputs().showsAlarmSoundNotice);
    const int afterStart = told;
    EXPECT_GE(afterStart, 1);

    // The desktop's notifications come back; activating the application reads them again.
    env.center->currentDelivery = visibleDelivery;
    model->didBecomeActive();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->noticeInputs().deliveryNotice; }));
    EXPECT_EQ(told, afterStart + 1);

    model->soundOutput().update(Platform::SinkState{QStringLiteral("out"), true, 1});
    EXPECT_TRUE(model->noticeInputs().showsAlarmSoundNotice) << "muted output";
    EXPECT_EQ(told, afterStart + 2);

    const GlucoseAlert low = compositionAlert(GlucoseAlertKind::low, Level::timeSensitive, env.clock->now());
    model->store().onAlert(low);
    TestSupport::processEvents();
    const DashboardNoticeInputs inputs = model->noticeInputs();
    EXPECT_EQ(inputs.alertsAwaitingAnswer, std::vector<GlucoseAlert>{low});
    ASSERT_TRUE(inputs.snoozeLengthText);
    EXPECT_TRUE(inputs.snoozeLengthText(low).has_value());
    EXPECT_EQ(told, afterStart + 3);

    // The notice's snooze answers the alert.
    model->noticeActions().snooze(GlucoseAlertKind::low);
    TestSupport::processEvents();
    EXPECT_TRUE(model->noticeInputs().alertsAwaitingAnswer.empty());

    // In demo nothing of this is shown.
    model->settings().setDemoModeEnabled(true);
    model->setFollowing(model->preferredFollowing(), false);
    TestSupport::processEvents();
    EXPECT_FALSE(model->noticeInputs().showsAlarmSoundNotice);
}

TEST_F(CompositionFixture, TheTrayMenuCarriesTheSnoozeForTheMostPressingAlertAndChoosingItSnoozes)
{
    build();
    model->start(true);
    followUnreachable();
    Platform::MemoryStatusItem* item = env.trays->last();
    const auto titles = [&] {
        QStringList out;
        for (const auto& entry : item->menu) {
            out << entry.title;
        }
        return out;
    };
    EXPECT_FALSE(titles().join(QLatin1Char('|')).contains(QStringLiteral("Snooze")));

    const GlucoseAlert high = compositionAlert(GlucoseAlertKind::high, Level::timeSensitive, env.clock->now());
    model->store().onAlert(high);
    TestSupport::processEvents();
    ASSERT_GE(item->menu.size(), 2u);
    EXPECT_TRUE(item->menu[1].title.startsWith(QStringLiteral("Snooze High Alerts for "))) << item->menu[1].title.toStdString();
    EXPECT_EQ(item->menu[1].id, DockMenuStatusItem::firstEntryId);

    emit item->menuItemTriggered(DockMenuStatusItem::firstEntryId);
    TestSupport::processEvents();
    EXPECT_TRUE(model->alertsAwaitingAnswer().empty()) << "the snooze answered the alert";
    EXPECT_TRUE(model->store().alertState().isSnoozed(GlucoseAlertKind::high, env.clock->now() + 60)
                || model->store().alertState().isSnoozed(GlucoseAlertKind::high, model->store().now() + 60));
    EXPECT_FALSE(titles().join(QLatin1Char('|')).contains(QStringLiteral("Snooze")));
}

// The popover, an open dashboard, the desktop widget and alert texts word clock times in the
// system’s zone and locale, and follow a change of either at once (a caregiver travelling with
// the computer).
TEST(Composition, ThePopoverTheDashboardTheWidgetAndAlertTextsFollowTheSystemsTimeZone)
{
    const QByteArray savedTZ = qgetenv("TZ");
    const bool hadTZ = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Berlin");
    ModelEnvironment env;
    env.storage->set(CorlaEngine::SettingsValue(true), "hasCompletedOnboarding");
    auto model = std::make_unique<AppModel>(env.make());
    model->start(true);
    model->showDashboard();
    emit env.trays->last()->activated(QPoint(40, 10));
    TestSupport::processEvents();
    auto* dashboard = qobject_cast<FeatureDashboard::DashboardWindow*>(model->router().window(SceneRouter::dashboard));
    ASSERT_NE(dashboard, nullptr);
    auto* lazy = dynamic_cast<FeatureMenuBar::LazyPopover*>(model->popover());
    ASSERT_NE(lazy, nullptr);
    ASSERT_NE(lazy->panel(), nullptr) << "built by its showing";
    auto* popover = FeatureMenuBar::popoverOf(*lazy->panel());
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(dashboard->view().theme().context().timeZone.id(), "Europe/Berlin");
    EXPECT_EQ(popover->context().timeZone.id(), "Europe/Berlin");
    EXPECT_EQ(model->store().alertEngine().timeZone.id(), "Europe/Berlin");
    ASSERT_NE(model->widget(), nullptr);
    const FeatureWidget::FloatingWidgetView* widget = model->widget()->view();
    ASSERT_NE(widget, nullptr) << "the widget shows by default";
    EXPECT_EQ(widget->renderContext().timeZone.id(), "Europe/Berlin");

    qputenv("TZ", "Asia/Tokyo");
    model->systemDidChange();
    EXPECT_EQ(widget->renderContext().timeZone.id(), "Asia/Tokyo") << "“Last reading at …” in the new zone";
    EXPECT_EQ(dashboard->view().theme().context().timeZone.id(), "Asia/Tokyo");
    EXPECT_EQ(popover->context().timeZone.id(), "Asia/Tokyo");
    EXPECT_EQ(model->store().alertEngine().timeZone.id(), "Asia/Tokyo") << "alert texts name the new zone's hours";

    model->finishPendingWork();
    model.reset();
    if (hadTZ) {
        qputenv("TZ", savedTZ);
    } else {
        qunsetenv("TZ");
    }
}
