/*
 * Checks the dashboard's notice cards in two layers: dashboardNotices, which turns inputs into an
 * ordered list of card models, and DashboardNoticesView, which shows those models as widgets. The
 * view pulls its inputs through a function, so a test changes them first and then calls
 * inputsChanged. A card's key ties the layers together: the same key updates a widget in place, a
 * new key brings a new widget while the old one fades out. Fades run in real time, so tests wait
 * until isAnimating is false before they check final sizes. The last two tests measure drawn
 * pixels and card heights, and can also save pictures.
 */
#include "QuarnelBrenlowe/AlertDelivery/Notices/DashboardNotices.h"

#include "CorlaDesign/Foundation/ColorStyles.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Rendering/ButtonHost.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaEngine/GlucoseStore.h"
#include "CorlaEngine/Settings/EphemeralSettingsStorage.h"
#include "FeatureDashboard/DashboardView.h"
#include "Platform/Settings/DesktopSettings.h"
#include "QuarnelBrenlowe/AlertDelivery/Notices/DashboardNoticesView.h"
#include "QuarnelBrenlowe/AlertDelivery/Notices/NoticeCardView.h"
#include "QuarnelBrenlowe/AlertNotifier.h"
#include "TestSupport/TemporaryFolder.h"
#include "../Support/Waiting.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPointer>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace QuarnelBrenlowe {
namespace {

using Kind = GlucoseAlertKind;
using Level = GlucoseAlert::InterruptionLevel;
using Card = NoticeCardModel::Kind;
using CardHost = corla::ButtonHost<NoticeCardView>;

// The id is built from kind and start, and the card key is built from that id: urgentLow at 100
// gives "urgentLow.100" and then "answer:urgentLow.100". Two alerts of one kind need different
// starts to count as different cards.
GlucoseAlert alertOf(Kind kind, Level level, double start, std::optional<Kind> snoozeKind = {},
                     std::string body = "Glucose is 52 mg/dL.")
{
    return GlucoseAlert(GlucoseAlert::idFor(kind, start), kind, "t", std::move(body), std::nullopt, std::nullopt,
                        level, start, start, false, std::nullopt, snoozeKind);
}

// Leaves all other notices at their defaults, so only answer cards can appear until a test sets
// more fields.
DashboardNoticeInputs inputsWith(std::vector<GlucoseAlert> awaiting)
{
    DashboardNoticeInputs in;
    in.alertsAwaitingAnswer = std::move(awaiting);
    // A kind without a snooze length yields no text, and its card then offers OK alone. The locale
    // is fixed to en_US so that "15 min" doesn't depend on the machine's language.
    in.snoozeLengthText = [](const GlucoseAlert& a) -> std::optional<QString> {
        const auto length = AlertNotifier::snoozeLength(a.snoozeKind, CorlaEngine::AlertConfiguration::standard);
        if (!length) {
            return std::nullopt;
        }
        return AlertNotifier::snoozeLengthText(*length, QLocale(QStringLiteral("en_US")));
    };
    return in;
}

// One input set that yields all four cards. Without a failure text the login card is the offer,
// with key "login:offer"; with one it becomes "login:failed:" followed by that text.
DashboardNoticeInputs allFour(std::optional<QString> loginFailure = {})
{
    DashboardNoticeInputs in = inputsWith({alertOf(Kind::signalLoss, Level::critical, 100, Kind::urgentLow,
                                                   "No reading for 20 minutes.")});
    in.deliveryNotice = AlertDeliveryNotice::off;
    in.showsAlarmSoundNotice = true;
    in.launchAtLoginNotice = LaunchAtLoginNotice{std::move(loginFailure)};
    return in;
}

TEST(DashboardNotices, NothingAppliesNoCards)
{
    EXPECT_TRUE(dashboardNotices(inputsWith({}), {}).empty());
}

TEST(DashboardNotices, AllFourStackInOrderAndOnlyTheMostPressingAlertShows)
{
    // Two alerts wait, yet four cards are expected and not five: the urgent low takes the single
    // answer card although the high alert started later.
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
    // After a failure the second button reads "Try Again"; in the plain offer the same place holds
    // "Open at Login".
    EXPECT_EQ(cards[3].buttons[1].title, "Try Again");
}

TEST(DashboardNotices, AnswerCardButtonsSnoozeTheSnoozeKindAndAnswerTheAlert)
{
    // Signal loss that carries urgentLow as its snooze kind separates the two roles: headline and
    // answer come from the alert's own kind, while snooze, help text and tone follow the snooze
    // kind.
    const GlucoseAlert loss = alertOf(Kind::signalLoss, Level::critical, 100, Kind::urgentLow);
    std::vector<std::string> calls;
    DashboardNoticeActions actions;
    // The handlers capture calls by reference, so calls must outlive every card whose action is
    // run.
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
    // Actions are run straight from the model, without a widget. Snooze passes on a kind and OK
    // passes on the alert's full id, as the two recorded strings show.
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
    // The desktop string may be a colon-separated list; GNOME is recognised here as its second
    // entry.
    EXPECT_EQ(Platform::settingsCommand(SettingsPane::sound, "ubuntu:GNOME"),
              (Platform::SettingsCommand{"gnome-control-center", {"sound"}}));
    EXPECT_EQ(Platform::settingsCommand(SettingsPane::notifications, "KDE"),
              (Platform::SettingsCommand{"systemsettings", {"kcm_notifications"}}));
    EXPECT_EQ(Platform::settingsCommand(SettingsPane::notifications, "XFCE"),
              (Platform::SettingsCommand{"xfce4-notifyd-config", {}}));
    // An unknown desktop yields no command at all. The command is a program name with a separate
    // argument list, and text from the desktop string must not find its way into either.
    EXPECT_FALSE(Platform::settingsCommand(SettingsPane::sound, "sway; rm -rf ~"));
}

// Every symbol a card can show has a glyph: a name without one draws an empty circle.
TEST(DashboardNotices, EverySymbolACardCanShowHasAGlyph)
{
    std::vector<QString> symbols;
    // Asks for the symbol of each alert kind directly, because dashboardNotices shows just one
    // alert at a time and would hide the others.
    for (Kind kind : CorlaEngine::allAlertKinds) {
        symbols.push_back(answerSymbol(kind));
    }
    // The offer and the failure are separate variants of the login card, so both are gathered.
    for (const auto& in : {allFour(), allFour(QStringLiteral("Permission denied"))}) {
        for (const auto& card : dashboardNotices(in, {})) {
            symbols.push_back(card.symbol);
        }
    }
    // The delivery notice holds one value at a time, and allFour uses off, so notAsked needs
    // inputs of its own. With no alerts waiting, the snooze text function can stay unset.
    DashboardNoticeInputs asked;
    asked.deliveryNotice = AlertDeliveryNotice::notAsked;
    symbols.push_back(dashboardNotices(asked, {}).at(0).symbol);
    for (const QString& symbol : symbols) {
        EXPECT_TRUE(corla::Symbols::contains(symbol.toStdString())) << symbol.toStdString();
    }
}

TEST(DashboardNotices, TheAnswerTileTakesTheColoursOfItsTone)
{
    const corla::RenderContext context;
    // The tile of a signal loss is expected in urgent low colours because its tone comes from the
    // snooze kind. Fill colours the tile and ink the symbol, so both roles are checked.
    const auto toned = dashboardNotices(inputsWith({alertOf(Kind::signalLoss, Level::critical, 1, Kind::urgentLow)}), {});
    const NoticeCardView urgent{toned.at(0)};
    EXPECT_EQ(urgent.tileColor(context),
              corla::glucose(corla::RangeStatus::urgentLow, corla::GlucoseColorRole::fill).resolve(context));
    EXPECT_EQ(urgent.symbolColor(context),
              corla::glucose(corla::RangeStatus::urgentLow, corla::GlucoseColorRole::ink).resolve(context));
    const auto high = dashboardNotices(inputsWith({alertOf(Kind::high, Level::timeSensitive, 1)}), {});
    EXPECT_EQ(NoticeCardView{high.at(0)}.tileColor(context),
              corla::glucose(corla::RangeStatus::high, corla::GlucoseColorRole::fill).resolve(context));
    // Falling fast has no snooze kind here and gets no glucose colour; its tile falls back to the
    // neutral inset.
    const auto plain = dashboardNotices(inputsWith({alertOf(Kind::fallingFast, Level::timeSensitive, 1)}), {});
    EXPECT_EQ(NoticeCardView{plain.at(0)}.tileColor(context), corla::corlaInset.resolve(context));
}

// The view over inputs the test changes, as the app model's would.
struct ViewFixture {
    // Members are initialised in this order and destroyed in reverse, so inputs and calls exist
    // before the view is built and until it is gone. The view's functions capture this, so a
    // fixture must stay where it was created.
    DashboardNoticeInputs inputs;
    std::vector<std::string> calls;
    DashboardNoticesView view{[this] { return inputs; }, actions()};

    DashboardNoticeActions actions()
    {
        DashboardNoticeActions a;
        a.snooze = [this](Kind k) { calls.push_back("snooze " + std::string(rawValue(k))); };
        a.answer = [this](const std::string& id) { calls.push_back("answer " + id); };
        a.openSoundSettings = [this] { calls.emplace_back("sound"); };
        a.decline = [this] { calls.emplace_back("decline"); };
        a.openAtLogin = [this] { calls.emplace_back("login"); };
        return a;
    }

    // Replaces the inputs before telling the view, which reads them back through its function; the
    // other way round it would rebuild from the old ones.
    void set(DashboardNoticeInputs next)
    {
        inputs = std::move(next);
        view.inputsChanged();
    }

    // Finds a card's push buttons by key, in the host's order. An unknown key, or a widget that
    // isn't a card host, gives an empty list, so callers check the size or use at(0) before
    // touching a button.
    std::vector<QAbstractButton*> buttonsOf(const QString& key) const
    {
        auto* host = dynamic_cast<CardHost*>(view.cardWidget(key));
        if (host == nullptr) {
            return {};
        }
        std::vector<QAbstractButton*> result;
        for (QAbstractButton* b : host->pushButtons()) {
            result.push_back(b);
        }
        return result;
    }
};

TEST(DashboardNoticesView, StacksTheCardsCentredAndTakesNoRoomWhenNothingApplies)
{
    ViewFixture f;
    EXPECT_EQ(f.view.heightForWidth(1000), 0);
    f.set(allFour());
    EXPECT_EQ(f.view.cardKeys(), (QStringList{"answer:signalLoss.100", "notifications:off", "sound", "login:offer"}));

    // The height depends on the width, so it is asked for at the very width the view then gets.
    f.view.resize(1000, f.view.heightForWidth(1000));
    f.view.show();
    QWidget* first = f.view.cardWidget(QStringLiteral("answer:signalLoss.100"));
    QWidget* second = f.view.cardWidget(QStringLiteral("notifications:off"));
    ASSERT_TRUE(first && second);
    const QPoint origin = first->mapTo(&f.view, QPoint(0, 0));
    EXPECT_EQ(first->width(), 760) << "at most 760 wide";
    EXPECT_EQ(origin, QPoint((1000 - 760) / 2, 12)) << "centred, 12 above";
    // Cards are 8 apart, measured from the lower edge of the first card to the upper edge of the
    // second.
    EXPECT_EQ(second->mapTo(&f.view, QPoint(0, 0)).y(), origin.y() + first->height() + 8);
    QWidget* last = f.view.cardWidget(QStringLiteral("login:offer"));
    EXPECT_EQ(last->mapTo(&f.view, QPoint(0, 0)).y() + last->height(), f.view.height()) << "nothing below";

    // Below the 760 limit the side margins decide: 500 - 2 * 24 = 452. The inputs haven't changed,
    // so the card pointers taken above still hold.
    f.view.resize(500, f.view.heightForWidth(500));
    EXPECT_EQ(first->width(), 500 - 2 * 24) << "24 at each side in a narrow window";

    f.set(inputsWith({}));
    EXPECT_TRUE(f.view.cardKeys().isEmpty());
    // The keys are empty as soon as the inputs are, but the old cards still have to fade, so the
    // height is checked once the animation has ended.
    ASSERT_TRUE(AlertDeliveryTests::waitUntil([&] { return !f.view.isAnimating(); }));
    EXPECT_EQ(f.view.heightForWidth(1000), 0);
}

TEST(DashboardNoticesView, ButtonsCarryTheirTitlesHelpTextsAndActions)
{
    ViewFixture f;
    f.set(allFour());
    // Buttons are compared by position below, so the cards need a real width and height first.
    f.view.resize(1000, f.view.heightForWidth(1000));
    const auto answer = f.buttonsOf(QStringLiteral("answer:signalLoss.100"));
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0]->accessibleName(), "Snooze 15 min");
    EXPECT_EQ(answer[0]->toolTip(), "Silence urgent low alerts for 15 min");
    EXPECT_EQ(answer[1]->accessibleName(), "OK");
    EXPECT_EQ(answer[1]->toolTip(), "Silence this alert until its next reminder");
    EXPECT_LT(answer[0]->geometry().right(), answer[1]->geometry().left()) << "snooze left of OK";
    // The handlers only record and leave the inputs alone, so no card is replaced between clicks
    // and the button pointers stay valid.
    answer[0]->click();
    answer[1]->click();
    f.buttonsOf(QStringLiteral("sound")).at(0)->click();
    const auto login = f.buttonsOf(QStringLiteral("login:offer"));
    ASSERT_EQ(login.size(), 2u);
    EXPECT_EQ(login[0]->accessibleName(), "Not Now");
    EXPECT_EQ(login[1]->accessibleName(), "Open at Login");
    login[0]->click();
    login[1]->click();
    // One string for each click, in click order; this shows that every button is wired to its own
    // handler.
    EXPECT_EQ(f.calls, (std::vector<std::string>{"snooze urgentLow", "answer signalLoss.100", "sound", "decline",
                                                 "login"}));
}

TEST(DashboardNoticesView, ACardWhoseKeyChangesComesInAnewAndOneWhoseKeyStaysChangesInPlace)
{
    ViewFixture f;
    f.inputs = inputsWith({alertOf(Kind::urgentLow, Level::critical, 100)});
    f.view.inputsChanged();
    f.view.resize(900, f.view.heightForWidth(900));
    f.view.show();
    // A QPointer turns null when its widget is deleted, which lets the test see both that the old
    // card lives on during its fade and that it is gone afterwards.
    QPointer<QWidget> shown = f.view.cardWidget(QStringLiteral("answer:urgentLow.100"));
    ASSERT_TRUE(shown);

    // A new body under the same alert: the same card, no animation.
    f.set(inputsWith({alertOf(Kind::urgentLow, Level::critical, 100, {}, "Glucose is 48 mg/dL.")}));
    // The key has no part of the message in it, so a new body must reach the existing widget.
    // Comparing pointers proves that it wasn't rebuilt, and reading the model back proves that it
    // was updated.
    EXPECT_EQ(f.view.cardWidget(QStringLiteral("answer:urgentLow.100")), shown.data());
    EXPECT_FALSE(f.view.isAnimating());
    EXPECT_EQ(dynamic_cast<CardHost*>(shown.data())->view().card.message, "Glucose is 48 mg/dL.");

    // The next alert takes the card: the old one fades out, the new one fades in.
    f.set(inputsWith({alertOf(Kind::low, Level::timeSensitive, 200)}));
    // cardKeys names the current cards only; the fading one has already left the list although its
    // widget still exists.
    EXPECT_EQ(f.view.cardKeys(), QStringList{"answer:low.200"});
    EXPECT_TRUE(f.view.isAnimating());
    EXPECT_TRUE(shown) << "the old card stays while it fades";
    // Waits for both the end of the fade and the deletion of the old widget, as the second may
    // follow the first a little later.
    ASSERT_TRUE(AlertDeliveryTests::waitUntil([&] { return !f.view.isAnimating() && !shown; }));
    QWidget* fresh = f.view.cardWidget(QStringLiteral("answer:low.200"));
    ASSERT_NE(fresh, nullptr);
    // Compares the card's actual height with what its width calls for, which would show a card
    // left part-way through its entrance.
    EXPECT_EQ(fresh->height(), fresh->heightForWidth(fresh->width())) << "the new card at its full height";

    // A second failure with another text is a new card too.
    DashboardNoticeInputs failed = inputsWith({});
    // The failure text is part of the key, so changing "Read-only file system" to "Permission
    // denied" swaps the card, whereas a changed alert body does not.
    failed.launchAtLoginNotice = LaunchAtLoginNotice{QStringLiteral("Read-only file system")};
    f.set(failed);
    QPointer<QWidget> firstFailure = f.view.cardWidget(QStringLiteral("login:failed:Read-only file system"));
    failed.launchAtLoginNotice = LaunchAtLoginNotice{QStringLiteral("Permission denied")};
    f.set(failed);
    EXPECT_NE(f.view.cardWidget(QStringLiteral("login:failed:Permission denied")), firstFailure.data());

    // Everything gone: once the fades end, the area takes no room. Under Reduce Motion the
    // cards still fade, with the short ease.
    ASSERT_TRUE(AlertDeliveryTests::waitUntil([&] { return !f.view.isAnimating(); }));
    corla::RenderContext reduced;
    reduced.reduceMotion = true;
    // The context must be set before the inputs change, because the fades to be measured start
    // with that change.
    f.view.setContext(reduced);
    f.set(inputsWith({}));
    int running = 0;
    // Finished animations may still be children of the view, so only running ones are measured.
    for (const QVariantAnimation* fade : f.view.findChildren<QVariantAnimation*>()) {
        if (fade->state() == QAbstractAnimation::Running) {
            ++running;
            EXPECT_EQ(fade->duration(), 120);
        }
    }
    // Without this check the loop would pass unnoticed if no fade had started at all.
    EXPECT_GT(running, 0);
    ASSERT_TRUE(AlertDeliveryTests::waitUntil([&] { return !f.view.isAnimating(); }));
    EXPECT_EQ(f.view.heightForWidth(900), 0);
}

// A card that goes fades out where it stood, below the card it followed, while a new card
// comes in at its own place above.
TEST(DashboardNoticesView, ACardThatGoesFadesOutWhereItStood)
{
    ViewFixture f;
    // The sound card stays through the change, the login card leaves from below it, and the
    // notifications card arrives above it.
    DashboardNoticeInputs before = inputsWith({});
    before.showsAlarmSoundNotice = true;
    before.launchAtLoginNotice = LaunchAtLoginNotice{};
    f.set(before);
    f.view.resize(900, f.view.heightForWidth(900));
    f.view.show();

    DashboardNoticeInputs after = inputsWith({});
    after.deliveryNotice = AlertDeliveryNotice::notAsked;
    after.showsAlarmSoundNotice = true;
    f.set(after);
    EXPECT_EQ(f.view.cardKeys(), (QStringList{"notifications:notAsked", "sound"}));
    // Reads the layout itself, since cardKeys leaves out the fading card. Every item must be a
    // card host here: the cast result is used unchecked.
    auto* layout = f.view.cardWidget(QStringLiteral("sound"))->parentWidget()->layout();
    QStringList order;
    for (int i = 0; i < layout->count(); ++i) {
        order << dynamic_cast<CardHost*>(layout->itemAt(i)->widget())->view().card.key;
    }
    // The leaving card keeps the last place, after "sound". Dropping it to the front or removing
    // it at once would make the remaining cards jump.
    EXPECT_EQ(order, (QStringList{"notifications:notAsked", "sound", "login:offer"}));
    ASSERT_TRUE(AlertDeliveryTests::waitUntil([&] { return !f.view.isAnimating(); }));
    // Once the fade ends the leaving card must be out of the layout too, or it would go on taking
    // room.
    EXPECT_EQ(layout->count(), 2);
}

// Draws the four cards through the view in light and dark at 2x and checks that every tile
// carries its symbol. For people to look at: set QB_NOTICES_PNG_DIR to a folder and run
//   QB_NOTICES_PNG_DIR=/tmp/notices build/debug/tests/QuarnelBrenloweTests --gtest_filter='DashboardNoticesView.*'
// Without the variable nothing is written.
TEST(DashboardNoticesView, DrawsEveryCardWithItsSymbol)
{
    const QString folder = qEnvironmentVariable("QB_NOTICES_PNG_DIR");
    // Together with allFour this covers the variants that can't share one set of inputs: notAsked
    // instead of off, a failed login instead of the offer, and a toned high alert.
    DashboardNoticeInputs asked = inputsWith({alertOf(Kind::high, Level::timeSensitive, 300)});
    asked.deliveryNotice = AlertDeliveryNotice::notAsked;
    asked.launchAtLoginNotice = LaunchAtLoginNotice{QStringLiteral("Read-only file system")};
    const std::vector<std::pair<const char*, DashboardNoticeInputs>> sets{{"all-four", allFour()},
                                                                           {"variants", asked}};
    for (const auto& [name, inputs] : sets) {
        for (const auto scheme : {corla::ColorScheme::light, corla::ColorScheme::dark}) {
            // The view's function holds its own copy of the inputs and returns them unchanged each
            // time.
            DashboardNoticesView view([in = inputs] { return in; }, {});
            corla::RenderContext context;
            context.colorScheme = scheme;
            view.setContext(context);
            constexpr int width = 900;
            view.resize(width, view.heightForWidth(width));
            // The image has twice the view's pixels in each direction and a ratio of 2, so
            // painting uses the view's coordinates while pixelColor below counts real pixels.
            QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(corla::color(corla::CorlaColor::window, context.variant()));
            // The window behind is the dashboard's; the area itself paints no background.
            view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

            for (const QString& key : view.cardKeys()) {
                auto* host = dynamic_cast<CardHost*>(view.cardWidget(key));
                ASSERT_NE(host, nullptr);
                // The card's layout gives the tile in the host's coordinates; mapTo moves it into
                // the view's, which are the image's at half scale.
                const auto at = host->view().layout(host->width(), context);
                const QRectF tile = at.symbol.translated(host->mapTo(&view, QPoint(0, 0)));
                const QColor fill = host->view().tileColor(context);
                int ink = 0;
                // Tile edges are doubled into image pixels, then 16 pixels, or 8 units of the
                // view, are left out on each side so that the tile's border and corners don't
                // count as symbol.
                for (int y = static_cast<int>(tile.top() * 2) + 16; y < static_cast<int>(tile.bottom() * 2) - 16; ++y) {
                    for (int x = static_cast<int>(tile.left() * 2) + 16; x < static_cast<int>(tile.right() * 2) - 16; ++x) {
                        const QColor c = image.pixelColor(x, y);
                        // A pixel counts as ink when its red and green together differ from the
                        // fill by more than 60: differences of 40 and 30 count, 30 and 30 do not.
                        // This leaves out faint blending.
                        ink += std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) > 60 ? 1 : 0;
                    }
                }
                EXPECT_GT(ink, 60) << key.toStdString() << ": the tile shows its symbol";
            }
            if (!folder.isEmpty()) {
                QDir().mkpath(folder);
                EXPECT_TRUE(image.save(QStringLiteral("%1/%2-%3@2x.png")
                                           .arg(folder, QString::fromUtf8(name),
                                                scheme == corla::ColorScheme::light ? "light" : "dark")));
            }
        }
    }
}

// In the dashboard window, at its narrowest and at a wide width, light and dark: every card is
// as tall as its whole text needs (the last line and the lower edge are never cut), the notice
// area as tall as its cards, and the dashboard's face starts below it. For people to look at:
//   QB_NOTICES_PNG_DIR=/tmp/notices build/debug/tests/QuarnelBrenloweTests --gtest_filter='DashboardNoticesView.*'
TEST(DashboardNoticesView, TheCardsShowTheirWholeTextAtEveryDashboardWidth)
{
    const QString folder = qEnvironmentVariable("QB_NOTICES_PNG_DIR");
    // Settings, defaults and store are made once and outlive every window below, which work on
    // references to them. The frozen clock keeps the time the same in each round.
    auto settings = CorlaEngine::AppSettings::preview();
    CorlaEngine::EphemeralSettingsStorage defaults;
    CorlaEngine::GlucoseStore store(nullptr, *settings, nullptr, CorlaEngine::EngineClock::frozen(1'800'000'000),
                                    CorlaEngine::PollingPolicy::standard());
    DashboardNoticeInputs two = inputsWith({});
    two.deliveryNotice = AlertDeliveryNotice::off;
    two.showsAlarmSoundNotice = true;
    const std::vector<std::pair<const char*, DashboardNoticeInputs>> sets{{"two", two}, {"four", allFour()}};
    for (const auto& [name, inputs] : sets) {
        for (const auto scheme : {corla::ColorScheme::light, corla::ColorScheme::dark}) {
            // The narrowest width wraps the text most and so needs the tallest cards; 1400 is well
            // past the 760 limit, where cards stop growing.
            for (const int width : {FeatureDashboard::DashboardView::minimumWidth, 1400}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(name)).arg(width)
                                 .arg(scheme == corla::ColorScheme::light ? "light" : "dark").toStdString());
                FeatureDashboard::DashboardView::Options options;
                corla::RenderContext context;
                context.colorScheme = scheme;
                options.context = context;
                options.schedulesRedraws = false;
                FeatureDashboard::DashboardWindow window(store, defaults, {}, options);
                auto* notices = new DashboardNoticesView([in = inputs] { return in; }, {});
                // The context is set before the window takes the widget, so its cards are laid out
                // with the same one that the measurement below uses.
                notices->setContext(context);
                window.view().setNoticesWidget(notices);
                window.resize(width, 900);
                window.show();
                // Entrance animations must end before heights mean anything; the extra round of
                // events then lets pending layout work finish.
                ASSERT_TRUE(AlertDeliveryTests::waitUntil([&] { return !notices->isAnimating(); }));
                QCoreApplication::processEvents();

                int bottom = 0;
                for (const QString& key : notices->cardKeys()) {
                    auto* host = dynamic_cast<CardHost*>(notices->cardWidget(key));
                    ASSERT_NE(host, nullptr);
                    // Lays the card out afresh at the width it really got. Widget heights are
                    // whole numbers, so a need of 87.2 must be met by at least 88.
                    const QSizeF needed = host->view().layout(host->width(), context).size;
                    EXPECT_GE(host->height(), std::ceil(needed.height())) << key.toStdString() << " is cut at the bottom";
                    // Keeps the lowest card edge in the notice area's own coordinates, to be held
                    // against the area's height once all cards are seen.
                    bottom = std::max(bottom, host->mapTo(notices, QPoint(0, host->height())).y());
                }
                EXPECT_GE(notices->height(), bottom) << "the notice area cuts its last card";
                if (!folder.isEmpty()) {
                    QDir().mkpath(folder);
                    // Grabs the whole window, so the picture shows the cards together with the
                    // dashboard; names look like "dashboard-two-1400-dark.png".
                    const QPixmap picture = window.grab();
                    EXPECT_TRUE(picture.save(QStringLiteral("%1/dashboard-%2-%3-%4.png")
                                                 .arg(folder, QString::fromUtf8(name), QString::number(width),
                                                      scheme == corla::ColorScheme::light ? "light" : "dark")));
                }
            }
        }
    }
}

} // namespace
} // namespace QuarnelBrenlowe
