/*
 * Drives the onboarding window through its five steps the way a user does, by clicking and sending
 * keys, and checks the step, the footer buttons and the stored settings. The fixture supplies the
 * window, the settings, a scripted account and counters for what the host is told; `make()` builds
 * a fresh window from them. The account records each sign-in as a numbered call that stays open
 * until the test answers it, so the state in between can be inspected. Events are processed after
 * such an answer or click, before the outcome is checked. Demo mode and the signed-in account
 * decide which face the connect step shows, and with it what the primary button does.
 */
#include "FeatureSettings/support/OnboardingFixture.h"
#include "../../CorlaDesign/Rendering/FocusRingProbe.h"

#include <QKeyEvent>
#include <QPropertyAnimation>
#include "FeatureSettings/support/TestEvents.h"

using namespace FeatureSettings;
using namespace FeatureSettingsTests;
using corla::CorlaError;

namespace {
using Step = OnboardingStep;
using Status = NotificationPermission::Status;
} // namespace

TEST(OnboardingStep, RawValuesAndOrder)
{
    EXPECT_EQ(onboardingStepFromRawValue(3), Step::surfaces);
    // The five steps have the values 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(onboardingStepFromRawValue(5), std::nullopt);
    EXPECT_EQ(onboardingStepFromRawValue(-1), std::nullopt);
    EXPECT_TRUE(Step::notice < Step::connect);
}

TEST_F(OnboardingTest, TheStepsFollowTheirButtonsAndTheNoticeNeedsAnAcknowledgement)
{
    EXPECT_EQ(view->step(), Step::welcome);
    EXPECT_TRUE(view->backButton().isHidden());
    EXPECT_EQ(view->stepDots().accessibleName(), "Step 1 of 5");
    EXPECT_EQ(view->primaryButton().title(), "Continue");
    ASSERT_NE(stepView<WelcomeStep>(), nullptr);

    clickPrimary();
    EXPECT_EQ(view->step(), Step::notice);
    EXPECT_FALSE(view->backButton().isHidden());
    EXPECT_FALSE(view->primaryButton().isEnabled());
    QCheckBox& box = stepView<NoticeStep>()->checkBox();
    box.click();
    EXPECT_TRUE(view->hasAcknowledged());
    EXPECT_TRUE(view->primaryButton().isEnabled());
    box.click();
    EXPECT_FALSE(view->primaryButton().isEnabled()) << "taken back";
    // Ticked a third time, so the box is on when the step is left and there is an acknowledgement
    // to preserve.
    box.click();
    view->backButton().click();
    EXPECT_EQ(view->step(), Step::welcome);
    clickPrimary();
    EXPECT_TRUE(view->primaryButton().isEnabled()) << "the acknowledgement survives going back";
    // The check box is looked up again because the step was left and re-entered; the older
    // reference need not be the one now on screen.
    EXPECT_TRUE(stepView<NoticeStep>()->checkBox().isChecked());

    clickPrimary();
    EXPECT_EQ(view->step(), Step::connect);
    EXPECT_EQ(view->primaryButton().title(), "Sign In");
    EXPECT_FALSE(view->primaryButton().isEnabled()) << "an empty form";
    // Return reaches the primary action without going through the button, so the disabled state
    // has to block this path as well. An empty call list shows that no sign-in started.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &enter);
    EXPECT_TRUE(account.calls.empty()) << "Return does nothing while the button is disabled";
    EXPECT_EQ(view->stepDots().accessibleName(), "Step 3 of 5");
}

TEST_F(OnboardingTest, DemoDataLeadsOnWithoutAnAccountAndFinishingRecordsCompletion)
{
    goToConnect();
    ASSERT_NE(connect(), nullptr);
    EXPECT_EQ(connect()->face(), ConnectStep::Face::signIn);
    connect()->demoButton()->click();
    TestSupport::processEvents(1);
    EXPECT_TRUE(settings->isDemoModeEnabled());
    EXPECT_EQ(demoModeChanges, 1);
    EXPECT_EQ(view->step(), Step::surfaces);

    // Going back shows the demo face instead of the form because demo mode is now on, and
    // "Continue" moves on without a sign-in.
    view->backButton().click();
    ASSERT_EQ(view->step(), Step::connect);
    EXPECT_EQ(connect()->face(), ConnectStep::Face::demo);
    EXPECT_EQ(view->primaryButton().title(), "Continue");
    // Two clicks: from connect to surfaces, then from surfaces to done.
    clickPrimary();
    clickPrimary();
    ASSERT_EQ(view->step(), Step::done);
    EXPECT_EQ(view->stepDots().accessibleName(), "Step 5 of 5");
    EXPECT_EQ(view->primaryButton().title(), "Start Using Quarnel Brenlowe");
    EXPECT_TRUE(stepView<DoneStep>()->header().subtitle().startsWith("Quarnel Brenlowe is showing demo data."));
    clickPrimary();
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(completedWhenFinished) << "completion is stored before the host is told";
    EXPECT_TRUE(settings->isDemoModeEnabled()) << "finishing keeps demo mode";
    // Still the one change from the demo button: finishing reports no further one.
    EXPECT_EQ(demoModeChanges, 1);
}

TEST_F(OnboardingTest, LeavingDemoModeBringsTheFormBackAndAlwaysTellsTheHost)
{
    // Writing the setting directly does not raise `demoModeChanges`, so the count of 1 below comes
    // from the button alone.
    settings->setDemoModeEnabled(true);
    goToConnect();
    EXPECT_EQ(connect()->face(), ConnectStep::Face::demo);
    connect()->signInInsteadButton()->click();
    TestSupport::processEvents(1);
    EXPECT_FALSE(settings->isDemoModeEnabled());
    EXPECT_EQ(demoModeChanges, 1);
    EXPECT_EQ(connect()->face(), ConnectStep::Face::signIn);
    EXPECT_EQ(view->primaryButton().title(), "Sign In");
}

TEST_F(OnboardingTest, ASignInFromTheFooterConnectsAndKeepsOrClearsTheChosenPerson)
{
    // Ends with "b" stored and demo mode off, which gives the sign-in an earlier choice to keep
    // and no demo mode to leave.
    settings->setDemoModeEnabled(true);
    settings->setSelectedPatientID("b");
    settings->setDemoModeEnabled(false);
    goToConnect();
    fillForm();
    ASSERT_TRUE(view->primaryButton().isEnabled());
    clickPrimary();
    ASSERT_EQ(account.calls.size(), 1u);
    // While the request is open, going back, switching to demo data and editing the form are all
    // disabled, so its answer arrives at the step and the input it was made from.
    EXPECT_TRUE(view->showsSignInProgress());
    EXPECT_FALSE(view->backButton().isEnabled());
    EXPECT_FALSE(connect()->demoButton()->isEnabled());
    EXPECT_FALSE(connect()->fields()->isEnabled());

    // The number is the position of the call in `account.calls`. The list contains "b", so the
    // stored choice is still valid.
    account.answer(0, People{person("a", "Ada", "Lovelace"), person("b", "Bo", "Berg")});
    TestSupport::processEvents(1);
    EXPECT_EQ(settings->selectedPatientID(), "b") << "a listed person stays chosen";
    // Success does not advance the flow: the step changes its face to show the account, and the
    // user continues from there.
    EXPECT_EQ(view->step(), Step::connect);
    EXPECT_EQ(connect()->face(), ConnectStep::Face::connected);
    EXPECT_EQ(view->primaryButton().title(), "Continue");
    EXPECT_FALSE(view->showsSignInProgress());
    EXPECT_EQ(demoModeChanges, 0) << "demo mode was off";
    // The password is not kept in the model once the sign-in has succeeded.
    EXPECT_EQ(view->signInModel().password(), "");

    // Another sign-in, now without that person and with demo mode on.
    account.setSignedIn(std::nullopt, {});
    settings->setDemoModeEnabled(true);
    settings->setDemoModeEnabled(false);
    // The form has to be filled again because the successful sign-in emptied the password.
    fillForm();
    settings->setDemoModeEnabled(true);
    // Submitting through the model directly makes this call 1, which is then cancelled. The click
    // in the footer below becomes call 2, hence `answer(2, ...)`.
    view->signInModel().submit(account, {});
    // The footer's own sign-in is the one that applies the result.
    view->signInModel().cancel();
    settings->setDemoModeEnabled(false);
    clickPrimary();
    // Demo mode comes on while the request is open, so the answer finds it on, has to end it and
    // has to tell the host once.
    settings->setDemoModeEnabled(true);
    account.answer(2, People{});
    TestSupport::processEvents(1);
    EXPECT_EQ(settings->selectedPatientID(), std::nullopt) << "an empty list clears the choice";
    EXPECT_FALSE(settings->isDemoModeEnabled());
    EXPECT_EQ(demoModeChanges, 1);
}

TEST_F(OnboardingTest, ARetryTimeKeepsTheSignInButtonDisabledUntilATickAtOrAfterIt)
{
    goToConnect();
    fillForm();
    clickPrimary();
    // A wait of 12 seconds falls between the ticks at 10 and 15 used below, so the button must
    // still be disabled at 10 and enabled at 15.
    account.answer(0, std::unexpected(AccountError(CorlaError::rateLimited(12))));
    TestSupport::processEvents(1);
    EXPECT_EQ(view->primaryButton().title(), "Try Again");
    EXPECT_FALSE(view->primaryButton().isEnabled());
    EXPECT_TRUE(view->isRetryClockRunning());
    ASSERT_NE(connect()->failureView(), nullptr);
    EXPECT_EQ(connect()->privacyNote(), nullptr);

    for (const double tick : {5.0, 10.0}) {
        // Moving the store's time changes nothing on screen by itself; the explicit redraw plays
        // the part of the retry clock's tick.
        store.setNow(tenOClock + tick);
        view->redrawForCurrentTime();
        EXPECT_FALSE(view->primaryButton().isEnabled()) << tick;
    }
    store.setNow(tenOClock + 15);
    view->redrawForCurrentTime();
    EXPECT_TRUE(view->primaryButton().isEnabled());
    clickPrimary();
    EXPECT_EQ(account.calls.size(), 2u);
    // The new attempt ends the wait, so the clock has nothing left to count.
    EXPECT_FALSE(view->isRetryClockRunning());
}

TEST_F(OnboardingTest, ClosingTheWindowCancelsTheSignInAndANewFlowStartsAfresh)
{
    goToConnect();
    fillForm();
    clickPrimary();
    ASSERT_EQ(account.calls.size(), 1u);
    view->close();
    // Closing both asks the running request to stop and takes the model out of its signing-in
    // phase.
    EXPECT_TRUE(account.calls[0]->stop.stop_requested());
    EXPECT_FALSE(view->signInModel().phase().isSigningIn());
    // The answer still arrives after the window has closed, and must not lead to a stored person.
    account.answer(0, People{person("a", "Ada", "L")});
    EXPECT_EQ(settings->selectedPatientID(), std::nullopt);

    // The acknowledgement and the typed e-mail belong to the window, not to the settings, so a new
    // one starts without them.
    make();
    EXPECT_EQ(view->step(), Step::welcome);
    EXPECT_FALSE(view->hasAcknowledged());
    EXPECT_EQ(view->signInModel().email(), "");
}

TEST_F(OnboardingTest, TheConnectedSummaryListsPeopleAndWritesTheChoiceBeforeTellingTheAccount)
{
    // Signed in with an empty list of people: the summary then shows neither options nor the row
    // for a single person.
    account.setSignedIn("ada@example.com", {});
    settings->setDemoModeEnabled(true);
    goToConnect();
    ASSERT_EQ(connect()->face(), ConnectStep::Face::connected) << "an e-mail wins over demo mode";
    ConnectedSummary* summary = connect()->summary();
    EXPECT_EQ(summary->header().subtitle(), "Signed in to LibreLinkUp as ada@example.com.");
    EXPECT_TRUE(summary->options().empty());
    EXPECT_EQ(summary->singlePersonRow(), nullptr);

    account.setSignedIn("ada@example.com", {person("a", "Ada", "Lovelace")});
    // The summary is fetched again after each account change, so the test does not rely on a
    // pointer obtained before it.
    summary = connect()->summary();
    EXPECT_TRUE(summary->options().empty());
    ASSERT_NE(summary->singlePersonRow(), nullptr);
    EXPECT_EQ(settings->selectedPatientID(), std::nullopt) << "one person: nothing written";

    // In the text of a Qt button "&" marks a shortcut letter. The accessible name has to carry the
    // person's name with its plain "&".
    account.setSignedIn("ada@example.com", {person("a", "Ada & Co", "Lovelace"), person("b", "Bo", "Berg")});
    summary = connect()->summary();
    ASSERT_EQ(summary->options().size(), 2u);
    EXPECT_TRUE(summary->options()[0]->isChecked()) << "the first shows as chosen";
    EXPECT_EQ(summary->options()[0]->accessibleName(), "Ada & Co Lovelace");
    // Showing the first person as chosen is display only; nothing is stored until an option is
    // clicked.
    EXPECT_EQ(settings->selectedPatientID(), std::nullopt);
    summary->options()[1]->click();
    EXPECT_EQ(settings->selectedPatientID(), "b");
    // One click gives one message to the account, carrying the identifier that was just stored.
    EXPECT_EQ(account.selected, (std::vector<std::optional<std::string>>{"b"}));
    summary->options()[0]->click();
    EXPECT_EQ(settings->selectedPatientID(), "a");
    EXPECT_EQ(account.selected.size(), 2u);
}

TEST_F(OnboardingTest, TheSurfaceCardsWriteTheSettingsAndKeepTheApplicationReachable)
{
    goToConnect();
    connect()->demoButton()->click();
    TestSupport::processEvents(1);
    auto* step = stepView<SurfacesStep>();
    ASSERT_NE(step, nullptr);
    // Changed through the settings and not through the card, to check that the card follows
    // changes made elsewhere.
    settings->setShowsDockIcon(false);
    EXPECT_FALSE(step->dockCard().checkBox().isChecked());
    EXPECT_FALSE(step->dockCard().isSelected());
    EXPECT_TRUE(step->menuBarCard().isSelected());

    // The app icon is already off, so this removes the last of the two surfaces through which the
    // application can be reached. The app icon is switched back on in the same click, and its card
    // follows.
    step->menuBarCard().checkBox().click();
    EXPECT_FALSE(settings->showsMenuBarItem());
    EXPECT_TRUE(settings->showsDockIcon()) << "the other surface comes on";
    EXPECT_TRUE(step->dockCard().checkBox().isChecked());
    EXPECT_FALSE(step->menuBarCard().checkBox().isChecked());

    // A click on the miniature flips the card's setting like its check box.
    QWidget& miniature = step->widgetCard().thumbnail();
    // The starting value is read and not assumed, so the test checks a flip whatever the default
    // is.
    const bool before = settings->showsFloatingWidget();
    FeatureSettingsTests::clickAt(&miniature, QPoint(20, 20));
    EXPECT_EQ(settings->showsFloatingWidget(), !before);
    EXPECT_EQ(step->widgetCard().isSelected(), !before);
}

TEST_F(OnboardingTest, TheDoneStepAsksForNotificationsAndTheNoticeGoesOnceAllowed)
{
    // Both functions below refer to this variable: the request sets it to allowed, and the test
    // later sets it to denied to imitate a change made outside the application.
    Status status = Status::notDetermined;
    int opened = 0;
    permission = std::make_unique<NotificationPermission>(
        Status::unknown, [&status]() -> QCoro::Task<Status> { co_return status; },
        [&status]() -> QCoro::Task<Status> {
            status = Status::allowed;
            co_return status;
        },
        [&opened] { ++opened; });
    // The window has to be rebuilt after the permission is replaced, so that it uses the new one.
    make();
    goToConnect();
    // Signing in while the connect step is on screen turns its button into "Continue"; the two
    // clicks then lead through surfaces to done.
    account.setSignedIn("ada@example.com", {person("a", "Ada", "Lovelace"), person("b", "Bo", "Berg")});
    clickPrimary();
    clickPrimary();
    ASSERT_EQ(view->step(), Step::done);
    TestSupport::processEvents();
    auto* done = stepView<DoneStep>();
    // Nobody was chosen, so the summary names the first of the two people.
    EXPECT_EQ(done->header().subtitle(),
              "Quarnel Brenlowe is following Ada Lovelace. Glucose appears in the menu bar, the app icon, and a "
              "desktop widget.");
    EXPECT_EQ(done->alertNotice().title(), "Alerts are on");
    ASSERT_NE(done->notificationNotice(), nullptr) << "the step looked at the permission when shown";
    ASSERT_NE(done->notificationButton(), nullptr);
    EXPECT_EQ(done->notificationButton()->title(), "Allow Notifications…");
    // The button runs the request function, and the change of status removes the notice while the
    // step stays open.
    done->notificationButton()->click();
    TestSupport::processEvents();
    EXPECT_EQ(permission->status(), Status::allowed);
    EXPECT_EQ(done->notificationNotice(), nullptr) << "the notice and its divider go";

    // The variable alone changes nothing on screen; the refresh reads it and brings the notice
    // back, now with the button that opens the settings.
    status = Status::denied;
    TestSupport::runTask(permission->refresh());
    ASSERT_NE(done->notificationButton(), nullptr);
    EXPECT_EQ(done->notificationButton()->title(), "Open Notification Settings…");
    done->notificationButton()->click();
    EXPECT_EQ(opened, 1);
}

TEST_F(OnboardingTest, TheFormTakesTheKeyboardOnlyWhileItsEmailIsEmpty)
{
    // Widgets get keyboard focus only in an active window, so without these two calls the check of
    // the focused field would have nothing to find.
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    goToConnect();
    TestSupport::processEvents();
    ASSERT_NE(connect()->fields(), nullptr);
    EXPECT_EQ(connect()->fields()->focusField(), SignInField::email);

    // Only the e-mail is filled in, which is what decides whether the form takes the focus when
    // the step is entered again.
    fillForm("ada@example.com", "");
    view->backButton().click();
    TestSupport::processEvents(1);
    clickPrimary();
    TestSupport::processEvents();
    EXPECT_NE(connect()->fields()->focusField(), SignInField::email) << "a typed e-mail leaves the focus alone";
    EXPECT_EQ(connect()->fields()->emailField().text(), "ada@example.com") << "what was typed survives the step";
}

TEST_F(OnboardingTest, StepChangesFadeWithTheShortEaseUnderReduceMotion)
{
    // The second argument asks for reduced motion: the smooth animation is replaced by an
    // ease-in-out of 0.12 seconds, the 120 milliseconds expected from the fade below.
    const auto& motion = corla::Corla::Motion::resolve(corla::Corla::Motion::smooth(), true);
    EXPECT_EQ(motion.kind, corla::Corla::Animation::Kind::easeInOut);
    EXPECT_DOUBLE_EQ(motion.duration, 0.12);
    corla::RenderContext reduced;
    reduced.reduceMotion = true;
    // The reduced-motion context and the animation switch must both be set before the click,
    // because the click starts the fade.
    view->theme().setContext(reduced);
    view->setAnimated(true);
    clickPrimary();
    // Looked up right after the click, with no events processed in between, so the animation has
    // not yet run to its end.
    auto* fade = view->stepView()->findChild<QPropertyAnimation*>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 120);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::InOutQuad);
}

TEST_F(OnboardingTest, WithoutASettingsProgramTheOffNoticeOffersNoButton)
{
    // A preview permission has no settings to open, which is the condition under which the button
    // is left out.
    permission = NotificationPermission::preview(Status::denied);
    make();
    // Demo mode lets the flow pass the connect step without an account. It also explains the alert
    // title expected at the end.
    settings->setDemoModeEnabled(true);
    goToConnect();
    clickPrimary();
    clickPrimary();
    TestSupport::processEvents();
    auto* done = stepView<DoneStep>();
    ASSERT_NE(done->notificationNotice(), nullptr);
    EXPECT_EQ(done->notificationNotice()->title(), "Notifications are off for Quarnel Brenlowe");
    EXPECT_EQ(done->notificationButton(), nullptr) << "nothing to open, no button";
    EXPECT_EQ(done->alertNotice().title(), "Alerts start when you sign in");
}

TEST_F(OnboardingTest, OnTheNoticeStepTheFirstTabReachesTheCheckBoxNotBack)
{
    view->activateWindow();
    clickPrimary();
    ASSERT_EQ(view->step(), Step::notice);
    QCheckBox& box = stepView<NoticeStep>()->checkBox();
    // Tab, Space must tick the box; it once went back a step.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Key events go to the widget that has the focus. If none has it yet, the window itself
    // receives the Tab, as on first entering the step.
    QWidget* focused = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : view.get();
    QApplication::sendEvent(focused, &tab);
    TestSupport::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &box);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // A Qt button toggles when Space is released, so the press alone would leave the box unticked.
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&box, &space);
    QApplication::sendEvent(&box, &spaceUp);
    EXPECT_EQ(view->step(), Step::notice);
    EXPECT_TRUE(box.isChecked());
}

// "Continue" and "Start Using Quarnel Brenlowe", filled with the accent, show the keyboard's
// focus with a ring that stands out 3:1 from the fill beside it, in light and dark.
TEST_F(OnboardingTest, TheAccentButtonsShowTheKeyboardFocus)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The previous round left demo mode on. It has to be off again for the connect step to
        // show the form, whose demo button is clicked below.
        settings->setDemoModeEnabled(false);
        make();
        corla::RenderContext context = view->theme().context();
        context.colorScheme = dark ? corla::ColorScheme::dark : corla::ColorScheme::light;
        view->theme().setContext(context);
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        TestSupport::processEvents();
        const QColor window = view->theme().chrome(corla::CorlaColor::window);
        // Draws the button without and with keyboard focus and measures how much of the difference
        // stands out. A failed ASSERT in here leaves only this lambda, not the whole test.
        const auto expectRing = [&] {
            corla::widgets::ChromeButton& button = view->primaryButton();
            ASSERT_TRUE(button.isEnabled());
            // Takes the focus off the button first, so the comparison picture is drawn without a
            // ring.
            view->setFocus(Qt::OtherFocusReason);
            button.clearFocus();
            TestSupport::processEvents();
            const QImage without = FocusRingProbe::picture(button, window);
            // The Tab reason marks this as keyboard focus, the case in which the ring has to show.
            button.setFocus(Qt::TabFocusReason);
            TestSupport::processEvents();
            ASSERT_TRUE(button.hasFocus());
            EXPECT_GE(FocusRingProbe::standingOut(without, FocusRingProbe::picture(button, window)),
                      FocusRingProbe::ringMinimum(button))
                << button.title().toStdString();
        };
        expectRing();
        // The window is rebuilt in each round and starts at the first step, so the second button
        // is reached by way of demo data: the demo button leads to surfaces and the primary button
        // on to done.
        goToConnect();
        connect()->demoButton()->click();
        TestSupport::processEvents(1);
        clickPrimary();
        ASSERT_EQ(view->step(), Step::done);
        ASSERT_EQ(view->primaryButton().title(), "Start Using Quarnel Brenlowe");
        expectRing();
    }
}
