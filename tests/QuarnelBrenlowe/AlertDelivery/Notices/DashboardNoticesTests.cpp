#include "QuarnelBrenlowe/AlertDelivery/Notices/DashboardNotices.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaDesign/Views/ErrorBanner.h"
#include "Platform/Settings/DesktopSettings.h"
#include "QuarnelBrenlowe/AlertNotifier.h"

#include <QDir>

#include <gtest/gtest.h>

namespace QuarnelBrenlowe {
namespace {

using Kind = GlucoseAlertKind;
using Level = GlucoseAlert::InterruptionLevel;
using Card = NoticeCardModel::Kind;

GlucoseAlert alertOf(Kind kind, Level level, double start, std::optional<Kind> snoozeKind = {})
{
    return GlucoseAlert(GlucoseAlert::idFor(kind, start), kind, "t", "Glucose is 52 mg/dL.", std::nullopt, std::nullopt,
                        level, start, start, false, std::nullopt, snoozeKind);
}

DashboardNoticeInputs inputsWith(std::vector<GlucoseAlert> awaiting)
{
    DashboardNoticeInputs in;
    in.alertsAwaitingAnswer = std::move(awaiting);
    in.snoozeLengthText = [](const GlucoseAlert& a) -> std::optional<QString> {
        const auto length = AlertNotifier::snoozeLength(a.snoozeKind, CorlaEngine::AlertConfiguration::standard);
        if (!length) {
            return std::nullopt;
        }
        return AlertNotifier::snoozeLengthText(*length, QLocale(QStringLiteral("en_US")));
    };
    return in;
}

TEST(DashboardNotices, NothingAppliesNoCards)
{
    EXPECT_TRUE(dashboardNotices(inputsWith({}), {}).empty());
}

TEST(DashboardNotices, AllFourStackInOrderAndOnlyTheMostPressingAlertShows)
{
    DashboardNoticeInputs in = inputsWith({alertOf(Kind::urgentLow, Level::critical, 100), alertOf(Kind::high, Level::timeSensitive, 200)});
    in.deliveryNotice = AlertDeliveryNotice::off;
    in.showsAlarmSoundNotice = true;
    in.launchAtLoginNotice = LaunchAtLoginNotice{QStringLiteral("Permission denied")};
    const auto cards = dashboardNotices(in, {});
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0].kind, Card::answer);
    EXPECT_EQ(cards[0].key, "answer:urgentLow.100");
    EXPECT_EQ(cards[0].headline, "Urgent Low Glucose");
    EXPECT_EQ(cards[1].kind, Card::notifications);
    EXPECT_EQ(cards[1].buttons[0].title, "Open Notification Settings…");
    EXPECT_EQ(cards[2].kind, Card::alarmSound);
    EXPECT_EQ(cards[2].headline, "Alarms Can’t Be Heard");
    EXPECT_EQ(cards[3].kind, Card::openAtLogin);
    EXPECT_EQ(cards[3].message, "The system said: Permission denied");
    EXPECT_EQ(cards[3].buttons[1].title, "Try Again");
}

TEST(DashboardNotices, AnswerCardButtonsSnoozeTheSnoozeKindAndAnswerTheAlert)
{
    const GlucoseAlert loss = alertOf(Kind::signalLoss, Level::critical, 100, Kind::urgentLow);
    std::vector<std::string> calls;
    DashboardNoticeActions actions;
    actions.snooze = [&](Kind k) { calls.push_back("snooze " + std::string(rawValue(k))); };
    actions.answer = [&](const std::string& id) { calls.push_back("answer " + id); };
    const auto cards = dashboardNotices(inputsWith({loss}), actions);
    ASSERT_EQ(cards.size(), 1u);
    const auto& card = cards[0];
    EXPECT_EQ(card.headline, "No New Readings");
    EXPECT_EQ(card.symbol, "antenna.radiowaves.left.and.right.slash");
    EXPECT_EQ(card.tone, Kind::urgentLow);
    ASSERT_EQ(card.buttons.size(), 2u);
    EXPECT_EQ(card.buttons[0].title, "Snooze 15 min");
    EXPECT_EQ(card.buttons[0].help, "Silence urgent low alerts for 15 min");
    EXPECT_EQ(card.buttons[1].title, "OK");
    card.buttons[0].action();
    card.buttons[1].action();
    EXPECT_EQ(calls, (std::vector<std::string>{"snooze urgentLow", "answer signalLoss.100"}));

    // A kind without snooze offers OK alone; plain signal loss has no tone.
    const auto ending = dashboardNotices(inputsWith({alertOf(Kind::sensorEnding, Level::timeSensitive, 5)}), actions);
    ASSERT_EQ(ending[0].buttons.size(), 1u);
    EXPECT_EQ(ending[0].buttons[0].title, "OK");
    EXPECT_FALSE(dashboardNotices(inputsWith({alertOf(Kind::signalLoss, Level::critical, 5)}), actions)[0].tone);
}

TEST(DashboardNotices, SettingsOpenWithAFixedArgumentListPerDesktop)
{
    using Platform::SettingsPane;
    EXPECT_EQ(Platform::settingsCommand(SettingsPane::sound, "ubuntu:GNOME"),
              (Platform::SettingsCommand{"gnome-control-center", {"sound"}}));
    EXPECT_EQ(Platform::settingsCommand(SettingsPane::notifications, "KDE"),
              (Platform::SettingsCommand{"systemsettings", {"kcm_notifications"}}));
    EXPECT_EQ(Platform::settingsCommand(SettingsPane::notifications, "XFCE"),
              (Platform::SettingsCommand{"xfce4-notifyd-config", {}}));
    EXPECT_FALSE(Platform::settingsCommand(SettingsPane::sound, "sway; rm -rf ~"));
}

// Draws the notifications and alarm-sound cards as the dashboard shows them, for a person to
// look at (written under the build folder).
TEST(DashboardNotices, RendersTheBannerCards)
{
    DashboardNoticeInputs in = inputsWith({});
    in.deliveryNotice = AlertDeliveryNotice::off;
    in.showsAlarmSoundNotice = true;
    const auto cards = dashboardNotices(in, {});
    const QString folder = QDir::currentPath() + QStringLiteral("/notice-cards");
    for (const auto& scheme : {corla::ColorScheme::light, corla::ColorScheme::dark}) {
        for (const auto& card : cards) {
            corla::ErrorBanner banner = corla::ErrorBanner::notice(card.symbol, card.headline, card.message,
                                                                   corla::ErrorBanner::Style::banner,
                                                                   card.buttons[0].title, true, [] {});
            banner.width = 640;
            corla::RenderContext context;
            context.colorScheme = scheme;
            const QImage image = corla::OffscreenRenderer::render(banner, context, 2, std::nullopt,
                                                                  scheme == corla::ColorScheme::light ? QColor(236, 236, 240) : QColor(30, 30, 34));
            EXPECT_FALSE(image.isNull());
            EXPECT_TRUE(corla::OffscreenRenderer::writePng(
                image, folder + QStringLiteral("/%1-%2.png").arg(card.key.section(QLatin1Char(':'), 0, 0)).arg(
                                    scheme == corla::ColorScheme::light ? "light" : "dark")));
        }
    }
}

} // namespace
} // namespace QuarnelBrenlowe
