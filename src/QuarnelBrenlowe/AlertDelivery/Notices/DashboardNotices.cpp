/*
 * Turns one reading of the notice inputs into an ordered list of card models and keeps no state
 * between calls. dashboardNotices checks four separate conditions and appends a card for each that
 * holds, leaving the alert card to answerCard. The key given to each card matters most:
 * DashboardNoticesView matches old and new cards by it, so an unchanged key updates the texts in
 * place and a changed one swaps the card with a fade. Callbacks are copied into the buttons, so a
 * card stays usable after the inputs and actions it was built from are gone.
 */
#include "QuarnelBrenlowe/AlertDelivery/Notices/DashboardNotices.h"

namespace QuarnelBrenlowe {

using Kind = GlucoseAlertKind;

QString answerHeadline(Kind kind)
{
    switch (kind) {
    case Kind::urgentLow:
        return QStringLiteral("Urgent Low Glucose");
    case Kind::urgentLowSoon:
        return QStringLiteral("Urgent Low Soon");
    case Kind::low:
        return QStringLiteral("Low Glucose");
    case Kind::high:
        return QStringLiteral("High Glucose");
    case Kind::fallingFast:
        return QStringLiteral("Glucose Falling Fast");
    case Kind::risingFast:
        return QStringLiteral("Glucose Rising Fast");
    case Kind::signalLoss:
        return QStringLiteral("No New Readings");
    case Kind::sensorEnding:
        return QStringLiteral("Sensor Ending");
    }
    // Reached only by a value that has no case above. Leaving out a default label lets the
    // compiler warn here when a kind is added.
    return {};
}

QString answerSymbol(Kind kind)
{
    switch (kind) {
    case Kind::urgentLow:
        return QStringLiteral("exclamationmark");
    case Kind::urgentLowSoon:
        return QStringLiteral("chart.line.downtrend.xyaxis");
    // Low and high share the bell, so the direction is told by the headline and the tone, not by
    // the symbol.
    case Kind::low:
    case Kind::high:
        return QStringLiteral("bell.fill");
    case Kind::fallingFast:
        return QStringLiteral("arrow.down.right");
    case Kind::risingFast:
        return QStringLiteral("arrow.up.right");
    case Kind::signalLoss:
        return QStringLiteral("antenna.radiowaves.left.and.right.slash");
    case Kind::sensorEnding:
        return QStringLiteral("sensor");
    }
    return {};
}

namespace {

// Both urgent kinds fold into urgentLow, and kinds without a band of their own give none, which
// means the neutral tile. A signalLoss alert with snoozeKind urgentLow gives urgentLow; one whose
// snoozeKind is still signalLoss falls to the default and gives none.
std::optional<Kind> toneOf(const GlucoseAlert& alert)
{
    // A signal-loss alert takes the tone of the kind it escalated to.
    const Kind kind = alert.kind == Kind::signalLoss ? alert.snoozeKind : alert.kind;
    switch (kind) {
    case Kind::urgentLow:
    case Kind::urgentLowSoon:
        return Kind::urgentLow;
    case Kind::low:
        return Kind::low;
    case Kind::high:
        return Kind::high;
    default:
        return std::nullopt;
    }
}

// Headline and symbol follow alert.kind, while the snooze button follows alert.snoozeKind, so the
// two can name different kinds on one card. Buttons are laid out left to right in the order
// pushed, which puts OK at the right end.
NoticeCardModel answerCard(const GlucoseAlert& alert, const DashboardNoticeInputs& inputs,
                           const DashboardNoticeActions& actions)
{
    NoticeCardModel card;
    card.kind = NoticeCardModel::Kind::answer;
    // The id is part of the key, so when another alert takes the front place its card comes in
    // anew instead of rewriting this one. The prefix keeps ids apart from the fixed keys of the
    // other cards.
    card.key = QStringLiteral("answer:") + QString::fromStdString(alert.id);
    card.symbol = answerSymbol(alert.kind);
    card.headline = answerHeadline(alert.kind);
    card.message = QString::fromStdString(alert.body);
    card.tone = toneOf(alert);
    // The callback is tested first because calling an empty std::function throws. Without a
    // callback, or without a length from it, the card has only the OK button. A length of "30 min"
    // gives the title "Snooze 30 min".
    if (const auto length = inputs.snoozeLengthText ? inputs.snoozeLengthText(alert) : std::nullopt) {
        const Kind snoozeKind = alert.snoozeKind;
        card.buttons.push_back({QStringLiteral("Snooze ") + *length,
                                QStringLiteral("Silence ") + QString::fromUtf8(title(snoozeKind)).toLower()
                                    + QStringLiteral(" alerts for ") + *length,
                                false, [snooze = actions.snooze, snoozeKind] {
                                    // The lambda holds its own copies of callback and kind, since
                                    // it runs long after the references passed to answerCard may
                                    // have ended.
                                    if (snooze) {
                                        snooze(snoozeKind);
                                    }
                                }});
    }
    card.buttons.push_back({QStringLiteral("OK"), QStringLiteral("Silence this alert until its next reminder"), true,
                            [answer = actions.answer, id = alert.id] {
                                // Hands over the alert's id, where Snooze hands over a kind: OK
                                // concerns this one alert.
                                if (answer) {
                                    answer(id);
                                }
                            }});
    return card;
}

} // namespace

std::vector<NoticeCardModel> dashboardNotices(const DashboardNoticeInputs& inputs, const DashboardNoticeActions& actions)
{
    std::vector<NoticeCardModel> cards;
    // The first alert is taken without any sorting, so the caller must put the most pressing one
    // in front. The check also guards front(), which is undefined on an empty vector.
    if (!inputs.alertsAwaitingAnswer.empty()) {
        cards.push_back(answerCard(inputs.alertsAwaitingAnswer.front(), inputs, actions));
    }
    // An empty optional equals neither value, so no notice means no card. The two states have
    // different keys, so going from one to the other swaps the card.
    if (inputs.deliveryNotice == AlertDeliveryNotice::notAsked) {
        // These braces fill NoticeCardModel and its Button by position, so reordering the fields
        // of either struct means changing the cards below too.
        cards.push_back({NoticeCardModel::Kind::notifications, QStringLiteral("notifications:notAsked"),
                         QStringLiteral("bell.badge"), QStringLiteral("Allow Notifications for Alerts"),
                         QStringLiteral("Quarnel Brenlowe alerts you to lows, highs and lost signal with notifications. "
                                        "Allow them so alerts reach you while you work in other apps."),
                         std::nullopt,
                         {{QStringLiteral("Allow Notifications…"), {}, true, actions.allowNotifications}}});
    } else if (inputs.deliveryNotice == AlertDeliveryNotice::off) {
        cards.push_back(
            {NoticeCardModel::Kind::notifications, QStringLiteral("notifications:off"), QStringLiteral("bell.slash"),
             QStringLiteral("Alerts Can’t Reach You"),
             QStringLiteral("Quarnel Brenlowe’s notifications can’t be shown on this desktop right now, so lows, highs "
                            "and lost signal won’t appear on screen. While Quarnel Brenlowe is running, it still sounds "
                            "its own alarm for urgent lows and a chime for lows, highs and lost signal, and shows them "
                            "here."),
             std::nullopt, {{QStringLiteral("Open Notification Settings…"), {}, true, actions.openNotificationSettings}}});
    }
    if (inputs.showsAlarmSoundNotice) {
        cards.push_back({NoticeCardModel::Kind::alarmSound, QStringLiteral("sound"), QStringLiteral("speaker.slash"),
                         QStringLiteral("Alarms Can’t Be Heard"),
                         QStringLiteral("This computer’s sound is muted or turned all the way down, so Quarnel "
                                        "Brenlowe’s alarm for urgent lows and its chime for lows, highs and lost signal "
                                        "are silent. Turn the sound up to hear them."),
                         std::nullopt, {{QStringLiteral("Sound Settings…"), {}, true, actions.openSoundSettings}}});
    }
    if (inputs.launchAtLoginNotice) {
        const auto& failure = inputs.launchAtLoginNotice->failure;
        NoticeCardModel card;
        card.kind = NoticeCardModel::Kind::openAtLogin;
        // The failure text is part of the key: failing again with the same text leaves the card
        // standing, while a different text brings in a new card. A failure that holds an empty
        // string still counts as a failure, because only the optional is tested.
        card.key = failure ? QStringLiteral("login:failed:") + *failure : QStringLiteral("login:offer");
        card.symbol = QStringLiteral("power");
        card.headline = failure ? QStringLiteral("Quarnel Brenlowe Couldn’t Be Added to Startup Applications")
                                : QStringLiteral("Keep Alerts Coming After a Restart");
        card.message = failure ? QStringLiteral("The system said: ") + *failure
                               : QStringLiteral("Open Quarnel Brenlowe at login so readings and alerts resume after a "
                                                "restart, such as an overnight system update.");
        card.buttons.push_back({QStringLiteral("Not Now"), {}, false, actions.decline});
        // The offer and the retry run the same action; only the title differs.
        card.buttons.push_back(
            {failure ? QStringLiteral("Try Again") : QStringLiteral("Open at Login"), {}, true, actions.openAtLogin});
        cards.push_back(std::move(card));
    }
    return cards;
}

} // namespace QuarnelBrenlowe
