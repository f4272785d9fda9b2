// The General pane over a real store: the unit and its sample, the target range, the chart
// span and the login item over a real autostart folder.
#include "FeatureSettings/support/SettingsRig.h"

#include "CorlaEngine/Settings/EphemeralSettingsStorage.h"
#include "CorlaEngine/Settings/InMemoryLoginItem.h"
#include "CorlaEngine/Settings/SystemLoginItem.h"
#include "FeatureSettings/Panes/GeneralPane.h"
#include "FeatureSettings/Panes/GeneralPaneText.h"
#include "TestSupport/Locales.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace FeatureSettings;
using namespace FeatureSettingsTests;
using CorlaEngine::LoginItemStatus;
using corla::GlucoseUnit;

namespace {

using TestSupport::english;

// The range is given in mg/dL whatever the account unit is: the mmol/L cases below also start from
// 70 to 180 and expect 3.9 to 10.0. An empty accountUnit stands for an account that names no unit.
corla::Patient personWith(std::optional<GlucoseUnit> accountUnit, corla::TargetRange range = {70, 180})
{
    corla::Patient p = StoreTest::person();
    p.accountUnit = accountUnit;
    p.targetRange = range;
    return p;
}

/// The rig's settings over `loginItem`, and its window built anew over them.
void useLoginItem(SettingsRig& rig, std::shared_ptr<CorlaEngine::LoginItem> loginItem)
{
    rig.h.store.reset(); // it holds the settings
    // Assigning here destroys the previous settings object, so nothing may still refer to it at
    // this point. The new one starts on a fresh ephemeral storage, so no choice from the old
    // settings carries over.
    rig.h.settings = std::make_unique<CorlaEngine::AppSettings>(std::make_shared<CorlaEngine::EphemeralSettingsStorage>(),
                                                                std::move(loginItem));
    // The store has to exist before the window that shows it. Since the window is replaced,
    // callers take their pane reference only after this function returns.
    rig.h.make();
    rig.make();
}

} // namespace

TEST(GeneralPaneText, AutomaticLabelRangeAndFooter)
{
    // No person and a person without an account unit give the same bare label. The unit appears in
    // brackets only once the account names one.
    EXPECT_EQ(GeneralPaneText::automaticUnitLabel(std::nullopt), "Automatic");
    EXPECT_EQ(GeneralPaneText::automaticUnitLabel(personWith(std::nullopt)), "Automatic");
    EXPECT_EQ(GeneralPaneText::automaticUnitLabel(personWith(GlucoseUnit::mmolL)), "Automatic (mmol/L)");
    EXPECT_EQ(GeneralPaneText::automaticUnitLabel(personWith(GlucoseUnit::mgdL)), "Automatic (mg/dL)");

    struct Case {
        corla::TargetRange range;
        GlucoseUnit unit;
        QLocale locale;
        const char* text;
    };
    // 70 mg/dL divided by about 18 is 3.9 mmol/L and 180 gives 10.0, where the zero after the
    // separator is kept. The German case changes the separator alone. The limits are joined by an
    // en dash, so a plain hyphen would fail.
    for (const Case& c : {Case{{70, 180}, GlucoseUnit::mgdL, english, "70\u2013180 mg/dL"},
                          Case{{70, 180}, GlucoseUnit::mmolL, english, "3.9\u201310.0 mmol/L"},
                          Case{{70, 180}, GlucoseUnit::mmolL, QLocale(QLocale::German), "3,9\u201310,0 mmol/L"},
                          Case{{40, 400}, GlucoseUnit::mgdL, english, "40\u2013400 mg/dL"}}) {
        EXPECT_EQ(GeneralPaneText::rangeText(c.range, c.unit, c.locale), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(GeneralPaneText::startupFooter(LoginItemStatus::enabled),
              "Readings and alerts only arrive while Quarnel Brenlowe is open.");
    // Waiting for approval shares its footer with the off state, and only the unavailable state
    // has to read differently from it. These two checks compare texts with each other, so the
    // disabled wording can change without breaking them.
    EXPECT_EQ(GeneralPaneText::startupFooter(LoginItemStatus::requiresApproval),
              GeneralPaneText::startupFooter(LoginItemStatus::disabled));
    EXPECT_NE(GeneralPaneText::startupFooter(LoginItemStatus::unavailable),
              GeneralPaneText::startupFooter(LoginItemStatus::disabled));
}

TEST(GeneralPane, RangeShowsAPlausiblePersonalRangeElseTheStandardOne)
{
    SettingsRig rig;
    rig.make();
    auto& pane = rig.pane<GeneralPane>(SettingsPane::general);
    struct Case {
        corla::TargetRange range;
        const char* shown;
    };
    // Each limit is tried on both sides. 40 and 400 are still accepted, while 39 and 401 are not.
    // A width of 10 (100 to 110) passes and a width of 9 (100 to 109) does not. A refused range is
    // replaced as a whole: 39 to 180 shows 70 to 180, not 40 to 180.
    for (const Case& c : {Case{{40, 400}, "40\u2013400 mg/dL"}, Case{{39, 180}, "70\u2013180 mg/dL"},
                          Case{{70, 401}, "70\u2013180 mg/dL"}, Case{{100, 109}, "70\u2013180 mg/dL"},
                          Case{{100, 110}, "100\u2013110 mg/dL"}}) {
        // The same store and pane take all five people in turn, so the label must also leave the
        // standard range again: after three refused ranges, 100 to 110 has to appear.
        rig.store().applyFeed(StoreTest::feed(StoreTest::t0 - 60, 1, personWith(GlucoseUnit::mgdL, c.range)));
        rig.settle();
        EXPECT_EQ(pane.rangeLabel().text(), QString::fromUtf8(c.shown)) << c.range.low << "–" << c.range.high;
    }
}

TEST(GeneralPane, UnitChoiceRedrawsTheSampleAndRangeAtOnce)
{
    SettingsRig rig;
    rig.make();
    auto& pane = rig.pane<GeneralPane>(SettingsPane::general);
    EXPECT_EQ(pane.unitPicker().itemText(0), "Automatic") << "nobody followed yet";
    EXPECT_EQ(pane.sampleRow().label()->property("text").toString(), "Example");
    // With nobody followed the sample still carries a value, which is why its row is labelled as
    // an example.
    EXPECT_TRUE(pane.sampleReadout().mgdL.has_value());

    rig.store().applyFeed(StoreTest::feed(StoreTest::t0 - 60, 12, personWith(GlucoseUnit::mmolL), std::nullopt, 144));
    rig.settle();
    EXPECT_EQ(pane.unitPicker().itemText(0), "Automatic (mmol/L)");
    EXPECT_EQ(pane.sampleRow().label()->property("text").toString(), "Latest reading");
    // The readout keeps the value in mg/dL and holds the display unit beside it, so 144 stays 144
    // while the unit turns to mmol/L.
    EXPECT_EQ(pane.sampleReadout().mgdL, 144);
    EXPECT_EQ(pane.sampleReadout().unit, GlucoseUnit::mmolL);
    EXPECT_EQ(pane.rangeLabel().text(), QString::fromUtf8("3.9\u201310.0 mmol/L"));

    // A Qt combo box does not emit activated when code sets its index, only when the user picks an
    // entry, so the test emits the signal itself. Index 1 is mg/dL.
    pane.unitPicker().setCurrentIndex(1);
    emit pane.unitPicker().activated(1);
    rig.settle();
    EXPECT_EQ(rig.settings().unitPreference(), corla::GlucoseUnitPreference::mgdL);
    // The person's account still says mmol/L, so mg/dL here and in the range below shows that an
    // explicit choice wins over the account's unit.
    EXPECT_EQ(pane.sampleReadout().unit, GlucoseUnit::mgdL);
    EXPECT_EQ(pane.rangeLabel().text(), QString::fromUtf8("70\u2013180 mg/dL"));

    // Both directions are checked, without a settle() between them. The picker's signal writes
    // index 0 as three hours, then a change made in the settings moves the picker to index 3.
    emit pane.chartSpanPicker().activated(0);
    EXPECT_EQ(rig.settings().chartSpan(), CorlaEngine::ChartSpan::threeHours);
    rig.settings().setChartSpan(CorlaEngine::ChartSpan::twentyFourHours);
    EXPECT_EQ(pane.chartSpanPicker().currentIndex(), 3);
    EXPECT_EQ(pane.chartSpanPicker().segment(3).accessibleName(), "24 hours");
}

TEST(GeneralPane, StartupSectionShowsEachLoginItemState)
{
    SettingsRig rig;
    auto loginItem = std::make_shared<CorlaEngine::InMemoryLoginItem>();
    useLoginItem(rig, loginItem);
    auto& pane = rig.pane<GeneralPane>(SettingsPane::general);
    struct Case {
        LoginItemStatus status;
        bool on;
        bool enabled;
        bool approval;
    };
    // Waiting for approval counts as on, because the item is registered already. The switch is
    // locked only when login items are unavailable.
    for (const Case& c : {Case{LoginItemStatus::enabled, true, true, false},
                          Case{LoginItemStatus::disabled, false, true, false},
                          Case{LoginItemStatus::requiresApproval, true, true, true},
                          Case{LoginItemStatus::unavailable, false, false, false}}) {
        // The status changes underneath the settings, as it would outside the application, so they
        // are told to read it again before the pane is checked.
        loginItem->setStatus(c.status);
        rig.settings().refreshLaunchAtLogin();
        rig.settle();
        EXPECT_EQ(pane.loginSwitch().isChecked(), c.on) << static_cast<int>(c.status);
        EXPECT_EQ(pane.loginSwitch().isEnabled(), c.enabled);
        // isVisibleTo() tells whether the notice would show if the pane did, so the result doesn't
        // depend on the window being on screen.
        EXPECT_EQ(pane.approvalNotice().isVisibleTo(&pane), c.approval);
        EXPECT_FALSE(pane.errorNotice().isVisibleTo(&pane));
        EXPECT_EQ(pane.startupFooter().text(), GeneralPaneText::startupFooter(c.status));
    }
}

TEST(GeneralPane, OpenAtLoginWritesAndRemovesTheAutostartEntry)
{
    // The entry goes into a folder inside a temporary home, which keeps the user's real autostart
    // folder out of the test.
    TestSupport::TemporaryFolder home;
    const QString autostart = home.path() + QStringLiteral("/autostart");
    ASSERT_TRUE(QDir().mkpath(autostart));
    auto loginItem = std::make_shared<CorlaEngine::SystemLoginItem>(autostart, QStringLiteral("/usr/bin/quarnel-brenlowe"));
    SettingsRig rig;
    useLoginItem(rig, loginItem);
    auto& pane = rig.pane<GeneralPane>(SettingsPane::general);
    // An empty folder has to read as off. If the switch began on, the first click would remove the
    // entry instead of writing it and the checks below would mean the opposite.
    ASSERT_FALSE(pane.loginSwitch().isChecked());

    pane.loginSwitch().click();
    rig.settle();
    // The result is checked in three places: the file on disk, the status in the settings and the
    // switch.
    EXPECT_TRUE(QFile::exists(loginItem->entryPath()));
    EXPECT_EQ(rig.settings().launchAtLoginStatus(), LoginItemStatus::enabled);
    EXPECT_TRUE(pane.loginSwitch().isChecked());
    EXPECT_FALSE(pane.errorNotice().isVisibleTo(&pane));

    pane.loginSwitch().click();
    rig.settle();
    EXPECT_FALSE(QFile::exists(loginItem->entryPath()));
    EXPECT_FALSE(pane.loginSwitch().isChecked());
}

TEST(GeneralPane, AnAutostartFolderThatCantBeWrittenLeavesTheSwitchOffWithTheReason)
{
    // A folder without write permission; when the tests run with the right to write anywhere,
    // /proc, where nobody can create a file.
    TestSupport::TemporaryFolder home;
    QString folder = home.path() + QStringLiteral("/autostart");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Mode 0500 lets the owner list and enter the folder but not create a file in it.
    ASSERT_EQ(::chmod(folder.toLocal8Bit().constData(), 0500), 0);
    if (::access(folder.toLocal8Bit().constData(), W_OK) == 0) {
        folder = QStringLiteral("/proc");
    }
    auto loginItem = std::make_shared<CorlaEngine::SystemLoginItem>(folder, QStringLiteral("/usr/bin/quarnel-brenlowe"));
    SettingsRig rig;
    useLoginItem(rig, loginItem);
    auto& pane = rig.pane<GeneralPane>(SettingsPane::general);
    // The unwritable folder doesn't make the login item unavailable: the switch can still be
    // clicked, and the failure shows only when the change is tried.
    ASSERT_TRUE(pane.loginSwitch().isEnabled());
    pane.loginSwitch().click();
    rig.settle();
    EXPECT_FALSE(pane.loginSwitch().isChecked()) << "ends on the real state";
    EXPECT_EQ(rig.settings().launchAtLoginStatus(), LoginItemStatus::disabled);
    ASSERT_TRUE(pane.errorNotice().isVisibleTo(&pane));
    EXPECT_EQ(pane.errorNotice().title(), QString::fromUtf8("The login item wasn\u2019t changed"));
    EXPECT_FALSE(pane.errorNotice().message().isEmpty());
    // value_or() lets the comparison fail normally when no error is stored. The check for a
    // non-empty message comes first, so two missing messages can't pass as equal.
    EXPECT_EQ(pane.errorNotice().message(), rig.settings().launchAtLoginError().value_or(QString()));
    ::chmod((home.path() + QStringLiteral("/autostart")).toLocal8Bit().constData(), 0700);
}

TEST(GeneralPane, ARefusedChangeShowsTheSystemsReasonBesideTheApprovalNotice)
{
    SettingsRig rig;
    auto loginItem = std::make_shared<CorlaEngine::InMemoryLoginItem>(LoginItemStatus::requiresApproval);
    useLoginItem(rig, loginItem);
    auto& pane = rig.pane<GeneralPane>(SettingsPane::general);
    // While the failure is set the change is refused and the status stays at requiresApproval, so
    // the switch returns to on and both notices show together.
    loginItem->setFailure(CorlaEngine::LoginItemError{QStringLiteral("Permission denied")});
    pane.loginSwitch().click(); // off, refused
    rig.settle();
    EXPECT_TRUE(pane.loginSwitch().isChecked()) << "still registered";
    ASSERT_TRUE(pane.approvalNotice().isVisibleTo(&pane));
    ASSERT_TRUE(pane.errorNotice().isVisibleTo(&pane));
    EXPECT_EQ(pane.errorNotice().message(), "Permission denied");
    FormSection* startup = pane.sections().back();
    const std::vector<QWidget*> rows = startup->visibleRows();
    const auto approval = std::find(rows.begin(), rows.end(), &pane.approvalNotice());
    const auto error = std::find(rows.begin(), rows.end(), &pane.errorNotice());
    ASSERT_NE(approval, rows.end());
    // Vector iterators compare by position, so the smaller one belongs to the row further up.
    EXPECT_LT(approval, error) << "the approval notice comes first";

    // Approved meanwhile in the desktop's settings: showing the pane reads the status again.
    loginItem->setStatus(LoginItemStatus::enabled);
    // The pane is hidden first so that show() is a real change and raises a show event. The test
    // doesn't refresh the status itself, so the new value can only come from the pane being shown.
    pane.hide();
    pane.show();
    rig.settle();
    EXPECT_EQ(rig.settings().launchAtLoginStatus(), LoginItemStatus::enabled);
    EXPECT_FALSE(pane.approvalNotice().isVisibleTo(&pane));
}
