/*
 * Checks the alerts pane in both directions: what its rows show for given rules, and what
 * clicking, typing and choosing write back. The rules sit in the settings as one
 * AlertConfiguration, which tests replace through setAlerts() and read through alerts(); glucose
 * limits stay in mg/dL there, whatever unit the rows display. pane() builds the window on first
 * use and rows() goes through it, so either may come first in a test. Settings changes reach the
 * open window, while a changed notification permission is tested with a new one.
 */
#include "FeatureSettings/support/SettingsRig.h"

#include "FeatureSettings/Panes/AlertsPane.h"

#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>

using namespace FeatureSettings;
using namespace FeatureSettingsTests;
using CorlaEngine::AlertConfiguration;
using Status = NotificationPermission::Status;

namespace {

struct AlertsPaneTest : ::testing::Test {
    SettingsRig rig;

    // Keeps returning the pane of the same window until rig.view is reset; only then is a new one
    // built.
    AlertsPane& pane()
    {
        if (!rig.view) {
            rig.make();
            rig.view->setSelectedPane(SettingsPane::alerts);
            rig.settle();
        }
        return rig.pane<AlertsPane>(SettingsPane::alerts);
    }
    const AlertsPane::Rows& rows() { return pane().rows(); }
    const AlertConfiguration& alerts() { return rig.settings().alerts(); }
    // Edits a copy and writes it back as a whole, so several changes made in one callable arrive
    // together. It also works before the window exists.
    void setAlerts(const std::function<void(AlertConfiguration&)>& change)
    {
        AlertConfiguration c = rig.settings().alerts();
        change(c);
        rig.settings().setAlerts(c);
        rig.settle();
    }
    static bool shown(const QWidget* w) { return !w->isHidden(); }
    QPushButton* button(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == text) {
                return qobject_cast<QPushButton*>(b);
            }
        }
        return nullptr;
    }
};

TEST_F(AlertsPaneTest, StandardRulesShowTheirDetailsAndTheFormStartsWithLows)
{
    AlertsPane& p = pane();
    EXPECT_FALSE(shown(p.noticeSection())) << "permission allowed, demo off";
    // The notice section is hidden but still part of sections(), so the first section on screen is
    // at index 1.
    EXPECT_EQ(p.sections()[1]->header()->text(), "Lows");
    EXPECT_TRUE(rows().urgentLow->toggle().isChecked());
    EXPECT_EQ(rows().urgentLow->subtitle(), "Glucose at or below the urgent low limit");
    EXPECT_EQ(rows().urgentLowSoon->subtitle(), "When the trend would reach 55 mg/dL soon");
    EXPECT_TRUE(shown(rows().urgentLowLimit));
    EXPECT_EQ(rows().urgentLowLimit->titleLabel().text(), "Alert at or below");
    EXPECT_EQ(rows().urgentLowLimit->field().text(), "55");
    EXPECT_TRUE(shown(rows().urgentLowRepeat));
    EXPECT_EQ(rows().urgentLowRepeat->labels(),
              (QStringList{"Every 5 minutes", "Every 10 minutes", "Every 15 minutes", "Every 20 minutes",
                           "Every 30 minutes"}));
    EXPECT_FALSE(shown(rows().fallingRate)) << "rate alerts are off by default";
    EXPECT_TRUE(shown(rows().signalLossDelay));
    EXPECT_EQ(rows().signalLossDelay->picker().currentText(), "20 minutes");
    EXPECT_EQ(rows().sensorNotice->picker().currentText(), "24 hours before");
}

TEST_F(AlertsPaneTest, EveryRuleOffLeavesOnlyTheTogglesAndTheWarning)
{
    setAlerts([](AlertConfiguration& c) {
        c.urgentLow.isEnabled = c.urgentLowSoon.isEnabled = c.low.isEnabled = c.high.isEnabled = false;
        c.fallingFast.isEnabled = c.risingFast.isEnabled = c.signalLoss.isEnabled = c.sensorEnding.isEnabled = false;
    });
    AlertsPane& p = pane();
    std::size_t visible = 0;
    for (FormSection* section : p.sections()) {
        // The notice section is left out because its rows are not rules.
        if (shown(section) && section != p.noticeSection()) {
            visible += section->visibleRows().size();
        }
    }
    // One toggle for each of the eight rules switched off above; every limit, repeat, rate and
    // delay row has gone.
    EXPECT_EQ(visible, 8u);
    EXPECT_EQ(rows().urgentLow->subtitle(), "Off. Not recommended.");
}

TEST_F(AlertsPaneTest, TurningUrgentLowOffAsksFirstAndOnNever)
{
    AlertsPane& p = pane();
    rows().urgentLow->toggle().click();
    rig.settle();
    // The click only opens the question. Until it is answered, both the stored rule and the switch
    // must stay on, so that the pane never shows a state that was not saved.
    ASSERT_NE(p.confirmation(), nullptr);
    EXPECT_EQ(p.confirmation()->text(), "Turn off urgent low alerts?");
    EXPECT_EQ(p.confirmation()->informativeText(),
              "Quarnel Brenlowe would no longer alert you when glucose is at or below 55 mg/dL. This is the alert "
              "that matters most; CGM makers keep it on at all times.");
    EXPECT_TRUE(alerts().urgentLow.isEnabled);
    EXPECT_TRUE(rows().urgentLow->toggle().isChecked()) << "the switch stays on until answered";

    button(p.confirmation(), "Keep On")->click();
    rig.settle();
    EXPECT_EQ(p.confirmation(), nullptr);
    // Compares the whole configuration, so a change to any other rule would show up too.
    EXPECT_EQ(alerts(), AlertConfiguration::standard) << "Keep On changes nothing";

    rows().urgentLow->toggle().click();
    rig.settle();
    ASSERT_NE(p.confirmation(), nullptr);
    button(p.confirmation(), "Turn Off")->click();
    rig.settle();
    EXPECT_FALSE(alerts().urgentLow.isEnabled);
    EXPECT_FALSE(rows().urgentLow->toggle().isChecked());
    EXPECT_FALSE(shown(rows().urgentLowRepeat));
    EXPECT_EQ(rows().urgentLow->subtitle(), "Off. Not recommended.");
    // Both urgent low rules use this limit, so its row stays while either is on. Only its title
    // changes, from "Alert at or below" to "Urgent low limit".
    EXPECT_TRUE(shown(rows().urgentLowLimit)) << "urgent low soon still names the limit";
    EXPECT_EQ(rows().urgentLowLimit->titleLabel().text(), "Urgent low limit");

    rows().urgentLow->toggle().click();
    rig.settle();
    EXPECT_EQ(p.confirmation(), nullptr) << "switching on never asks";
    EXPECT_TRUE(alerts().urgentLow.isEnabled);

    // Written through the settings, which bypasses the question that the switch would ask.
    setAlerts([](AlertConfiguration& c) { c.urgentLow.isEnabled = c.urgentLowSoon.isEnabled = false; });
    EXPECT_FALSE(shown(rows().urgentLowLimit)) << "with both off the limit row goes";
}

TEST_F(AlertsPaneTest, LimitsInMmolFollowTheUnitAndReturnWithoutAnEditWritesNothing)
{
    rig.settings().setUnitPreference(corla::GlucoseUnitPreference::mmolL);
    pane();
    ThresholdRow& limit = *rows().urgentLowLimit;
    // 55 / 18.0182 is 3.05, shown as 3.1. Converting the shown text back would give 3.1 × 18.0182
    // = 55.86, so an untouched field must not be written.
    EXPECT_EQ(limit.field().text(), "3.1");
    EXPECT_EQ(limit.unitLabel().text(), "mmol/L");
    EXPECT_EQ(rows().urgentLowSoon->subtitle(), "When the trend would reach 3.1 mmol/L soon");

    limit.field().setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&limit.field(), &press);
    // Leaving the field is a second occasion to commit, after Return, and it must not write the
    // rounded value either.
    limit.field().clearFocus();
    rig.settle();
    EXPECT_EQ(alerts().urgentLow.threshold, 55) << "55 stays 55, not 55.86";

    // Steps from the displayed 3.1 to 3.2, which is stored unrounded as 57.658 mg/dL.
    emit limit.stepper().increment();
    rig.settle();
    EXPECT_NEAR(alerts().urgentLow.threshold, 3.2 * 18.0182, 1e-9);
    EXPECT_EQ(limit.field().text(), "3.2");

    limit.field().setText("abc");
    // setText() clears QLineEdit's modified flag; setting it again makes the text look typed by a
    // user.
    limit.field().setModified(true);
    limit.commitText();
    EXPECT_NEAR(alerts().urgentLow.threshold, 3.2 * 18.0182, 1e-9) << "text that is no number changes nothing";
    EXPECT_TRUE(shown(&limit.note()));
    EXPECT_EQ(limit.field().text(), "3.2");

    // 9 mmol/L is about 162 mg/dL, far above the bound. The limit must stay below low at 70, so 69
    // is stored, and 69 / 18.0182 = 3.83 appears as 3.8 in the note.
    limit.field().setText("9");
    limit.commitText();
    EXPECT_EQ(alerts().urgentLow.threshold, 69) << "the upper bound, while low stays at 70";
    EXPECT_EQ(limit.note().text(), "The highest this limit can be is 3.8 mmol/L.");
    EXPECT_FALSE(limit.stepper().canIncrement());

    rig.settings().setUnitPreference(corla::GlucoseUnitPreference::mgdL);
    rig.settle();
    EXPECT_EQ(limit.field().text(), "69");
    EXPECT_EQ(rows().fallingRate->labels().front(), "1 mg/dL per minute");
    EXPECT_EQ(alerts().urgentLow.threshold, 69) << "stored values stay in mg/dL";
}

TEST_F(AlertsPaneTest, PickersWriteTheirChoiceAndKeepAStoredValueOutsideTheList)
{
    setAlerts([](AlertConfiguration& c) {
        // 1200 seconds are 20 minutes, which the regular list of eight lacks. The picker adds it
        // as a ninth entry, so opening the pane does not alter a stored value.
        c.low.repeatInterval = 1200;
        c.fallingFast.isEnabled = true;
        c.fallingFast.threshold = 2.2;
    });
    pane();
    EXPECT_EQ(rows().lowRepeat->choices().size(), 9u);
    EXPECT_EQ(rows().lowRepeat->picker().currentText(), "Every 20 minutes");
    EXPECT_EQ(rows().fallingRate->choices().size(), 8u);
    EXPECT_EQ(rows().fallingRate->picker().currentText(), "2.2 mg/dL per minute");

    rows().lowRepeat->choose(0);
    rig.settle();
    EXPECT_EQ(alerts().low.repeatInterval, std::nullopt) << "Don’t repeat stores none";
    // With the stored value back among the regular choices, the extra entry disappears and eight
    // remain.
    EXPECT_EQ(rows().lowRepeat->choices().size(), 8u);

    rows().fallingRate->choose(rows().fallingRate->choices().size() - 1);
    rig.settle();
    EXPECT_EQ(alerts().fallingFast.threshold, 5);
    // Entry 5 is an hour, stored in seconds as 3600.
    rows().signalLossDelay->choose(5);
    rig.settle();
    EXPECT_EQ(alerts().signalLoss.delay, 3600);
}

TEST_F(AlertsPaneTest, NoticesFollowPermissionAndDemoMode)
{
    struct Case {
        Status status;
        bool demo;
        std::optional<QString> permissionTitle;
    };
    // The cases cover neither notice, each one alone and, with notDetermined, both together. An
    // unknown status brings up no permission notice, just like an allowed one.
    const Case cases[] = {
        {Status::allowed, false, std::nullopt},
        {Status::unknown, false, std::nullopt},
        {Status::notDetermined, true, QString("Allow notifications")},
        {Status::denied, false, QString("Notifications are off for Quarnel Brenlowe")},
        {Status::allowed, true, std::nullopt},
    };
    for (const Case& c : cases) {
        // Without this, pane() would return the window built for the previous case, and the new
        // permission would go untested.
        rig.view.reset();
        rig.permission = NotificationPermission::preview(c.status);
        rig.settings().setDemoModeEnabled(c.demo);
        AlertsPane& p = pane();
        SCOPED_TRACE(static_cast<int>(c.status));
        // The section appears as soon as one of its two notices does and hides when both are
        // absent.
        EXPECT_EQ(shown(p.noticeSection()), c.demo || c.permissionTitle.has_value());
        EXPECT_EQ(shown(p.permissionNotice()), c.permissionTitle.has_value());
        if (c.permissionTitle) {
            EXPECT_EQ(p.permissionNotice()->title(), *c.permissionTitle);
        }
        EXPECT_EQ(shown(p.demoNotice()), c.demo);
    }
}

} // namespace
