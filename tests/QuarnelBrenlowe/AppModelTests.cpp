/*
 * Drives an AppModel through a ModelEnvironment, whose stored settings, keyring, recovery log and
 * saved history the tests can fill in beforehand and read back afterwards. A starting state has to
 * be seeded before the model is made, and build() then waits until the keyring look-up is over, so
 * that later checks see a settled model. From there the tests change what is followed, sign out,
 * try to quit or open windows, and judge the outcome by the change counter, the recovery entries
 * and the windows the router returns. The last tests send key events to real widgets and therefore
 * wait for a window or list to become active first.
 */
#include "QuarnelBrenlowe/AppModel.h"
#include "QuarnelBrenlowe/Shell/AboutPanel.h"
#include "QuarnelBrenlowe/Shell/AppCommands.h"
#include "QuarnelBrenlowe/Shell/SettingsWindow.h"

#include "CorlaDesign/Widgets/Widgets.h"
#include "FeatureSettings/AlertEditors/RuleEditors.h"
#include "FeatureSettings/Panes/AlertsPane.h"
#include "FeatureSettings/SettingsView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <QtTest/QTest>

#include "CorlaCore/DemoDataSource.h"
#include "QuarnelBrenlowe/Support/ModelEnvironment.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace QuarnelBrenlowe;
using QuarnelBrenloweTests::ModelEnvironment;
using Following = AppModel::Following;
using Change = LibreLinkUpAccount::Change;
using SavedSignIn = AppEnvironment::SavedSignIn;

namespace {

// The cast gives null both for a model without a source and for a source of another kind, so
// nullopt covers either case.
std::optional<corla::DemoScenario> demoScenarioOf(const AppModel& model)
{
    const auto* demo = dynamic_cast<const corla::DemoDataSource*>(model.dataSource().get());
    return demo ? std::optional(demo->scenario()) : std::nullopt;
}

/// A model whose first look-up of the saved sign-in has finished.
struct ModelFixture : ::testing::Test {
    // Declared before the model and so destroyed after it: members go in reverse order, and the
    // environment outlives the model made from it.
    ModelEnvironment env;
    std::unique_ptr<AppModel> model;

    // Pending work is finished while the environment still exists. The model is null when a test
    // never got as far as build().
    void TearDown() override
    {
        if (model) {
            model->finishPendingWork();
        }
    }

    // Seed storage and keyring before calling this. It returns void because ASSERT_TRUE requires
    // that; a time-out is recorded as a failure and leaves only this function, not the calling
    // test.
    void build()
    {
        model = std::make_unique<AppModel>(env.make());
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->account().isLookingUp(); }));
        // Lets events queued by the end of the look-up run before the test reads the model.
        TestSupport::processEvents();
    }
};

} // namespace

TEST_F(ModelFixture, StartsFollowingWhatTheSettingsAndTheKeyringSay)
{
    env.storage->set(CorlaEngine::SettingsValue(true), "isDemoModeEnabled");
    env.storage->set(CorlaEngine::SettingsValue(std::string("risingHigh")), "demoScenario");
    *env.keyring = SavedSignIn::account("carer@example.org");
    // Demo mode and a saved sign-in are both present here: the demo decides what is followed,
    // while the account still reports its saved email.
    build();
    EXPECT_EQ(model->following(), Following::demo(corla::DemoScenario::risingHigh));
    EXPECT_EQ(demoScenarioOf(*model), corla::DemoScenario::risingHigh);
    EXPECT_TRUE(model->libreLinkUp()) << "the LibreLinkUp source exists in demo mode too";
    EXPECT_EQ(model->account().savedEmail(), std::optional<std::string>("carer@example.org"));
    // Comparing the whole list also proves that there was no earlier "watchdog off" and no
    // repeated entry.
    EXPECT_EQ(*env.recovery, (std::vector<std::string>{"watchdog on"})) << "a saved sign-in keeps the watchdog";

    ModelEnvironment signedOut;
    // Made directly, because build() would wait past the state checked next. No events are
    // processed before that check, so the model still shows what it assumes while the keyring has
    // not answered.
    auto plain = std::make_unique<AppModel>(signedOut.make());
    EXPECT_EQ(plain->following(), Following::libreLinkUp()) << "until the keyring has answered";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !plain->account().isLookingUp(); }));
    TestSupport::processEvents();
    EXPECT_EQ(plain->following(), Following::nothing()) << "no saved sign-in: nothing to follow";
    EXPECT_EQ(plain->dataSource(), nullptr);
    EXPECT_EQ(*signedOut.recovery, (std::vector<std::string>{"watchdog off"}));
    // TearDown only knows the fixture's own model, so this one has to finish its work here, while
    // its environment is still alive.
    plain->finishPendingWork();
}

TEST_F(ModelFixture, SwitchingScenariosPassesThroughNoSourceAndTheSameOneChangesNothing)
{
    *env.keyring = SavedSignIn::account("carer@example.org");
    build();
    ASSERT_EQ(model->following(), Following::libreLinkUp());
    // Later counts are taken relative to this one, since starting up may already have moved the
    // counter.
    int changes = model->dataSourceChanges();

    model->setFollowing(Following::demo(corla::DemoScenario::steady), false);
    EXPECT_EQ(model->dataSourceChanges(), changes + 1) << "from LibreLinkUp straight to the demo";
    changes = model->dataSourceChanges();

    model->setFollowing(Following::demo(corla::DemoScenario::fallingLow), false);
    // Demo to demo counts twice: steady to no source is one change, no source to fallingLow is the
    // second. The step from LibreLinkUp above counted only once.
    EXPECT_EQ(model->dataSourceChanges(), changes + 2) << "none first, then the new scenario";
    EXPECT_EQ(demoScenarioOf(*model), corla::DemoScenario::fallingLow);
    changes = model->dataSourceChanges();

    model->setFollowing(Following::demo(corla::DemoScenario::fallingLow), false);
    EXPECT_EQ(model->dataSourceChanges(), changes) << "the same scenario again: nothing";

    model->setFollowing(Following::libreLinkUp(), false);
    EXPECT_EQ(model->dataSource(), model->libreLinkUp());
    changes = model->dataSourceChanges();
    // The second argument forces the hand-over. With false, choosing what is already followed
    // leaves the counter alone, as the repeated demo scenario showed.
    model->setFollowing(Following::libreLinkUp(), true);
    EXPECT_EQ(model->dataSourceChanges(), changes + 1) << "forced: the source is handed over again";
}

TEST_F(ModelFixture, SignOutForgetsThePersonTheWatchdogAndTheSavedHistory)
{
    *env.keyring = SavedSignIn::account("carer@example.org");
    // Seeded before build(), since the model reads the last followed person when it starts.
    env.storage->set(CorlaEngine::SettingsValue(std::string("person-7")), AppModel::lastFollowedPatientKey);
    build();
    EXPECT_EQ(model->libreLinkUp()->selectedPatientID(), std::optional<std::string>("person-7"))
        << "the last followed person is followed at start";
    CorlaEngine::HistoryArchive archive;
    archive.patient.id = "person-7";
    // Saved under the id of the followed person, so that the sign-out has a history to remove and
    // the final load() can tell the difference.
    env.persistence->save(archive, true);

    const auto signedOut = TestSupport::runTask(model->account().signOut());
    ASSERT_TRUE(signedOut.has_value());
    // Two layers are checked: the outer value comes from runTask, the inner one from the sign-out
    // itself. The outer one must hold before it may be dereferenced.
    ASSERT_TRUE(signedOut->has_value());
    EXPECT_FALSE(env.storage->object(AppModel::lastFollowedPatientKey));
    EXPECT_EQ(env.recovery->back(), "watchdog off");
    EXPECT_EQ(model->following(), Following::nothing());
    EXPECT_FALSE(env.persistence->load(std::string("person-7"))) << "pending and saved history go";
}

TEST_F(ModelFixture, QuitAsksOnlyWhileAlertsCanReachSomeone)
{
    *env.keyring = SavedSignIn::account("carer@example.org");
    build();
    int asked = 0;
    // The first field says whether to quit, the second whether to stop asking. The callback below
    // captures this variable by reference, so assigning to it later changes the next answer.
    AppModel::QuitAnswer answer{false, false};
    model->confirmQuit = [&] {
        ++asked;
        return answer;
    };

    // True stands for a quit demanded by the session. It has to pass without the callback, hence
    // the count of 0 that follows.
    EXPECT_TRUE(model->shouldQuit(true)) << "log-out and shut-down never ask";
    EXPECT_EQ(asked, 0);

    EXPECT_FALSE(model->shouldQuit(false)) << "Cancel";
    EXPECT_EQ(asked, 1);

    // The two fields are independent: the application keeps running, yet the wish not to be asked
    // again is stored.
    answer = {false, true};
    EXPECT_FALSE(model->shouldQuit(false)) << "Don’t ask again with Cancel keeps running";
    EXPECT_FALSE(model->warnsBeforeQuitting());
    EXPECT_EQ(env.storage->object(AppModel::skipsQuitConfirmationKey), std::optional(CorlaEngine::SettingsValue(true)));
    EXPECT_TRUE(model->shouldQuit(false)) << "and the next quit does not ask";
    EXPECT_EQ(asked, 2);

    // The warning is switched on again first. Otherwise the stored skip alone would let the next
    // quit pass, and the test would show nothing about the alerts.
    model->setWarnsBeforeQuitting(true);
    auto alerts = model->settings().alerts();
    // Every alert set here has to be off, as a single enabled one could be a reason to ask.
    alerts.urgentLow.isEnabled = alerts.urgentLowSoon.isEnabled = alerts.low.isEnabled = alerts.high.isEnabled = false;
    alerts.fallingFast.isEnabled = alerts.risingFast.isEnabled = false;
    alerts.signalLoss.isEnabled = alerts.sensorEnding.isEnabled = false;
    model->settings().setAlerts(alerts);
    EXPECT_TRUE(model->shouldQuit(false)) << "every alert off: nothing to lose";

    // Standard alerts come back before the switch to the demo, so that the demo source is the only
    // remaining reason not to ask.
    model->settings().setAlerts(CorlaEngine::AlertConfiguration::standard);
    model->setFollowing(Following::demo(corla::DemoScenario::steady), false);
    EXPECT_TRUE(model->shouldQuit(false)) << "demo data raise no alerts";
    // Still 2: one question for the plain Cancel and one for Cancel with "don't ask again"; none
    // of the quits after them asked.
    EXPECT_EQ(asked, 2);
}

TEST_F(ModelFixture, AQuietStartOpensNoWindowAndANormalOneOpensOnboardingFirst)
{
    // Nothing is in the keyring, so the look-up writes "watchdog off" first; start() then adds
    // "begin" as the last entry.
    build();
    model->start(true);
    EXPECT_FALSE(model->isOnboardingOpen());
    EXPECT_FALSE(model->router().pendingWindow()) << "no window asked for";
    EXPECT_EQ(env.recovery->front(), "watchdog off");
    EXPECT_EQ(env.recovery->back(), "begin") << "the session starts with the start";

    // A separate environment with no stored onboarding flag stands for a first run.
    ModelEnvironment fresh;
    AppModel normal(fresh.make());
    normal.start(false);
    QWidget* onboarding = normal.router().window(SceneRouter::onboarding);
    ASSERT_NE(onboarding, nullptr) << "a first run opens onboarding";
    EXPECT_TRUE(onboarding->isVisible());
    EXPECT_EQ(onboarding->windowTitle(), QStringLiteral("Welcome to Quarnel Brenlowe"));
    EXPECT_TRUE(normal.isOnboardingOpen());
    EXPECT_EQ(normal.authorizationRequests(), 0) << "not while onboarding is open";

    // Closing it, finished or not, tells the model.
    onboarding->close();
    // The close takes effect through the event loop; only afterwards are the model's flag and the
    // router's entry expected to be gone.
    TestSupport::processEvents();
    EXPECT_FALSE(normal.isOnboardingOpen());
    EXPECT_EQ(normal.router().window(SceneRouter::onboarding), nullptr);
    normal.finishPendingWork();

    ModelEnvironment onboarded;
    onboarded.storage->set(CorlaEngine::SettingsValue(true), "hasCompletedOnboarding");
    AppModel returning(onboarded.make());
    // The flag is stored as true, read when the model is made, and set to false only now. That
    // start() still opens the dashboard shows that it uses the value from construction and not the
    // current one.
    returning.settings().setHasCompletedOnboarding(false);
    returning.start(false);
    QWidget* dashboard = returning.router().window(SceneRouter::dashboard);
    ASSERT_NE(dashboard, nullptr) << "the choice is made from the state at launch";
    EXPECT_TRUE(dashboard->isVisible());
    EXPECT_EQ(dashboard->windowTitle(), QStringLiteral("Quarnel Brenlowe"));
    EXPECT_EQ(returning.router().window(SceneRouter::onboarding), nullptr);
    returning.finishPendingWork();
}

TEST_F(ModelFixture, FollowingAnotherPersonStoresTheChoiceAndTellsTheDataSourceTheSameOneChangesNothing)
{
    *env.keyring = SavedSignIn::account("carer@example.org");
    env.storage->set(CorlaEngine::SettingsValue(std::string("a")), "selectedPatientID");
    build();
    const int changes = model->dataSourceChanges();

    model->follow("a");
    // Gives a queued change the chance to arrive, so that an unchanged counter really means
    // nothing happened.
    TestSupport::processEvents();
    EXPECT_EQ(model->dataSourceChanges(), changes) << "already followed: nothing";

    model->follow("b");
    EXPECT_EQ(model->settings().selectedPatientID(), std::optional<std::string>("b"));
    // The setting is readable as soon as follow() returns, but the source learns of the new person
    // later, so this part has to be waited for.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->libreLinkUp()->selectedPatientID() == std::optional<std::string>("b"); }));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->dataSourceChanges() == changes + 1; }))
        << "the account's followAccount hands the source over again";
    EXPECT_EQ(env.recovery->back(), "watchdog on");
}

TEST_F(ModelFixture, TheApplicationMenuBindsWarnBeforeQuitting)
{
    build();
    QuarnelBrenlowe::AppCommands commands(*model, QIcon(), [] {});
    // Created without a parent, so the test owns the menu and deletes it through the pointer.
    std::unique_ptr<QMenu> menu(commands.applicationMenu(nullptr));
    QAction* warn = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Warn Before Quitting")) {
            warn = action;
        }
    }
    ASSERT_NE(warn, nullptr);
    EXPECT_TRUE(warn->isChecked());
    // The menu item and the stored key have opposite senses: checked means warn, so unchecking it
    // stores true under the skip key.
    warn->trigger();
    EXPECT_FALSE(model->warnsBeforeQuitting());
    EXPECT_EQ(env.storage->object(AppModel::skipsQuitConfirmationKey), std::optional(CorlaEngine::SettingsValue(true)));

    QMenu view;
    commands.addFollowing(&view);
    EXPECT_TRUE(view.actions().isEmpty()) << "one or no person: no Following submenu and no divider";
}

TEST_F(ModelFixture, TheDashboardCarriesTheApplicationMenusAndASecondLaunchOpensIt)
{
    // Onboarding never finished, readings live in demo mode, no window shown: a second
    // launch opens the dashboard, as a click on the application would.
    env.storage->set(CorlaEngine::SettingsValue(true), "isDemoModeEnabled");
    build();
    model->start(true);
    // Stands for the second launch. Onboarding is unfinished here, yet the dashboard must open and
    // onboarding must not.
    model->comeForward();
    auto* dashboard = qobject_cast<QMainWindow*>(model->router().window(SceneRouter::dashboard));
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(model->router().window(SceneRouter::onboarding), nullptr);

    // The application menu first, the View menu with the dashboard's commands, Help last.
    QStringList titles;
    for (QAction* menu : dashboard->menuBar()->actions()) {
        titles << menu->text();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Quarnel Brenlowe"), QStringLiteral("&View"), QStringLiteral("Help")}));
    QMenu* application = dashboard->menuBar()->actions().front()->menu();
    ASSERT_NE(application, nullptr);
    QStringList items;
    for (QAction* action : application->actions()) {
        if (!action->isSeparator()) {
            // Text and shortcut are joined with a bar, so one comparison covers names, order and
            // keys. An item without a shortcut ends in the bar, as in "About Quarnel Brenlowe|".
            items << action->text() + QLatin1Char('|') + action->shortcut().toString();
        }
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("About Quarnel Brenlowe|"), QStringLiteral("Settings…|Ctrl+,"),
                                  QStringLiteral("Warn Before Quitting|"), QStringLiteral("Quit Quarnel Brenlowe|Ctrl+Q")}));
    // Once the quit warning was turned off it can be turned on again from here.
    model->setWarnsBeforeQuitting(false);
    // The menu is never actually opened, so the signal is sent by hand to let the item take up the
    // changed setting before its check mark is read.
    emit application->aboutToShow();
    QAction* warn = nullptr;
    for (QAction* action : application->actions()) {
        if (action->text() == QStringLiteral("Warn Before Quitting")) {
            warn = action;
        }
    }
    ASSERT_NE(warn, nullptr);
    EXPECT_FALSE(warn->isChecked());
    warn->trigger();
    EXPECT_TRUE(model->warnsBeforeQuitting());

    QMenu* help = dashboard->menuBar()->actions().back()->menu();
    ASSERT_NE(help, nullptr);
    // Asserted, not merely expected, because the lines below index the second action.
    ASSERT_EQ(help->actions().size(), 2);
    EXPECT_EQ(help->actions().at(1)->text(), QStringLiteral("Notification Settings…"));
    // Compared with the model's own answer instead of a fixed value, so the test holds whether or
    // not the desktop offers such settings.
    EXPECT_EQ(help->actions().at(1)->isEnabled(), model->notifications().canOpenSystemSettings());
    dashboard->close();
}

// Ctrl+Q quits from every window of the application, once: from the settings window (a text
// field focused or not), the onboarding window, the About panel, and the dashboard, whose
// menu binds the key itself.
// With the tray item and the widget off and the last window closed, nothing of the
// application is on screen; a second launch (which comes here as `comeForward`) is the way
// back the settings' footnote names, and it brings the dashboard.
TEST_F(ModelFixture, WithEverySurfaceOffASecondLaunchBringsTheDashboardBack)
{
    env.storage->set(CorlaEngine::SettingsValue(true), "isDemoModeEnabled");
    env.storage->set(CorlaEngine::SettingsValue(true), "hasCompletedOnboarding");
    env.storage->set(CorlaEngine::SettingsValue(false), "showsMenuBarItem");
    env.storage->set(CorlaEngine::SettingsValue(false), "showsFloatingWidget");
    build();
    // With no grace period the model need not wait for a tray host before the replacement window
    // is due.
    model->setTrayHostGrace(0);
    model->start(true);
    // Without a tray item a window stays open in its place.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->router().window(SceneRouter::dashboard) != nullptr; }));
    QWidget* dashboard = model->router().window(SceneRouter::dashboard);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return dashboard->isVisible(); }));
    dashboard->close();
    TestSupport::processEvents();
    // Counts every visible top-level widget in the process, so a window left open by another test
    // would count as well.
    const auto visible = [] {
        const auto windows = QApplication::topLevelWidgets();
        return std::count_if(windows.begin(), windows.end(), [](const QWidget* w) { return w->isVisible(); });
    };
    ASSERT_EQ(visible(), 0) << "every surface is off";

    model->comeForward();
    // Looked up again, because the pointer from before belongs to the window that was closed.
    dashboard = model->router().window(SceneRouter::dashboard);
    ASSERT_NE(dashboard, nullptr);
    EXPECT_TRUE(dashboard->isVisible());
}

TEST_F(ModelFixture, CtrlQQuitsOnceFromEveryWindow)
{
    env.storage->set(CorlaEngine::SettingsValue(true), "isDemoModeEnabled");
    build();
    model->start(true);
    int quits = 0;
    // Replaces the real quit with a counter, so the process survives and a key press handled twice
    // shows up as 2.
    model->requestQuit = [&quits] { ++quits; };
    const auto pressCtrlQIn = [&](QWidget* window) {
        window->activateWindow();
        // Qt matches shortcuts against the active window, so a key sent before activation might
        // not reach the binding under test.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == window; }))
            << window->objectName().toStdString() << " is not the active window";
        const int before = quits;
        // A typed key goes to the focused widget first, and the test does the same. The window
        // itself is the target when nothing in it has focus.
        QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        TestSupport::processEvents();
        return quits - before;
    };
    const auto pressCtrlQ = [&](const QString& id) {
        QWidget* window = model->router().window(id);
        EXPECT_NE(window, nullptr) << id.toStdString();
        // A missing window gives -1, which can never equal the expected 1, so the caller's check
        // fails too.
        return window == nullptr ? -1 : pressCtrlQIn(window);
    };

    model->openSettings();
    EXPECT_EQ(pressCtrlQ(SceneRouter::settings), 1) << "settings window";
    if (QWidget* settings = model->router().window(SceneRouter::settings)) {
        // This step runs only when the pane shown contains a line edit. A focused text field sees
        // the key before the window does, which makes it a case of its own.
        if (auto* field = settings->findChild<QLineEdit*>()) {
            field->setFocus();
            EXPECT_EQ(pressCtrlQ(SceneRouter::settings), 1) << "settings window, a text field focused";
        }
        settings->close();
    }
    model->router().open(SceneRouter::onboarding);
    EXPECT_EQ(pressCtrlQ(SceneRouter::onboarding), 1) << "onboarding window";
    if (QWidget* onboarding = model->router().window(SceneRouter::onboarding)) {
        onboarding->close();
    }
    QDialog* about = showAboutPanel(QIcon());
    // The panel is returned by showAboutPanel and not looked up in the router, so the helper that
    // takes a widget is called directly.
    EXPECT_EQ(pressCtrlQIn(about), 1) << "About panel";
    about->close();
    model->router().open(SceneRouter::dashboard);
    // The dashboard's menu has its own Ctrl+Q, so a result of 2 would mean that the menu and the
    // general binding both reacted.
    EXPECT_EQ(pressCtrlQ(SceneRouter::dashboard), 1) << "dashboard, its menu's Quit and not a second one";
    if (QWidget* dashboard = model->router().window(SceneRouter::dashboard)) {
        dashboard->close();
    }
    TestSupport::processEvents();
}

// Escape in an open drop-down list closes the list and leaves the settings window open; the
// next Escape, with no list open, closes the window.
TEST_F(ModelFixture, EscapeClosesAnOpenListBeforeTheSettingsWindow)
{
    env.storage->set(CorlaEngine::SettingsValue(true), "isDemoModeEnabled");
    build();
    model->start(true);
    model->openSettings(FeatureSettings::SettingsPane::alerts);
    auto* window = qobject_cast<SettingsWindow*>(model->router().window(SceneRouter::settings));
    ASSERT_NE(window, nullptr);
    // Becomes null by itself if the window is deleted, so it can still be asked after a close,
    // when the raw pointer might dangle.
    const QPointer<QWidget> guarded(window);
    window->activateWindow();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == window; }));
    auto* alerts = window->view().pane<FeatureSettings::AlertsPane>(FeatureSettings::SettingsPane::alerts);
    ASSERT_NE(alerts, nullptr);
    corla::widgets::PickerBox& repeat = alerts->rows().urgentLowRepeat->picker();
    repeat.setFocus(Qt::TabFocusReason);
    repeat.showPopup();
    ASSERT_TRUE(TestSupport::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    QWidget* list = QApplication::activePopupWidget();
    // An open popup receives the keyboard input, so Escape is sent to the list and not to the
    // settings window behind it.
    QTest::keyClick(list->focusWidget() != nullptr ? list->focusWidget() : list, Qt::Key_Escape);
    TestSupport::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list closed";
    // Asserted because the following lines use the raw window pointer.
    ASSERT_FALSE(guarded.isNull()) << "the window is still there";
    EXPECT_TRUE(window->isVisible());

    QTest::keyClick(window->focusWidget() != nullptr ? window->focusWidget() : window, Qt::Key_Escape);
    TestSupport::processEvents();
    // Closing may delete the window or only hide it; either counts as closed.
    EXPECT_TRUE(guarded.isNull() || !guarded->isVisible()) << "with no list open, Escape closes the window";
}
