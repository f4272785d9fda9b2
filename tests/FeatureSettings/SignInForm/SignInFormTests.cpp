/*
 * Drives the sign-in widgets against one shared model and checks both directions: what the widgets
 * write into the model and how they follow it when it changes. A fixture holds the theme, a
 * hand-set clock, the model and the fields; tests build the fields through it, type or press keys,
 * then read the model or the count of submits. The last test goes on to the failure notice and the
 * button row, which it feeds with a scripted account's answer and ages by moving the clock.
 */
#include "FeatureSettings/SignInForm/SignInFields.h"

#include "FeatureSettings/support/ScriptedAccount.h"
#include "TestSupport/RunTask.h"

#include <QApplication>
#include <QLabel>
#include "FeatureSettings/support/TestEvents.h"
#include <gtest/gtest.h>

using namespace FeatureSettings;
using namespace FeatureSettingsTests;

namespace {

// The order matters: the picker shows the first entry as chosen until the model holds a value.
const std::vector<AccountServer> threeServers{{"global", "Worldwide"}, {"russia", "Russia"}, {"china", "China"}};

struct FormTest : ::testing::Test {
    Theme theme;
    corla::Date now = 1'772'445'600.0;
    // The lambda reads the member at each call, so a test moves the model's time just by changing
    // now.
    SignInModel model{[this] { return now; }};
    int submits = 0;
    // Declared last and so destroyed first, before the theme and model the fields were built with.
    std::unique_ptr<SignInFields> fields;

    // Builds fresh fields over the same model, so model values carry over from one call to the
    // next. The assignment deletes the previous fields, which ends the life of any reference or
    // picker pointer taken from them.
    SignInFields& make(std::vector<AccountServer> servers, SignInFields::Layout layout)
    {
        fields = std::make_unique<SignInFields>(theme, model, std::move(servers), layout, [this] { ++submits; });
        fields->show();
        fields->activateWindow();
        // Qt gives keyboard focus only to a widget in the active window, so the window is
        // activated and pending events are run before a test asks about focus.
        QApplication::setActiveWindow(fields.get());
        TestSupport::processEvents();
        return *fields;
    }
};

} // namespace

TEST_F(FormTest, AServerPickerAppearsOnlyWhenThereIsAChoice)
{
    for (const auto layout : {SignInFields::Layout::form, SignInFields::Layout::stacked}) {
        // No server and a single server both give a null picker; three give a picker with three
        // entries.
        EXPECT_EQ(make({}, layout).serverPicker(), nullptr);
        EXPECT_EQ(make({threeServers[0]}, layout).serverPicker(), nullptr);
        QComboBox* picker = make(threeServers, layout).serverPicker();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->count(), 3);
        EXPECT_EQ(picker->currentText(), "Worldwide") << "the first shows as chosen";
        EXPECT_EQ(model.serverID(), std::nullopt) << "while the model keeps no value";
        // Emits the combo box's signal for a user's choice directly. Entry 0 is already current,
        // so a signal for a changed index would not report this pick.
        picker->activated(0);
        EXPECT_EQ(model.serverID(), "global") << "choosing the first explicitly stores it";
        model.setServerID("china");
        EXPECT_EQ(picker->currentText(), "China");
        // Clears the choice because the model outlives this pass: the second layout also expects
        // to start with no stored server.
        model.setServerID(std::nullopt);
    }
}

TEST_F(FormTest, TheTwoLayoutsPromptDifferently)
{
    SignInFields& form = make(threeServers, SignInFields::Layout::form);
    EXPECT_EQ(form.emailField().placeholderText(), "name@example.com");
    EXPECT_EQ(form.passwordField().placeholderText(), "Required");
    // In the form layout the server row is itself the help label; in the stacked layout the same
    // sentence is the row's tool tip.
    auto* help = qobject_cast<QLabel*>(form.serverRow());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), "Change only for accounts created in Russia or China.");

    SignInFields& stacked = make(threeServers, SignInFields::Layout::stacked);
    EXPECT_EQ(stacked.emailField().placeholderText(), "Email");
    EXPECT_EQ(stacked.passwordField().placeholderText(), "Password");
    EXPECT_EQ(stacked.serverRow()->toolTip(), "Change only for accounts created in Russia or China.");
}

TEST_F(FormTest, TheServerPickerIsLabelledAndRebuiltWhenTheServersChange)
{
    // Screen readers name a drop-down on Linux by its value and find its label as a sibling
    // label whose buddy it is.
    const auto labelOf = [](QComboBox* picker) -> QString {
        // Searches only the direct children of the picker's parent, so a label elsewhere in the
        // window does not count even if the picker is its buddy. With no match the empty result
        // fails the comparison with "Server".
        for (QLabel* label : picker->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->buddy() == picker) {
                return label->text();
            }
        }
        return {};
    };
    const std::vector<AccountServer> twoServers{{"global", "Worldwide"}, {"russia", "Russia"}};
    for (const auto layout : {SignInFields::Layout::form, SignInFields::Layout::stacked}) {
        SCOPED_TRACE(layout == SignInFields::Layout::form ? "form" : "stacked");
        SignInFields& f = make(threeServers, layout);
        ASSERT_NE(f.serverPicker(), nullptr);
        EXPECT_EQ(labelOf(f.serverPicker()), "Server");
        // The baseline counts every descendant widget with three servers. No events are processed
        // between here and the later counts, so an old row still parented and waiting for
        // deleteLater would make them too high.
        const int children = static_cast<int>(f.findChildren<QWidget*>().size());

        // Each change replaces the row whole: nothing is left behind, nothing deleted twice.
        f.setServers(twoServers);
        ASSERT_NE(f.serverPicker(), nullptr);
        EXPECT_EQ(f.serverPicker()->count(), 2);
        EXPECT_EQ(labelOf(f.serverPicker()), "Server");
        EXPECT_EQ(static_cast<int>(f.findChildren<QWidget*>().size()), children);
        f.setServers({});
        EXPECT_EQ(f.serverPicker(), nullptr);
        EXPECT_EQ(f.serverRow(), nullptr);
        EXPECT_EQ(f.findChildren<QComboBox*>().size(), 0);
        f.setServers(threeServers);
        ASSERT_NE(f.serverPicker(), nullptr);
        EXPECT_EQ(f.serverPicker()->count(), 3);
        EXPECT_EQ(static_cast<int>(f.findChildren<QWidget*>().size()), children);
    }
}

TEST_F(FormTest, ThePasswordFieldIsHiddenAndKeptFromInputMethods)
{
    SignInFields& f = make({}, SignInFields::Layout::stacked);
    EXPECT_EQ(f.passwordField().echoMode(), QLineEdit::Password);
    EXPECT_TRUE(f.passwordField().inputMethodHints().testFlag(Qt::ImhSensitiveData));
    EXPECT_TRUE(f.passwordField().inputMethodHints().testFlag(Qt::ImhHiddenText));
    FeatureSettingsTests::typeText(&f.passwordField(), "s3cret");
    EXPECT_EQ(model.password(), "s3cret");
    // text() holds the real characters, while displayText() is what is painted and has to be
    // masked.
    EXPECT_NE(f.passwordField().displayText(), "s3cret");
    // Typing above went from field to model; this goes the other way, from model to field.
    model.setPassword("");
    EXPECT_EQ(f.passwordField().text(), "") << "the field follows the model";
}

TEST_F(FormTest, ReturnInTheEmailFieldMovesOnOrSubmitsAsThePasswordSays)
{
    SignInFields& f = make({}, SignInFields::Layout::stacked);
    f.setFocusField(SignInField::email);
    FeatureSettingsTests::typeText(&f.emailField(), "ada@example.com");
    // The password is still empty here, so Return moves the focus to it and submits nothing.
    FeatureSettingsTests::pressKey(&f.emailField(), Qt::Key_Return);
    EXPECT_EQ(submits, 0);
    EXPECT_EQ(f.focusField(), SignInField::password);

    // A password of one space, a blank e-mail: Return submits; the model then declines.
    model.setEmail("  ");
    // One space is not empty, so it counts as a password for the Return key.
    model.setPassword(" ");
    FeatureSettingsTests::pressKey(&f.emailField(), Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    EXPECT_FALSE(model.canSubmit(now));

    model.setPassword("");
    FeatureSettingsTests::pressKey(&f.passwordField(), Qt::Key_Return);
    EXPECT_EQ(submits, 2) << "Return in the password field submits whatever the fields hold";
}

TEST_F(FormTest, TheFailureNoticeAddsTheRetryLineAndTheRowWaitsForIt)
{
    // A network failure brings no waiting time, so its message has no retry line and its view has
    // nothing to tick for.
    SignInFailure plain = SignInFailure::make(corla::CorlaError::network("x"), ScriptedAccount{}, now);
    SignInFailureView plainView(theme, plain, [this] { return now; });
    EXPECT_EQ(plainView.notice().message(), "Check your internet connection, then try again.");
    EXPECT_FALSE(plainView.isTicking());

    ScriptedAccount account;
    // Fixes the time zone to UTC so that the clock time in the notice does not depend on the
    // machine running the test.
    theme.setContext([] {
        corla::RenderContext c;
        c.timeZone = QTimeZone::utc();
        return c;
    }());
    model.setEmail("ada@example.com");
    model.setPassword("pw");
    SignInButtonRow row(theme, model, [this] { ++submits; });
    EXPECT_TRUE(row.submitButton().isEnabled());
    EXPECT_FALSE(row.showsProgress());
    // The attempt stays open until the scripted account answers, which lets the test see the row
    // in its progress state.
    model.submit(account, {});
    EXPECT_TRUE(row.showsProgress());
    EXPECT_FALSE(row.submitButton().isEnabled());
    // The wait of 120 seconds starts at 10:00:00, so the retry time is 10:02. The button stays
    // disabled after the progress ends, because the wait still holds it.
    account.answer(0, std::unexpected(AccountError(corla::CorlaError::rateLimited(120))));
    EXPECT_FALSE(row.showsProgress());
    EXPECT_FALSE(row.submitButton().isEnabled());
    EXPECT_TRUE(row.isTicking());
    EXPECT_EQ(row.submitButton().title(), "Try Again");

    SignInFailureView waiting(theme, *model.phase().failure, [this] { return now; });
    EXPECT_TRUE(waiting.isTicking());
    EXPECT_EQ(waiting.notice().message(), "Too many attempts, so LibreLinkUp is refusing sign-ins for a while. You can "
                                          "try again at 10:02\u202fAM (in 2 min).");
    // One second past the 120-second wait. The views are then updated by hand, so the test never
    // has to wait for a real timer.
    now += 121;
    waiting.tick();
    row.refresh();
    EXPECT_EQ(waiting.notice().message(),
              "Too many attempts, so LibreLinkUp is refusing sign-ins for a while. You can try again now.");
    EXPECT_TRUE(row.submitButton().isEnabled());
    EXPECT_EQ(model.email(), "ada@example.com");
}
