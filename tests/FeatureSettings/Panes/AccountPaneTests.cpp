/*
 * Drives the account pane of the settings window through sign-in, sign-out, demo mode and
 * connection errors, and checks both what it shows and what it writes to the settings. Tests
 * prepare the account, store and settings on the rig, let pane() build the window on first use,
 * act on the pane, and usually call rig.settle() before reading the outcome. Sign-in attempts
 * collect in rig.account.calls and get their result when the test answers them by index, so a test
 * can act while one is still pending.
 */
#include "FeatureSettings/support/SettingsRig.h"

#include "CorlaDesign/Foundation/ColorMath.h"
#include "FeatureSettings/Panes/AccountPane.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

using namespace FeatureSettings;
using namespace FeatureSettingsTests;
using corla::CorlaError;

namespace {

struct AccountPaneTest : ::testing::Test {
    SettingsRig rig;

    // Builds the window and selects the account pane on the first call only. Later calls leave the
    // selection alone, so a test may move to another pane and back. State prepared before the
    // first call is what the pane starts from.
    AccountPane& pane()
    {
        if (!rig.view) {
            rig.make();
            rig.view->setSelectedPane(SettingsPane::account);
            rig.settle();
        }
        return rig.pane<AccountPane>(SettingsPane::account);
    }
    // isHidden() looks at the widget's own hidden flag, whereas isVisible() would also be false
    // when an ancestor is not on screen.
    static bool shown(const QWidget* w) { return !w->isHidden(); }
    // Computed from the store alone, so it needs no window; the C locale and UTC keep the text
    // independent of the machine.
    QString status() { return AccountPane::statusText(rig.store(), rig.store().now(), QLocale::c(), QTimeZone::utc()); }
    void live()
    {
        rig.store().applyFeed(StoreTest::feed(StoreTest::t0 - 60));
        rig.settle();
    }
    // Finds the button by its exact text. It returns right after the click, since answering may
    // close the box and take its buttons with it; a missing text is recorded as a failure without
    // ending the test.
    void click(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == text) {
                b->click();
                rig.settle();
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
};

TEST_F(AccountPaneTest, StatusLineFollowsDemoTheConnectionAndTheDisplayState)
{
    rig.store().setDataSource(nullptr);
    rig.settle();
    EXPECT_EQ(status(), "Not connected");
    rig.h.make();
    live();
    EXPECT_EQ(status(), "Connected");
    rig.store().recordFailure(CorlaError::missingCredentials());
    EXPECT_EQ(status(), "Needs your attention");
    ASSERT_TRUE(AccountPane::attentionError(rig.store(), rig.store().now()));
    // The failure recorded above is still in the store. Demo mode outranks it in the status text
    // and also suppresses the notice.
    rig.settings().setDemoModeEnabled(true);
    EXPECT_EQ(status(), "Paused while demo data is on");
    EXPECT_FALSE(AccountPane::attentionError(rig.store(), rig.store().now())) << "no notice while demo data is on";
    rig.settings().setDemoModeEnabled(false);

    rig.h.make();
    live();
    // The failures run from t0 - 600 to t0 and so overlap the feed stamped t0 - 60: a recent
    // reading is present, yet the status reports the trouble.
    rig.store().replayFailures(CorlaError::network("offline"), StoreTest::t0 - 600, StoreTest::t0);
    EXPECT_EQ(status(), "Can’t reach LibreLinkUp · retrying") << "the notice wins over the live display state";

    rig.h.make();
    corla::GlucoseFeed empty = StoreTest::feed(StoreTest::t0 - 60);
    // With neither a current reading nor history, an accepted feed still counts as a working
    // connection, and the status says so instead of "Not connected".
    empty.current.reset();
    empty.history.clear();
    rig.store().applyFeed(empty);
    EXPECT_EQ(status(), "Connected · no readings yet");
}

TEST(AccountPaneSymbols, EachErrorHasTheSymbolOfItsFix)
{
    const std::pair<CorlaError, const char*> table[] = {
        {CorlaError::rateLimited(60), "lock.badge.clock"},
        {CorlaError::network("x"), "wifi.exclamationmark"},
        {CorlaError::server(500, std::nullopt), "exclamationmark.icloud"},
        {CorlaError::unsupportedAppVersion("4.12"), "arrow.triangle.2.circlepath"},
        {CorlaError::decoding("x"), "exclamationmark.bubble"},
        {CorlaError::missingCredentials(), "person.crop.circle.badge.questionmark"},
        {CorlaError::invalidCredentials(), "person.crop.circle.badge.exclamationmark"},
        {CorlaError::termsAcceptanceRequired(), "iphone.badge.exclamationmark"},
        {CorlaError::noConnectedPatients(), "person.2.slash"},
    };
    for (const auto& [error, symbol] : table) {
        EXPECT_EQ(AccountPane::attentionSymbol(error), symbol);
        // The first check pins the mapping; this one catches a name that is mapped as expected but
        // has no symbol behind it.
        EXPECT_TRUE(hasSymbol(symbol)) << symbol;
    }
}

TEST_F(AccountPaneTest, AMissingPasswordOffersUpdateSignInWithTheAddressKept)
{
    rig.account.setSignedIn("carer@example.org", {person("p1", "Ada", "Lovelace")});
    live();
    // The account stays signed in while its credentials are reported missing, so the pane keeps
    // the signed-in layout and adds the notice to it.
    rig.store().recordFailure(CorlaError::missingCredentials());
    AccountPane& p = pane();
    ASSERT_TRUE(p.showsSignedInLayout());
    EXPECT_EQ(p.emailLabel().text(), "carer@example.org");
    EXPECT_EQ(p.statusLabel().text(), "Needs your attention");
    ASSERT_TRUE(shown(p.attentionNotice()));
    EXPECT_EQ(p.attentionNotice()->symbol(), "person.crop.circle.badge.questionmark");
    EXPECT_TRUE(shown(&p.updateSignInButton()));

    // Planted so that the clearing can be seen; with an empty password the check below would pass
    // even if nothing were cleared.
    rig.view->signInModel().setPassword("stale");
    p.updateSignInButton().click();
    rig.settle();
    EXPECT_FALSE(p.showsSignedInLayout());
    EXPECT_EQ(p.signInTitle().text(), "Update your LibreLinkUp sign-in");
    EXPECT_EQ(rig.view->signInModel().email(), "carer@example.org");
    EXPECT_EQ(rig.view->signInModel().password(), "") << "the password is cleared";
    EXPECT_TRUE(p.fields().passwordField().echoMode() == QLineEdit::Password);
    EXPECT_TRUE(shown(&p.cancelButton()));

    rig.view->signInModel().setPassword("typed");
    p.cancelButton().click();
    rig.settle();
    EXPECT_TRUE(p.showsSignedInLayout());
    EXPECT_EQ(rig.view->signInModel().password(), "") << "Cancel clears the typed password";
}

TEST_F(AccountPaneTest, TermsToAcceptOfferTryAgainDisabledWhileRefreshing)
{
    rig.account.setSignedIn("carer@example.org", {});
    // The notice's message is expected to be this very text, so the wording comes from the account
    // and not from the pane.
    rig.account.suggestion = "Open LibreLinkUp on your phone and accept the new terms.";
    live();
    rig.store().recordFailure(CorlaError::termsAcceptanceRequired());
    AccountPane& p = pane();
    ASSERT_TRUE(shown(p.attentionNotice()));
    EXPECT_EQ(p.attentionNotice()->symbol(), "iphone.badge.exclamationmark");
    EXPECT_EQ(p.attentionNotice()->message(), "Open LibreLinkUp on your phone and accept the new terms.");
    EXPECT_TRUE(shown(&p.tryAgainButton()));
    // The two buttons answer different errors: missing credentials bring up the sign-in form,
    // while pending terms are settled elsewhere and only need another attempt.
    EXPECT_FALSE(shown(&p.updateSignInButton()));
    EXPECT_TRUE(p.tryAgainButton().isEnabled());
}

TEST_F(AccountPaneTest, SignInSuccessLeavesDemoAndForgetsAPersonNoLongerShared)
{
    rig.settings().setDemoModeEnabled(true);
    // Not among the people in the answer below, which holds only "p1", so a successful sign-in has
    // to drop the selection.
    rig.settings().setSelectedPatientID("gone");
    AccountPane& p = pane();
    ASSERT_FALSE(p.showsSignedInLayout());
    EXPECT_EQ(p.signInTitle().text(), "Sign in to LibreLinkUp");
    rig.view->signInModel().setEmail("carer@example.org");
    rig.view->signInModel().setPassword("secret");
    p.submit();
    rig.settle();
    ASSERT_EQ(rig.account.calls.size(), 1u);
    rig.account.answer(0, People{person("p1", "Ada", "Lovelace")});
    rig.settle();
    EXPECT_TRUE(p.showsSignedInLayout());
    EXPECT_FALSE(rig.settings().selectedPatientID());
    EXPECT_FALSE(rig.settings().isDemoModeEnabled());
    // Turning demo on through the settings, as at the start of this test, is not counted, so the 1
    // is the pane's own report of switching it off.
    EXPECT_EQ(rig.demoModeChanges, 1);
    EXPECT_EQ(rig.view->signInModel().password(), "") << "cleared on success";
}

TEST_F(AccountPaneTest, ClosingTheWindowDuringAHangingSignInDropsItsResult)
{
    rig.settings().setDemoModeEnabled(true);
    pane();
    rig.view->signInModel().setEmail("carer@example.org");
    rig.view->signInModel().setPassword("secret");
    rig.pane<AccountPane>(SettingsPane::account).submit();
    rig.settle();
    ASSERT_EQ(rig.account.calls.size(), 1u);
    // Shows that the attempt was given a token that can be stopped at all, before the same token
    // is checked for a request.
    EXPECT_TRUE(rig.account.calls[0]->stop.stop_possible());
    rig.view.reset();
    EXPECT_TRUE(rig.account.calls[0]->stop.stop_requested()) << "the attempt is cancelled with the window";
    // The result arrives after the window is gone. Demo mode staying on and a count of 0 show that
    // it was dropped; a delivered success would have switched demo off and counted 1.
    rig.account.answer(0, People{person("p1", "Ada", "Lovelace")});
    rig.settle();
    EXPECT_TRUE(rig.settings().isDemoModeEnabled()) << "nothing of the late result reaches the settings";
    EXPECT_EQ(rig.demoModeChanges, 0);
}

TEST_F(AccountPaneTest, SignOutAsksThenSignsOutOrSaysWhyNot)
{
    rig.account.setSignedIn("carer@example.org", {person("p1", "Ada", "Lovelace")});
    rig.settings().setSelectedPatientID("p1");
    live();
    AccountPane& p = pane();
    // Has to be in place before the question is answered with "Sign Out"; the cancelled round in
    // between must not touch it.
    rig.account.signOutFailure = FeatureSettings::AccountFailure{"The keyring is locked."};
    p.signOutButton().click();
    rig.settle();
    ASSERT_NE(p.signOutConfirmation(), nullptr);
    EXPECT_EQ(p.signOutConfirmation()->font().family(), Theme::font(corla::TextStyle::body).family())
        << "the question speaks in the application's face";
    click(p.signOutConfirmation(), "Cancel");
    EXPECT_EQ(rig.account.signOuts, 0) << "Cancel only closes the dialog";

    // Asks again with a new press, and signOutConfirmation() is read afresh because the earlier
    // dialog has been closed.
    p.signOutButton().click();
    rig.settle();
    click(p.signOutConfirmation(), "Sign Out");
    // The failed attempt is counted too, so 1 here means that sign-out was tried, while the layout
    // below shows that it did not go through.
    EXPECT_EQ(rig.account.signOuts, 1);
    EXPECT_TRUE(p.showsSignedInLayout());
    EXPECT_TRUE(shown(&p.signOutFailureNotice()));
    EXPECT_EQ(p.signOutFailureNotice().message(), "The keyring is locked.");

    rig.account.signOutFailure.reset();
    // hasFocus() is true only in the active window, so the focus check at the end depends on this.
    rig.activate();
    p.signOutButton().setFocus();
    // Called directly, this signs out without the question, which belongs to the button.
    p.signOut();
    rig.settle();
    EXPECT_FALSE(shown(&p.signOutFailureNotice())) << "a new sign-out clears the failure";
    EXPECT_FALSE(p.showsSignedInLayout());
    EXPECT_FALSE(rig.settings().selectedPatientID());
    EXPECT_TRUE(p.fields().emailField().hasFocus()) << "the sign-in form came on screen with an empty address";
}

TEST_F(AccountPaneTest, TheArrowKeysLeaveTheFocusOnTheTabRow)
{
    rig.make();
    rig.activate();
    PaneTabBar& bar = rig.view->tabBar();
    bar.setFocus(Qt::TabFocusReason);
    rig.settle();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Delivered straight to the bar. One step to the right of the starting pane selects the
    // account pane, whose form would otherwise claim the focus for its empty address.
    QApplication::sendEvent(&bar, &right);
    rig.settle();
    EXPECT_EQ(rig.view->selectedPane(), SettingsPane::account);
    EXPECT_TRUE(bar.hasFocus()) << "the empty e-mail field does not take the focus from the tab row";
    EXPECT_TRUE(bar.tab(SettingsPane::account).showsFocusRing());

    // Arriving by Tab, or by pointer, the form takes the e-mail field's focus as before.
    rig.view->setSelectedPane(SettingsPane::general);
    rig.settle();
    // Takes the focus off the tab row first, since focus resting there is what kept the form from
    // claiming it above.
    rig.view->setFocus();
    rig.view->setSelectedPane(SettingsPane::account);
    rig.settle();
    EXPECT_TRUE(pane().fields().emailField().hasFocus());
}

TEST_F(AccountPaneTest, FollowingShowsOneNameOrAPickerAndTheRangeInTheUnit)
{
    // The family name looks like markup. QLabel's automatic format detection could treat it as
    // rich text and drop the tag from view, so the label must be set to plain text and show the
    // name literally.
    rig.account.setSignedIn("carer@example.org", {person("person-a", "Ada", "<img src=file:///etc/passwd>")});
    live();
    AccountPane& p = pane();
    FollowingSection& f = p.following();
    ASSERT_TRUE(shown(&f.section()));
    EXPECT_EQ(f.nameLabel()->text(), "Ada <img src=file:///etc/passwd>");
    EXPECT_EQ(f.nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(f.rangeLabel()->text(), "70–180 mg/dL");
    EXPECT_EQ(f.footer()->text(), FollowingSection::footerText(1));

    rig.account.setSignedIn("carer@example.org", {person("person-a", "Ada", "Lovelace"), person("p2", "Juniper", "Marlow"),
                                                  person("p3", "Ola", "Nordmann")});
    rig.settings().setUnitPreference(corla::GlucoseUnitPreference::mmolL);
    rig.settle();
    ASSERT_EQ(f.picker()->count(), 3);
    EXPECT_TRUE(f.footer()->text().startsWith("3 people share"));
    // The same limits as before in the other unit: 70 / 18.0182 is 3.88, shown as 3.9, and 180 /
    // 18.0182 is 9.99, shown as 10.0.
    EXPECT_EQ(f.rangeLabel()->text(), "3.9–10.0 mmol/L");
    // The index is zero-based, so 1 picks the second person, "p2". The choice must reach both the
    // settings and the account, the latter exactly once.
    f.choose(1);
    EXPECT_EQ(rig.settings().selectedPatientID(), std::optional<std::string>("p2"));
    ASSERT_EQ(rig.account.selected.size(), 1u);
    EXPECT_EQ(rig.account.selected[0], std::optional<std::string>("p2"));

    // Matches none of the three people, so the section hides although people are still shared.
    rig.settings().setSelectedPatientID("stranger");
    rig.settle();
    EXPECT_FALSE(shown(&f.section())) << "nobody to name";
}

TEST_F(AccountPaneTest, DemoSectionWritesOnlyChangesAndTellsOncePerChange)
{
    AccountPane& p = pane();
    DemoModeSection& demo = p.demo();
    EXPECT_FALSE(shown(&demo.scenarioRow()));
    demo.setDemo(true);
    rig.settle();
    EXPECT_TRUE(rig.settings().isDemoModeEnabled());
    EXPECT_TRUE(shown(&demo.scenarioRow()));
    EXPECT_EQ(rig.demoModeChanges, 1);
    // steady is the scenario already in force, so the count stays at 1. Over the whole test it
    // goes 1 for demo on, 1 here, 2 for urgentLow and 3 for demo off.
    demo.chooseScenario(corla::DemoScenario::steady);
    EXPECT_EQ(rig.demoModeChanges, 1) << "the scenario already chosen";
    demo.chooseScenario(corla::DemoScenario::urgentLow);
    EXPECT_EQ(rig.settings().demoScenario(), corla::DemoScenario::urgentLow);
    EXPECT_EQ(rig.demoModeChanges, 2);
    demo.setDemo(false);
    rig.settle();
    EXPECT_FALSE(shown(&demo.scenarioRow()));
    EXPECT_EQ(rig.demoModeChanges, 3);
}

// The scenario list opens in a window of its own, in the window's appearance, also after the
// appearance changed while the settings window was open.
TEST_F(AccountPaneTest, TheScenarioListFollowsTheAppearance)
{
    rig.settings().setDemoModeEnabled(true);
    PickerBox& picker = pane().demo().picker();
    rig.activate();
    // Opens the list, takes its picture, closes it and returns the luminance of one background
    // pixel, from 0 for black to 1 for white. Closing it matters: the next call has to open the
    // list again under the changed appearance.
    const auto listLuminance = [&](const char* look) {
        picker.showPopup();
        rig.settle();
        EXPECT_TRUE(picker.view()->isVisible());
        // Grabs the popup's top-level window and not just the view inside it, so the corner pixel
        // belongs to the list's window.
        const QImage list = picker.view()->window()->grab().toImage();
        keepPicture(list, QStringLiteral("scenario-list-") + QLatin1String(look));
        picker.hidePopup();
        rig.settle();
        // The list's own ground: the bottom-right corner, past every title.
        return corla::WCAG::luminance(list.pixel(list.width() - 3, list.height() - 3) & 0xFFFFFF);
    };
    // The two limits lie far apart on purpose of the check: a middle grey of 128 has a luminance
    // of about 0.22 and would fail both.
    EXPECT_GT(listLuminance("light"), 0.6);
    corla::RenderContext dark = rig.view->theme().context();
    dark.colorScheme = corla::ColorScheme::dark;
    rig.view->theme().setContext(dark);
    rig.settle();
    EXPECT_LT(listLuminance("dark"), 0.1);
}

} // namespace
