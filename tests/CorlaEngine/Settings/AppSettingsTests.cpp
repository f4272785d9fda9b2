/*
 * Checks how settings travel between the getters and setters, a key-value storage and the login
 * item. Most tests build AppSettings over an in-memory storage that lists the key of each write,
 * together with a fake login item. They can then compare the value a getter gives, the form it is
 * stored in, and which writes were made in which order. SignalCount adds how often a change was
 * announced. The last test uses the JSON file storage instead, to follow values from one settings
 * object to the next.
 */
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Settings/EphemeralSettingsStorage.h"
#include "CorlaEngine/Settings/InMemoryLoginItem.h"
#include "CorlaEngine/Settings/JsonSettingsStorage.h"

#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CorlaEngine;
using Key = AppSettings::Key;

namespace {

// Counts the emissions of one signal.
struct SignalCount {
    // The connected lambda keeps a pointer to this counter, and the connection ends with the
    // settings object, not with the counter. A counter must therefore not be copied or moved to
    // another place, and the signal must not fire after it is gone.
    template <typename Signal>
    SignalCount(AppSettings* settings, Signal signal)
    {
        // The settings object is both sender and context, so on a single thread the lambda runs
        // inside the emit and the count is current as soon as a setter returns.
        QObject::connect(settings, signal, settings, [this] { ++value; });
    }
    int count() const { return value; }
    int value = 0;
};

// The storage and login item are shared with the settings object, so a test can inspect them or
// change them behind its back.
struct Fixture {
    std::shared_ptr<EphemeralSettingsStorage> storage;
    std::shared_ptr<InMemoryLoginItem> login;
    std::unique_ptr<AppSettings> settings;
};

Fixture make(std::map<std::string, SettingsValue> values = {}, LoginItemStatus status = LoginItemStatus::disabled)
{
    Fixture f;
    // The values are in place before AppSettings is built, so they act like settings left by an
    // earlier run.
    f.storage = std::make_shared<EphemeralSettingsStorage>(std::move(values));
    f.login = std::make_shared<InMemoryLoginItem>(status);
    f.settings = std::make_unique<AppSettings>(f.storage, f.login);
    return f;
}

} // namespace

TEST(AppSettings, EmptyStoreGivesEveryDefaultAndWritesNothing)
{
    auto f = make();
    const AppSettings& s = *f.settings;
    EXPECT_EQ(s.unitPreference(), corla::GlucoseUnitPreference::automatic);
    EXPECT_EQ(s.chartSpan(), ChartSpan::twelveHours);
    EXPECT_EQ(s.alerts(), AlertConfiguration::standard);
    EXPECT_TRUE(s.showsMenuBarItem());
    EXPECT_EQ(s.menuBarStyle(), MenuBarStyle::valueAndArrow);
    EXPECT_EQ(s.menuBarTint(), MenuBarTint::color);
    EXPECT_TRUE(s.showsDockIcon());
    EXPECT_TRUE(s.showsValueOnDockIcon());
    EXPECT_TRUE(s.showsFloatingWidget());
    EXPECT_EQ(s.widgetSize(), WidgetSize::small);
    EXPECT_EQ(s.widgetSkin(), WidgetSkin::glass);
    EXPECT_EQ(s.widgetLevel(), WidgetLevel::floating);
    EXPECT_FALSE(s.widgetPosition());
    EXPECT_FALSE(s.isDemoModeEnabled());
    EXPECT_EQ(s.demoScenario(), corla::DemoScenario::steady);
    EXPECT_FALSE(s.selectedPatientID());
    EXPECT_FALSE(s.hasCompletedOnboarding());
    EXPECT_FALSE(s.launchAtLoginError());
    // Defaults are given without being stored. A missing key therefore keeps meaning that the
    // default applies.
    EXPECT_TRUE(f.storage->writes().empty());
    EXPECT_TRUE(f.storage->values().empty());
}

TEST(AppSettings, StoredValuesAreReadByKindAndBadOnesGiveDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // holds receives settings built over the stored values and tells whether the getter under test
    // gives the expected result.
    struct Case {
        const char* name;
        std::map<std::string, SettingsValue> stored;
        std::function<bool(const AppSettings&)> holds;
    };
    // A stored value counts only if it has the expected kind and an accepted value; nothing is
    // converted. The integer 3 is a chart span but 5 is not, and the text "6" is not read as 6.
    // The integer 0 does not switch the floating widget off, so its default of true remains. A
    // position needs exactly two finite numbers. An empty patient id, however, is kept as an id
    // and is not treated as absent.
    const std::vector<Case> cases = {
        {"chartSpan 3", {{"chartSpan", std::int64_t{3}}}, [](auto& s) { return s.chartSpan() == ChartSpan::threeHours; }},
        {"chartSpan 5", {{"chartSpan", std::int64_t{5}}}, [](auto& s) { return s.chartSpan() == ChartSpan::twelveHours; }},
        {"chartSpan \"6\"", {{"chartSpan", std::string("6")}}, [](auto& s) { return s.chartSpan() == ChartSpan::twelveHours; }},
        {"menuBarStyle valueOnly", {{"menuBarStyle", std::string("valueOnly")}},
         [](auto& s) { return s.menuBarStyle() == MenuBarStyle::valueOnly; }},
        {"menuBarStyle VALUEONLY", {{"menuBarStyle", std::string("VALUEONLY")}},
         [](auto& s) { return s.menuBarStyle() == MenuBarStyle::valueAndArrow; }},
        {"unit mmolL", {{"unitPreference", std::string("mmolL")}},
         [](auto& s) { return s.unitPreference() == corla::GlucoseUnitPreference::mmolL; }},
        {"bool as integer", {{"showsFloatingWidget", std::int64_t{0}}}, [](auto& s) { return s.showsFloatingWidget(); }},
        {"bool as string", {{"isDemoModeEnabled", std::string("true")}}, [](auto& s) { return !s.isDemoModeEnabled(); }},
        {"scenario", {{"demoScenario", std::string("urgentLow")}},
         [](auto& s) { return s.demoScenario() == corla::DemoScenario::urgentLow; }},
        {"position", {{"widgetPosition", std::vector<double>{12.5, -40}}},
         [](auto& s) { return s.widgetPosition() == AppSettings::Point{12.5, -40}; }},
        {"position of one", {{"widgetPosition", std::vector<double>{1}}}, [](auto& s) { return !s.widgetPosition(); }},
        {"position of three", {{"widgetPosition", std::vector<double>{1, 2, 3}}}, [](auto& s) { return !s.widgetPosition(); }},
        {"position with NaN", {{"widgetPosition", std::vector<double>{nan, 2}}}, [](auto& s) { return !s.widgetPosition(); }},
        {"position with inf", {{"widgetPosition", std::vector<double>{1, inf}}}, [](auto& s) { return !s.widgetPosition(); }},
        {"position as string", {{"widgetPosition", std::string("1,2")}}, [](auto& s) { return !s.widgetPosition(); }},
        {"empty patient id", {{"selectedPatientID", std::string()}},
         [](auto& s) { return s.selectedPatientID() == std::optional<std::string>(""); }},
        {"alerts not JSON", {{"alerts", QByteArray("{not json")}}, [](auto& s) { return s.alerts() == AlertConfiguration::standard; }},
        {"alerts as string", {{"alerts", std::string("{}")}}, [](auto& s) { return s.alerts() == AlertConfiguration::standard; }},
    };
    for (const auto& c : cases) {
        auto f = make(c.stored);
        EXPECT_TRUE(c.holds(*f.settings)) << c.name;
        // A bad value also stays in the storage as it was: falling back to the default does not
        // replace it.
        EXPECT_TRUE(f.storage->writes().empty()) << c.name << ": reading wrote back";
    }
}

TEST(AppSettings, StoredAlertConfigurationIsRead)
{
    AlertConfiguration configuration = AlertConfiguration::standard;
    // Two fields are moved away from the standard configuration, so a silent fallback to the
    // defaults cannot pass this test.
    configuration.high.threshold = 300;
    configuration.fallingFast.isEnabled = true;
    auto f = make({{"alerts", QByteArray::fromStdString(configuration.toJSON().dump())}});
    EXPECT_EQ(f.settings->alerts(), configuration);
}

TEST(AppSettings, BothSurfacesHiddenInStoreTurnsMenuBarItemOn)
{
    // At least one of the menu bar item and the Dock icon has to be shown. When the store hides
    // both, the menu bar item is the one switched on, and the correction is stored under that key
    // alone; the Dock icon stays hidden.
    auto f = make({{"showsMenuBarItem", false}, {"showsDockIcon", false}});
    EXPECT_TRUE(f.settings->showsMenuBarItem());
    EXPECT_FALSE(f.settings->showsDockIcon());
    EXPECT_EQ(std::get<bool>(*f.storage->object("showsMenuBarItem")), true);
    EXPECT_EQ(std::get<bool>(*f.storage->object("showsDockIcon")), false);
    EXPECT_EQ(f.storage->writes(), std::vector<std::string>{"showsMenuBarItem"});
}

TEST(AppSettings, HidingTheLastSurfaceBringsTheOtherBack)
{
    // Only the Dock icon is visible at the start, through its default of true, so hiding it would
    // leave neither surface.
    auto f = make({{"showsMenuBarItem", false}});
    SignalCount menuBar(f.settings.get(), &AppSettings::showsMenuBarItemChanged);
    SignalCount dock(f.settings.get(), &AppSettings::showsDockIconChanged);
    f.settings->setShowsDockIcon(false);
    EXPECT_FALSE(f.settings->showsDockIcon());
    EXPECT_TRUE(f.settings->showsMenuBarItem());
    // The order matters here: the requested change is written first, then the correction it
    // forces. Each of the two signals fires once.
    EXPECT_EQ(f.storage->writes(), (std::vector<std::string>{"showsDockIcon", "showsMenuBarItem"}));
    EXPECT_EQ(menuBar.count(), 1);
    EXPECT_EQ(dock.count(), 1);

    // With the Dock icon shown, hiding the menu bar item touches nothing else.
    auto g = make();
    g.settings->setShowsMenuBarItem(false);
    EXPECT_EQ(g.storage->writes(), std::vector<std::string>{"showsMenuBarItem"});
    EXPECT_TRUE(g.settings->showsDockIcon());
}

TEST(AppSettings, SameValueWritesAgainWithoutSignal)
{
    auto f = make();
    SignalCount style(f.settings.get(), &AppSettings::menuBarStyleChanged);
    // valueAndArrow is already the default, so the held value does not change and no signal fires.
    // The write still happens and turns an implied default into a stored choice.
    f.settings->setMenuBarStyle(MenuBarStyle::valueAndArrow);
    EXPECT_EQ(style.count(), 0);
    EXPECT_EQ(f.storage->writes(), std::vector<std::string>{"menuBarStyle"});
    f.settings->setMenuBarStyle(MenuBarStyle::arrowOnly);
    EXPECT_EQ(style.count(), 1);
    EXPECT_EQ(std::get<std::string>(*f.storage->object("menuBarStyle")), "arrowOnly");
}

TEST(AppSettings, StoredFormsOfEachKind)
{
    auto f = make();
    auto& s = *f.settings;
    s.setChartSpan(ChartSpan::twentyFourHours);
    s.setUnitPreference(corla::GlucoseUnitPreference::mmolL);
    s.setWidgetPosition(AppSettings::Point{3.5, 4});
    s.setSelectedPatientID(std::string("abc"));
    s.setDemoScenario(corla::DemoScenario::signalLoss);
    // The chart span is stored as its number of hours, so twentyFourHours becomes 24, while the
    // unit and the scenario are stored by name.
    EXPECT_EQ(std::get<std::int64_t>(*f.storage->object("chartSpan")), 24);
    EXPECT_EQ(std::get<std::string>(*f.storage->object("unitPreference")), "mmolL");
    EXPECT_EQ(std::get<std::vector<double>>(*f.storage->object("widgetPosition")), (std::vector<double>{3.5, 4}));
    EXPECT_EQ(std::get<std::string>(*f.storage->object("selectedPatientID")), "abc");
    EXPECT_EQ(std::get<std::string>(*f.storage->object("demoScenario")), "signalLoss");

    // Clearing an optional setting removes its key instead of storing an empty value, which keeps
    // "no patient" distinct from an empty patient id.
    s.setWidgetPosition(std::nullopt);
    s.setSelectedPatientID(std::nullopt);
    EXPECT_FALSE(f.storage->object("widgetPosition"));
    EXPECT_FALSE(f.storage->object("selectedPatientID"));
}

TEST(AppSettings, AlertsAreValidatedAgainstTheHeldConfigurationAndWrittenOnce)
{
    auto f = make();
    SignalCount spy(f.settings.get(), &AppSettings::alertsChanged);
    AlertConfiguration edited = AlertConfiguration::standard;
    edited.low.threshold = 20; // below its allowed range
    // A fresh settings object holds the standard configuration, so validating against it here
    // gives the result the setter should reach.
    const AlertConfiguration expected = edited.validated(AlertConfiguration::standard);
    // Guards the test itself: if validation left the threshold of 20 alone, the checks below could
    // not tell a validating setter from one that merely stores its argument.
    ASSERT_NE(expected, edited);
    f.settings->setAlerts(edited);
    EXPECT_EQ(f.settings->alerts(), expected);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(f.storage->writes(), std::vector<std::string>{"alerts"});
    // The stored bytes are decoded separately, to show that the corrected configuration was
    // written and not the one handed in.
    const auto blob = std::get<QByteArray>(*f.storage->object("alerts"));
    EXPECT_EQ(AlertConfiguration::fromJSONText(blob.toStdString()).value(), expected);
}

TEST(AppSettings, LaunchAtLoginFollowsTheLoginItem)
{
    // Waiting for approval counts as on: asking for on again does not call the item.
    auto pending = make({}, LoginItemStatus::requiresApproval);
    EXPECT_TRUE(pending.settings->launchesAtLogin());
    pending.settings->setLaunchesAtLogin(true);
    EXPECT_EQ(pending.login->setEnabledCount(), 0);

    auto f = make();
    SignalCount status(f.settings.get(), &AppSettings::launchAtLoginStatusChanged);
    // With a failure set, the fake login item refuses the switch: the status stays off and the
    // error text is kept for display.
    f.login->setFailure(LoginItemError{"The autostart folder is read-only."});
    f.settings->setLaunchesAtLogin(true);
    EXPECT_EQ(f.settings->launchAtLoginError(), QStringLiteral("The autostart folder is read-only."));
    EXPECT_FALSE(f.settings->launchesAtLogin());
    EXPECT_EQ(status.count(), 1) << "a failed toggle still tells readers to read again";

    // The status changes without the settings object being involved, and it takes a refresh to
    // pick that up. A refresh is no new attempt, so the message of the last failed one must
    // survive it.
    f.login->setStatus(LoginItemStatus::unavailable);
    f.settings->refreshLaunchAtLogin();
    EXPECT_EQ(f.settings->launchAtLoginStatus(), LoginItemStatus::unavailable);
    EXPECT_TRUE(f.settings->launchAtLoginError()) << "a refresh leaves the error";

    f.login->setFailure(std::nullopt);
    // A successful switch clears the earlier error and replaces the unavailable status with
    // enabled.
    f.settings->setLaunchesAtLogin(true);
    EXPECT_FALSE(f.settings->launchAtLoginError());
    EXPECT_EQ(f.settings->launchAtLoginStatus(), LoginItemStatus::enabled);
}

TEST(AppSettings, ResolvedUnitAndPreview)
{
    auto f = make();
    // Under the automatic preference the unit passed in decides, with mg/dL when there is none. An
    // explicit preference overrides the unit passed in, as the mmolL case below shows.
    EXPECT_EQ(f.settings->resolvedUnit(std::nullopt), corla::GlucoseUnit::mgdL);
    EXPECT_EQ(f.settings->resolvedUnit(corla::GlucoseUnit::mmolL), corla::GlucoseUnit::mmolL);
    f.settings->setUnitPreference(corla::GlucoseUnitPreference::mmolL);
    EXPECT_EQ(f.settings->resolvedUnit(corla::GlucoseUnit::mgdL), corla::GlucoseUnit::mmolL);

    auto preview = AppSettings::preview();
    EXPECT_FALSE(preview->launchesAtLogin());
    preview->setLaunchesAtLogin(true);
    EXPECT_EQ(preview->launchAtLoginStatus(), LoginItemStatus::enabled);
    EXPECT_FALSE(preview->launchAtLoginError());
}

TEST(AppSettings, SettingsSurviveARestartInTheSettingsFile)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.file("config/Quarnel Brenlowe/settings.json");
    AlertConfiguration alerts = AlertConfiguration::standard;
    alerts.high.threshold = 280;
    {
        // The first settings object and its storage are gone before the second pair is built, and
        // the two share no object but the path, so the values can only come back through the file.
        AppSettings settings(std::make_shared<JsonSettingsStorage>(path), std::make_shared<InMemoryLoginItem>());
        settings.setChartSpan(ChartSpan::sixHours);
        settings.setAlerts(alerts);
        // The coordinates are compared exactly after the reload, so the sign and the fraction of
        // -12.25 must both come through the JSON text unchanged.
        settings.setWidgetPosition(AppSettings::Point{-12.25, 900});
        // The menu bar item is still shown by default, so hiding the Dock icon forces no
        // correction here.
        settings.setShowsDockIcon(false);
        settings.setSelectedPatientID(std::string("p-1"));
        settings.setHasCompletedOnboarding(true);
    }
    AppSettings again(std::make_shared<JsonSettingsStorage>(path), std::make_shared<InMemoryLoginItem>());
    EXPECT_EQ(again.chartSpan(), ChartSpan::sixHours);
    EXPECT_EQ(again.alerts(), alerts);
    EXPECT_EQ(again.widgetPosition(), (AppSettings::Point{-12.25, 900}));
    EXPECT_FALSE(again.showsDockIcon());
    EXPECT_EQ(again.selectedPatientID(), std::optional<std::string>("p-1"));
    EXPECT_TRUE(again.hasCompletedOnboarding());
}
