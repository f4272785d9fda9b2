/*
 * Checks the sentences on the last onboarding step: the summary of whose glucose is shown and
 * where, the notice about alerts, and the notice about the notification permission. Each text
 * comes from a function of its inputs alone, so tables of input and full expected wording are
 * enough and no window is built. The tables mainly fix which input wins when several apply and how
 * a sentence changes when parts of it are absent.
 */
#include "FeatureSettings/Onboarding/DoneStepText.h"

#include "FeatureSettings/support/ScriptedAccount.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace FeatureSettings;
using namespace FeatureSettings::DoneStepText;
using FeatureSettingsTests::person;

namespace {

using TestSupport::english;

// Sets only the four switches. Limits and delays keep their defaults, and the expected texts below
// depend on these: 55, 70 and 250 mg/dL, and 20 minutes without readings.
CorlaEngine::AlertConfiguration alerts(bool urgentLow, bool low, bool high, bool signalLoss)
{
    CorlaEngine::AlertConfiguration a;
    a.urgentLow.isEnabled = urgentLow;
    a.low.isEnabled = low;
    a.high.isEnabled = high;
    a.signalLoss.isEnabled = signalLoss;
    return a;
}

} // namespace

TEST(DoneStepSummary, NamesDemoDataOrTheFollowedPersonAndTheSurfaces)
{
    const std::vector<corla::Patient> two{person("a", "Ada", "Lovelace"), person("b", "Bo", "Berg")};
    struct Case {
        SummaryInput input;
        const char* expected;
    };
    // Demo data wins over a chosen person. With no choice, or with an identifier that is not in
    // the list ("gone"), the first person is named; with an empty list the sentence about
    // following is left out. The last three flags are menu bar, app icon and desktop widget, and
    // the list wording adapts to three, two or one of them.
    const std::vector<Case> cases{
        {{true, "b", two, true, true, true},
         "Quarnel Brenlowe is showing demo data. Sign in to LibreLinkUp in Settings whenever you’re ready. Glucose "
         "appears in the menu bar, the app icon, and a desktop widget."},
        {{false, std::nullopt, two, true, true, true},
         "Quarnel Brenlowe is following Ada Lovelace. Glucose appears in the menu bar, the app icon, and a desktop "
         "widget."},
        {{false, "b", two, true, false, false}, "Quarnel Brenlowe is following Bo Berg. Glucose appears in the menu bar."},
        {{false, "gone", two, false, true, false},
         "Quarnel Brenlowe is following Ada Lovelace. Glucose appears in the app icon."},
        {{false, std::nullopt, {}, true, false, true}, "Glucose appears in the menu bar and a desktop widget."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(summary(c.input, english).toStdString(), c.expected);
    }
}

TEST(DoneStepAlertNotice, WordsTheLimitsInTheUnitAndTheSignalLossDelay)
{
    struct Case {
        CorlaEngine::AlertConfiguration config;
        bool demo;
        corla::GlucoseUnit unit;
        Notice expected;
    };
    // The delay is in seconds: 2700 is 45 minutes, and 3900 is 65 minutes, which reads "1 hour, 5
    // minutes".
    auto loss45 = alerts(false, true, false, true);
    loss45.signalLoss.delay = 2700;
    auto loss65 = alerts(true, false, false, true);
    loss65.signalLoss.delay = 3900;
    // The unit appears once, after the last limit. A no-break space before it and a word joiner
    // after its slash keep number and unit on one line. The title depends on the three glucose
    // alerts: with signal loss alone it still says they are off, though the sentence about
    // readings stopping remains. With all alerts off, demo mode does not change the title.
    const std::vector<Case> cases{
        {alerts(true, true, true, true), false, corla::GlucoseUnit::mgdL,
         {"bell", "Alerts are on",
          "Urgent low at 55, low below 70, and high above 250\u00A0mg/\u2060dL. Also when readings stop for 20 minutes. Change "
          "them in Settings › Alerts."}},
        {alerts(true, true, true, false), true, corla::GlucoseUnit::mmolL,
         {"bell", "Alerts start when you sign in",
          "Urgent low at 3.1, low below 3.9, and high above 13.9\u00A0mmol/\u2060L. Change them in Settings › Alerts."}},
        {loss45, false, corla::GlucoseUnit::mgdL,
         {"bell", "Alerts are on",
          "Low below 70\u00A0mg/\u2060dL. Also when readings stop for 45 minutes. Change them in Settings › Alerts."}},
        {loss65, false, corla::GlucoseUnit::mgdL,
         {"bell", "Alerts are on",
          "Urgent low at 55\u00A0mg/\u2060dL. Also when readings stop for 1 hour, 5 minutes. Change them in Settings › Alerts."}},
        {alerts(false, false, false, true), false, corla::GlucoseUnit::mgdL,
         {"bell.slash", "Glucose alerts are off",
          "Also when readings stop for 20 minutes. Change them in Settings › Alerts."}},
        {alerts(false, false, false, false), true, corla::GlucoseUnit::mgdL,
         {"bell.slash", "Glucose alerts are off", "Change them in Settings › Alerts."}},
    };
    for (const Case& c : cases) {
        const Notice notice = alertNotice(c.config, c.demo, c.unit, english);
        EXPECT_EQ(notice.symbol, c.expected.symbol);
        EXPECT_EQ(notice.title, c.expected.title);
        EXPECT_EQ(notice.message.toStdString(), c.expected.message.toStdString());
    }
}

TEST(DoneStepNotificationNotice, AsksWhileNotAskedAndPointsToSettingsWhileOff)
{
    using Status = NotificationPermission::Status;
    // While the user has not been asked, the button requests permission directly; after a denial
    // it leads to the settings instead. `opensSettings` tells the two apart.
    const auto ask = notificationNotice(Status::notDetermined);
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->notice.title, "Allow notifications");
    EXPECT_EQ(ask->buttonLabel, "Allow Notifications…");
    EXPECT_FALSE(ask->opensSettings);
    const auto off = notificationNotice(Status::denied);
    ASSERT_TRUE(off);
    EXPECT_EQ(off->notice.symbol, "bell.slash");
    EXPECT_EQ(off->buttonLabel, "Open Notification Settings…");
    EXPECT_TRUE(off->opensSettings);
    EXPECT_FALSE(notificationNotice(Status::allowed));
    // An unknown status shows no notice, so nothing is claimed before the permission has been
    // read.
    EXPECT_FALSE(notificationNotice(Status::unknown));
}
