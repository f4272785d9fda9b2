/*
 * Checks how the notifier reacts to alerts, using an in-memory notification center, a fake store
 * and a virtual clock. The store raises and resolves alerts; the notifier posts them, and through
 * the alarm and its callbacks it rings, chimes, asks for attention or escalates when a
 * notification alone may not be noticed. Answering, snoozing and silencing come back through the
 * notifier, and the fixture logs each effect by name. Posts and timers run on the event loop, so
 * raising an alert or advancing the clock also processes events, and time passes only when a test
 * moves it.
 */
#include "QuarnelBrenlowe/AlertNotifier.h"

#include "QuarnelBrenlowe/AlertDelivery/Notifications/InMemoryNotificationCenter.h"
#include "../Support/FakeAlertStore.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/VirtualClock.h"

#include <gtest/gtest.h>

#include <tuple>

namespace QuarnelBrenlowe {
namespace {

using Level = GlucoseAlert::InterruptionLevel;
using Kind = GlucoseAlertKind;
using Reaction = AlertNotifier::LocalReaction;

using FakeStore = AlertDeliveryTests::FakeAlertStore;

// Builds an alert whose id comes from its kind and start, so the same pair gives the same alert
// and a later start a new one. A date of 0 means the start itself. Without a snooze kind the alert
// is snoozed under its own kind.
GlucoseAlert makeAlert(Kind kind, Level level, double start, double date = 0, std::optional<Kind> snoozeKind = {})
{
    return GlucoseAlert(GlucoseAlert::idFor(kind, start), kind, "title", "body", std::nullopt, std::nullopt, level,
                        date == 0 ? start : date, start, false, std::nullopt, snoozeKind);
}

// These three stand for the cases that decide the reaction: alerts get through, alerts are held
// back, and no server is there at all.
const AlertDelivery visible = AlertDelivery::fromServer(true, true, true, true, false);
const AlertDelivery doNotDisturb = AlertDelivery::fromServer(true, true, true, true, true);
const AlertDelivery noServer = AlertDelivery::fromServer(false, false, false, false, std::nullopt);

// Connects a notifier to fakes that record what would be heard or seen. The vector of calls keeps
// the order of the effects, so a test can check counts or the exact sequence.
class AlertNotifierTest : public ::testing::Test {
protected:
    void SetUp() override { build(&center); }

    // Starts over with a new alarm and notifier while store, center, clock and logs live on. Tests
    // that compare several cases therefore clear the logs themselves and set the delivery before
    // calling it. A null center means there are no notifications.
    void build(NotificationCenter* withCenter)
    {
        alarm = std::make_unique<AlertAlarm>(
            AlertAlarm::Output{
                .play = [this](AlertAlarm::Sound s) { calls.push_back(s == AlertAlarm::Sound::urgent ? "urgent" : "chime"); },
                .stopUrgent = [this] { calls.push_back("stop"); },
                .requestAttention = [this](AlertAlarm::Attention a) -> std::int64_t {
                    // The critical request and the ordinary bounce get different names in the log,
                    // since a low may bounce but must not ask for critical attention.
                    calls.push_back(a == AlertAlarm::Attention::critical ? "attention" : "bounce");
                    return 42;
                },
                .cancelAttention = [this](std::int64_t) { calls.push_back("cancelAttention"); },
            },
            clockOf());
        notifier = std::make_unique<AlertNotifier>(store, withCenter, *alarm, 30, clockOf());
        notifier->onEscalate = [this] { ++escalations; };
        notifier->onOpenDashboard = [this] { ++dashboardOpens; };
        // Reads the flag on each call, so a test can mute the output while an alert is already
        // ringing.
        notifier->isAlarmAudible = [this] { return audible; };
        // Keeps the latest list only; it is replaced, not extended, on each change.
        notifier->onAwaitingChange = [this](const std::vector<GlucoseAlert>& list) { awaiting = list; };
        notifier->start();
    }

    // Gives both clocks: timers run on the continuous time, while the wall time can be stepped by
    // a test and serves for snooze ends.
    AlertClock clockOf()
    {
        return {.now = [this] { return clock.continuous(); },
                .sleepUntil = [this](double at, std::stop_token stop) { return clock.sleepUntil(at, std::move(stop)); },
                .wallNow = [this] { return clock.now(); }};
    }

    // Delivers the alert as the store would, then runs the event loop so that the post and its
    // follow-up reaction have happened on return.
    void raise(const GlucoseAlert& alert)
    {
        store.onAlert(alert);
        TestSupport::processEvents();
    }
    // Moves virtual time and lets the timers that became due run; no real time has to pass.
    void advance(double seconds)
    {
        clock.advance(seconds);
        TestSupport::processEvents();
    }
    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    std::vector<std::string> awaitingIDs() const
    {
        std::vector<std::string> ids;
        for (const auto& a : awaiting) {
            ids.push_back(a.id);
        }
        return ids;
    }

    TestSupport::VirtualClock clock;
    FakeStore store;
    InMemoryNotificationCenter center;
    std::unique_ptr<AlertAlarm> alarm;
    std::unique_ptr<AlertNotifier> notifier;
    std::vector<std::string> calls;
    std::vector<GlucoseAlert> awaiting;
    int escalations = 0;
    int dashboardOpens = 0;
    bool audible = true;
};

// Shared by many tests, so raising it twice against the same notifier counts as a repeat and not
// as a new alert.
const GlucoseAlert urgent = makeAlert(Kind::urgentLow, Level::critical, 1'800'000'000);

TEST_F(AlertNotifierTest, AnUrgentLowThatGetsThroughRingsUntilAnsweredWithoutEscalating)
{
    raise(urgent);
    ASSERT_EQ(center.added.size(), 1u);
    EXPECT_EQ(center.added[0].id, urgent.id);
    EXPECT_EQ(center.added[0].content.categoryIdentifier, "glucose-alert.urgentLow");
    EXPECT_EQ(count("urgent"), 1);
    advance(30);
    advance(30);
    // One ring when raised and one for each of the two 30-second steps make three.
    EXPECT_EQ(count("urgent"), 3);
    EXPECT_EQ(count("attention"), 0);
    EXPECT_EQ(escalations, 0);
    EXPECT_EQ(awaitingIDs(), std::vector<std::string>{urgent.id});

    notifier->answer(urgent.id);
    EXPECT_FALSE(alarm->isRinging());
    EXPECT_TRUE(awaiting.empty());
    // Two more repeats would fit into these 60 seconds; the count staying at 3 shows that the
    // timer ended with the answer.
    advance(60);
    EXPECT_EQ(count("urgent"), 3);
}

TEST_F(AlertNotifierTest, AnUrgentLowHeldBackByDoNotDisturbBouncesAndEscalatesUnlessAnsweredFirst)
{
    struct Case {
        const char* name;
        std::function<void(AlertNotifier&, FakeStore&)> meanwhile;
        int escalations;
    };
    // Each case names what happens 10 seconds after the alert is raised. Answering, snoozing,
    // silencing and resolving must all stop the escalation that is still waiting.
    const std::vector<Case> cases{
        {"unanswered", [](AlertNotifier&, FakeStore&) {}, 1},
        {"answered", [](AlertNotifier& n, FakeStore&) { n.answer(urgent.id); }, 0},
        {"snoozed", [](AlertNotifier& n, FakeStore&) { n.snooze(Kind::urgentLow); }, 0},
        {"silenced", [](AlertNotifier& n, FakeStore&) { EXPECT_TRUE(n.silenceOnActivation()); }, 0},
        {"resolved", [](AlertNotifier&, FakeStore& s) { s.onResolved(urgent.id); }, 0},
        {"unanswered and unaudible", [](AlertNotifier&, FakeStore&) {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        escalations = 0;
        center.currentDelivery = doNotDisturb;
        build(&center);
        raise(urgent);
        EXPECT_EQ(count("attention"), 1);
        EXPECT_EQ(count("urgent"), 1);
        advance(10);
        c.meanwhile(*notifier, store);
        // 10 and 20 seconds make the 30 after which an unanswered alert escalates.
        advance(20);
        EXPECT_EQ(escalations, c.escalations);
        if (c.escalations == 0) {
            // Whatever averts the escalation must also withdraw the attention request, and only
            // once.
            EXPECT_EQ(count("cancelAttention"), 1);
        }
    }
    // Shown and breaking through, but the output is muted: the alarm can't be heard.
    calls.clear();
    escalations = 0;
    // Delivery is good here, so the inaudible output alone has to cause the bounce and the later
    // escalation.
    audible = false;
    center.currentDelivery = visible;
    build(&center);
    raise(urgent);
    EXPECT_EQ(count("attention"), 1);
    advance(30);
    EXPECT_EQ(escalations, 1);
}

TEST_F(AlertNotifierTest, WithoutNotificationsAnUrgentLowBouncesAndEscalatesAtOnce)
{
    center.currentDelivery = noServer;
    raise(urgent);
    // No time has been advanced: with nothing shown there is no 30-second wait.
    EXPECT_EQ(escalations, 1);
    EXPECT_EQ(count("attention"), 1);
    EXPECT_TRUE(alarm->isRinging());

    // The same when posting fails.
    escalations = 0;
    center.currentDelivery = visible;
    center.addFailure = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
    // A later start makes this a second alert, so its own reaction is seen and not that of a
    // repeat.
    raise(makeAlert(Kind::urgentLow, Level::critical, 1'800'000'600));
    EXPECT_EQ(escalations, 1);
    // A failed post does not drop the alert; both still wait to be dealt with.
    EXPECT_EQ(notifier->openAlerts().size(), 2u);
}

TEST_F(AlertNotifierTest, SilencingIsRefusedForTwoSecondsAfterAnEscalationOnTheMonotonicClock)
{
    center.currentDelivery = noServer;
    raise(urgent);
    ASSERT_EQ(escalations, 1);
    // The wall clock is stepped back an hour (NTP, a user): the guard must not care.
    clock.setWall(clock.now() - 3600);
    // 1.9 seconds after the escalation the guard still refuses, and 0.2 more make 2.1, past the
    // two seconds. A guard on wall time would see a negative age after the step back.
    advance(1.9);
    EXPECT_FALSE(notifier->silenceOnActivation());
    EXPECT_TRUE(alarm->isRinging());
    advance(0.2);
    EXPECT_TRUE(notifier->silenceOnActivation());
    EXPECT_FALSE(alarm->isRinging());
    // Silencing withdraws the attention request although the alert is not answered yet.
    EXPECT_EQ(count("cancelAttention"), 1);
    EXPECT_EQ(awaitingIDs(), std::vector<std::string>{urgent.id}); // still awaiting an answer

    // A repeat of the silenced alert clears the silence and rings again at once.
    const int before = count("urgent");
    raise(urgent);
    EXPECT_TRUE(alarm->isRinging());
    EXPECT_EQ(count("urgent"), before + 1);
    // The repeat is posted again, so the notification is refreshed as well as the alarm.
    EXPECT_EQ(center.added.size(), 2u);
}

// However late the window manager grants the focus the escalation asked for (a slow wake from
// suspend), that activation is not the person's; the one after it is.
TEST_F(AlertNotifierTest, TheEscalationsOwnActivationNeverSilencesWhenEverItComes)
{
    // 1 second lies inside the two-second guard and 5 seconds outside it. The refusal at 5 shows
    // that the first activation is used up by the escalation itself and not by elapsed time.
    for (const double after : {1.0, 5.0}) {
        SCOPED_TRACE(after);
        escalations = 0;
        center.currentDelivery = noServer;
        build(&center);
        raise(urgent);
        ASSERT_EQ(escalations, 1);
        advance(after);
        EXPECT_FALSE(notifier->silenceOnActivation());
        EXPECT_TRUE(alarm->isRinging());
        // A refused activation must leave no mark, or later rings of this alert would be held
        // back.
        EXPECT_FALSE(notifier->isSilenced(urgent.id));
        advance(60); // the person comes, long after
        EXPECT_TRUE(notifier->silenceOnActivation());
        EXPECT_FALSE(alarm->isRinging());
        store.onResolved(urgent.id);
    }
    // Escalated while already active: no activation of its own comes, so once the application
    // has been left, the next activation is the person's.
    escalations = 0;
    build(&center);
    raise(urgent);
    ASSERT_EQ(escalations, 1);
    advance(5);
    // Leaving the application shows that it was active, so no activation from the escalation is
    // still to come and the next one counts.
    notifier->applicationDidResignActive();
    advance(5);
    EXPECT_TRUE(notifier->silenceOnActivation());
    EXPECT_FALSE(alarm->isRinging());
    store.onResolved(urgent.id);

    // Escalated onto a dashboard already open but not active: the raise asks for no focus,
    // so the person's first click is the next activation, and it silences.
    escalations = 0;
    build(&center);
    // Replaces the fixture's callback. The notifier is told from inside the escalation that no
    // activation will follow, so it does not wait for one.
    notifier->onEscalate = [this] {
        ++escalations;
        notifier->escalationBroughtNoActivation();
    };
    raise(urgent);
    ASSERT_EQ(escalations, 1);
    // Three seconds get past the two-second guard, which applies here too.
    advance(3);
    EXPECT_TRUE(notifier->silenceOnActivation());
    EXPECT_FALSE(alarm->isRinging());
}

// A snooze the store learns of elsewhere (one saved before a restart, merged when the history
// arrived late) answers the open alerts of its kind: the alarm stops. One that has already
// ended, or another kind's, changes nothing.
TEST_F(AlertNotifierTest, ASnoozeTheStoreLearnsOfAnswersItsKindAndStopsTheAlarm)
{
    raise(urgent);
    ASSERT_TRUE(alarm->isRinging());
    // One snooze ended a second ago and the other belongs to a different kind, so neither may stop
    // the ringing alarm.
    store.state.snoozedUntil[GlucoseAlertKind::urgentLow] = clock.now() - 1;
    store.state.snoozedUntil[GlucoseAlertKind::high] = clock.now() + 3600;
    // The store's signal carries no details; the notifier has to look the snoozes up in the state
    // again.
    emit store.alertStateChanged();
    EXPECT_TRUE(alarm->isRinging());
    EXPECT_EQ(awaitingIDs(), std::vector<std::string>{urgent.id});

    // The same kind with an end in the future is what counts as an answer.
    store.state.snoozedUntil[GlucoseAlertKind::urgentLow] = clock.now() + 1800;
    emit store.alertStateChanged();
    EXPECT_FALSE(alarm->isRinging());
    EXPECT_TRUE(awaitingIDs().empty());
}

// The output turns inaudible while an urgent alert rings (muted by hand, the alarm stream muted
// by the server): the alert bounces and escalates as if it had been raised that way.
TEST_F(AlertNotifierTest, AnAlarmThatCanNoLongerBeHeardBouncesAndEscalates)
{
    raise(urgent);
    // The low is there to show that the change in audibility concerns the ringing urgent alert and
    // does not chime for others.
    const GlucoseAlert low = makeAlert(Kind::low, Level::timeSensitive, 1'800'000'100);
    raise(low);
    ASSERT_EQ(count("attention"), 0);
    audible = false;
    notifier->alarmAudibilityChanged();
    notifier->alarmAudibilityChanged(); // told twice: one escalation still
    EXPECT_EQ(count("attention"), 1);
    EXPECT_EQ(count("chime"), 0); // the low's notification already sounded
    // The escalation waits 30 seconds from the loss of audibility, as it does for an alert raised
    // while muted.
    advance(30);
    EXPECT_EQ(escalations, 1);
    // Long enough for a second timer, had the repeated call started one.
    advance(60);
    EXPECT_EQ(escalations, 1);

    // A silenced alert stays silent.
    calls.clear();
    escalations = 0;
    audible = true;
    build(&center);
    raise(urgent);
    advance(3);
    ASSERT_TRUE(notifier->silenceOnActivation());
    audible = false;
    // The person has already reacted to this alert, so losing the sound gives no reason to ask for
    // attention again.
    notifier->alarmAudibilityChanged();
    advance(30);
    EXPECT_EQ(count("attention"), 0);
    EXPECT_EQ(escalations, 0);
}

// The reaction starts at once from what is known of the server; the fresh reading before the
// post, and a failed post, add only what the earlier runs left out.
TEST_F(AlertNotifierTest, TheReactionStartsFromTheKnownDeliveryAndAddsWhatTheFreshReadingAsks)
{
    const GlucoseAlert low = makeAlert(Kind::low, Level::timeSensitive, 1'800'000'000);
    struct Row {
        const char* name;
        GlucoseAlert alert;
        AlertDelivery known;
        AlertDelivery fresh;
        bool addFails;
        std::vector<std::string> calls;
        int escalations;
    };
    // Calls add up without repeats. A low with the server thought gone chimes and bounces at once,
    // and a good fresh reading adds nothing. With do-not-disturb known it only chimes, and the
    // failed post then adds the bounce but no second chime. The last urgent row starts a delayed
    // escalation that the failed post turns into an immediate one.
    const Row rows[] = {
        {"low, do-not-disturb since the last reading", low, visible, doNotDisturb, false, {"chime"}, 0},
        {"low, server gone and back", low, noServer, visible, false, {"chime", "bounce"}, 0},
        {"low, post fails", low, doNotDisturb, doNotDisturb, true, {"chime", "bounce"}, 0},
        {"urgent, server gone and back", urgent, noServer, visible, false, {"urgent", "attention"}, 1},
        {"urgent, do-not-disturb, then the post fails", urgent, doNotDisturb, doNotDisturb, true,
         {"urgent", "attention"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        calls.clear();
        escalations = 0;
        // What is known beforehand and what a fresh reading returns are set apart, so each row can
        // make them disagree.
        center.known = row.known;
        center.currentDelivery = row.fresh;
        center.addFailure = row.addFails ? std::optional<QString>(QStringLiteral("no")) : std::nullopt;
        build(&center);
        raise(row.alert);
        // Compares the whole sequence, so a repeated or reordered effect fails as well as a
        // missing one.
        EXPECT_EQ(calls, row.calls);
        EXPECT_EQ(escalations, row.escalations);
        advance(30); // an escalation cut short by an immediate one never comes
        EXPECT_EQ(escalations, row.escalations);
    }
}

TEST_F(AlertNotifierTest, TheAlarmMovesToTheNextCriticalAlertWithoutRestarting)
{
    const GlucoseAlert older = makeAlert(Kind::urgentLow, Level::critical, 1'800'000'000);
    // Signal loss at critical level, snoozed as an urgent low, rings like one but keeps its own
    // id.
    const GlucoseAlert newer = makeAlert(Kind::signalLoss, Level::critical, 1'800'000'100, 0, Kind::urgentLow);
    raise(older);
    advance(10);
    raise(newer); // critical: rings for the newer at once
    EXPECT_EQ(alarm->ringingFor(), newer.id);
    const int plays = count("urgent");
    notifier->answer(newer.id);
    EXPECT_EQ(alarm->ringingFor(), older.id);
    // The handover changes only which alert the alarm rings for. A restart would play the sound
    // again and raise the count.
    EXPECT_EQ(count("urgent"), plays);
    notifier->answer(older.id);
    EXPECT_FALSE(alarm->isRinging());
}

TEST_F(AlertNotifierTest, LocalReactionFollowsLevelDeliveryAndAudibility)
{
    // Each variant changes one thing in the one it is copied from, so neighbouring rows below show
    // the effect of a single field.
    AlertDelivery chimeOnly = visible;
    chimeOnly.breaksThroughFocus = false;
    AlertDelivery silent = chimeOnly;
    silent.playsSound = false;
    AlertDelivery hidden = visible;
    hidden.showsAlerts = false;
    // xfce4-notifyd and Plasma list no "sound" capability: the sound hint goes unplayed.
    const AlertDelivery soundless = AlertDelivery::fromServer(true, true, false, true, false);
    // Unlike the server's missing capability, this is the sound being switched off, and the
    // application must not chime in its place.
    AlertDelivery soundlessQuiet = soundless;
    soundlessQuiet.playsSound = false;
    struct Row {
        Level level;
        std::optional<AlertDelivery> delivery;
        bool audible;
        Reaction reaction;
    };
    // An empty delivery means nothing is known to reach the user. Critical alerts ring by
    // themselves, so their rows decide only about attention and escalation: at once when nothing
    // is shown, later when shown but held back or inaudible. Time-sensitive rows decide about the
    // chime, and bounce only when nothing is shown.
    const Row rows[] = {
        {Level::active, std::nullopt, true, Reaction::none},
        {Level::passive, hidden, true, Reaction::none},
        {Level::timeSensitive, std::nullopt, true, Reaction::chimeAndBounce},
        {Level::timeSensitive, hidden, true, Reaction::chimeAndBounce},
        {Level::timeSensitive, chimeOnly, true, Reaction::chime},
        {Level::timeSensitive, silent, true, Reaction::none},
        {Level::timeSensitive, visible, true, Reaction::none},
        {Level::timeSensitive, soundless, true, Reaction::chime},
        {Level::timeSensitive, soundlessQuiet, true, Reaction::none},
        {Level::critical, soundless, true, Reaction::none},
        {Level::critical, std::nullopt, true, Reaction::bounceAndEscalateNow},
        {Level::critical, hidden, true, Reaction::bounceAndEscalateNow},
        {Level::critical, visible, true, Reaction::none},
        {Level::critical, visible, false, Reaction::bounceAndEscalateLater},
        {Level::critical, chimeOnly, true, Reaction::bounceAndEscalateLater},
    };
    for (const Row& row : rows) {
        // Depends only on its three arguments, so one table can cover the cases without raising
        // alerts.
        EXPECT_EQ(AlertNotifier::localReaction(row.level, row.delivery, row.audible), row.reaction)
            << static_cast<int>(row.level);
    }
}

TEST_F(AlertNotifierTest, WithoutACentreATimeSensitiveAlertChimesBouncesOnceAndStaysListed)
{
    calls.clear();
    build(nullptr);
    const GlucoseAlert low = makeAlert(Kind::low, Level::timeSensitive, 1'800'000'000);
    raise(low);
    EXPECT_EQ(calls, (std::vector<std::string>{"chime", "bounce"}));
    EXPECT_EQ(awaitingIDs(), std::vector<std::string>{low.id});
    // The fixture's center still exists but was not handed to this notifier, so nothing may reach
    // it.
    EXPECT_TRUE(center.added.empty());
}

// Do-not-disturb holds the notification's sound back: a low alert is posted silent and the
// application chimes for it itself; without do-not-disturb the notification sounds alone.
TEST_F(AlertNotifierTest, ALowHeldBackByDoNotDisturbChimesByItself)
{
    const GlucoseAlert low = makeAlert(Kind::low, Level::timeSensitive, 1'800'000'000);
    // The chime and the notification's sound are opposites in each case, so the low is heard
    // exactly once: 1 and false, or 0 and true.
    for (const auto& [delivery, chimes, sounds] : {std::tuple{doNotDisturb, 1, false}, std::tuple{visible, 0, true}}) {
        calls.clear();
        center.added.clear();
        center.currentDelivery = delivery;
        build(&center);
        raise(low);
        EXPECT_EQ(count("chime"), chimes);
        EXPECT_EQ(count("bounce") + count("attention"), 0);
        ASSERT_EQ(center.added.size(), 1u);
        EXPECT_EQ(center.added[0].content.playsDefaultSound, sounds);
    }
}

TEST_F(AlertNotifierTest, SnoozesBeforeTheStoreHasLoadedReachItInOrder)
{
    // These two flags put the store in the state of still loading, where it cannot take a snooze
    // yet.
    store.patient = false;
    store.connecting = true;
    const GlucoseAlert low = makeAlert(Kind::low, Level::timeSensitive, 1'800'000'000);
    raise(low);
    notifier->snooze(Kind::low);
    notifier->snooze(Kind::high);
    EXPECT_TRUE(awaiting.empty()); // answered at once
    // The alert is answered on the spot, but the snoozes themselves wait until the store has
    // loaded.
    EXPECT_TRUE(store.snoozes.empty());
    store.setLoaded();
    // A second change in the same turn of the event loop reaches a wait that has ended.
    emit store.loadStateChanged();
    TestSupport::processEvents();
    // The lengths are the standard ones, 1800 seconds for a low and 7200 for a high, and the order
    // is that of the calls. The extra signal must not send either of them twice.
    EXPECT_EQ(store.snoozes, (std::vector<std::pair<Kind, double>>{{Kind::low, 1800}, {Kind::high, 7200}}));
    notifier->snooze(Kind::sensorEnding); // no snooze length: nothing reaches the store
    notifier->snooze(Kind::urgentLow);
    EXPECT_EQ(store.snoozes.back(), std::make_pair(Kind::urgentLow, 900.0));
    // Two that waited and the urgent low make three, so the kind without a snooze length added
    // none.
    EXPECT_EQ(store.snoozes.size(), 3u);
}

TEST_F(AlertNotifierTest, ResponsesFromNotifications)
{
    // The signal loss and the urgent low share the snooze kind urgentLow, while the high has its
    // own; one snooze action should therefore answer the first two only.
    const GlucoseAlert loss = makeAlert(Kind::signalLoss, Level::critical, 1'800'000'000, 0, Kind::urgentLow);
    const GlucoseAlert low = makeAlert(Kind::urgentLow, Level::critical, 1'800'000'050);
    const GlucoseAlert high = makeAlert(Kind::high, Level::timeSensitive, 1'800'000'060);
    raise(loss);
    raise(low);
    raise(high);
    // An action the notifier does not know must leave the list of waiting alerts as it is.
    center.respond("unknown", high.id);
    EXPECT_EQ(awaiting.size(), 3u);
    // The snooze action of one answers every alert of its snooze kind.
    center.respond("snooze", loss.id, Kind::urgentLow);
    EXPECT_EQ(awaitingIDs(), std::vector<std::string>{high.id});
    EXPECT_FALSE(alarm->isRinging());
    center.respond("snooze", high.id, std::nullopt); // unreadable kind: nothing
    EXPECT_EQ(awaiting.size(), 1u);
    center.respond("dismiss", high.id);
    EXPECT_TRUE(awaiting.empty());

    // Opening silences (without answering) and opens the dashboard, even when resolved.
    const GlucoseAlert again = makeAlert(Kind::urgentLow, Level::critical, 1'800'000'900);
    raise(again);
    center.respond("default", again.id);
    // Opening means the person has seen the alert, so the noise stops, but it stays in the list
    // until it is answered or resolved.
    EXPECT_TRUE(notifier->isSilenced(again.id));
    EXPECT_FALSE(alarm->isRinging());
    EXPECT_EQ(awaitingIDs(), std::vector<std::string>{again.id});
    store.onResolved(again.id);
    center.respond("default", again.id);
    // One for opening the live alert and one for opening it after it was resolved.
    EXPECT_EQ(dashboardOpens, 2);
}

TEST_F(AlertNotifierTest, ResolutionWithdrawsTheNotificationEvenDuringItsPostOrWhenUnknown)
{
    const GlucoseAlert low = makeAlert(Kind::low, Level::timeSensitive, 1'800'000'000);
    // Resolves the alert while its post is under way, the moment when a withdrawal could come
    // before there is anything to withdraw.
    center.whileAdding = [&](const NotificationRequest& r) { store.onResolved(r.id); };
    raise(low);
    center.whileAdding = nullptr;
    // The post that finished after the resolution must not leave its notification on screen.
    EXPECT_TRUE(center.shown.empty());
    EXPECT_TRUE(awaiting.empty());

    // This id was never raised here. Such a notification may stem from an earlier run, so it is
    // withdrawn from both the delivered and the pending ones without a lookup.
    store.onResolved("high.1");
    EXPECT_EQ(center.removedDelivered.back(), "high.1");
    EXPECT_EQ(center.removedPending.back(), "high.1");
}

TEST_F(AlertNotifierTest, ARelaunchAdoptsOnlyAlertsOfOpenUnsnoozedEpisodesSilenced)
{
    const double start = 1'800'000'000;
    // One alert for each outcome: an open episode, no episode, an episode with another start, and
    // an open episode under a snooze.
    const GlucoseAlert open = makeAlert(Kind::urgentLow, Level::critical, start);
    const GlucoseAlert ended = makeAlert(Kind::high, Level::timeSensitive, start);
    const GlucoseAlert otherEpisode = makeAlert(Kind::low, Level::timeSensitive, start);
    const GlucoseAlert snoozed = makeAlert(Kind::fallingFast, Level::timeSensitive, start);
    for (const GlucoseAlert* a : {&open, &ended, &otherEpisode, &snoozed}) {
        // Puts the alerts in the center as notifications left by an earlier run, from which only
        // their JSON can be read.
        center.shown[a->id].alertJSON = QByteArray::fromStdString(a->toJSON().dump());
    }
    center.shown["garbage"].alertJSON = QByteArray("{");
    // Alert and episode are matched by start with some slack: 1'800'000'000.5 still belongs to the
    // alert from 1'800'000'000, while the 1'800'000'001 of the low is another episode. The high
    // gets no episode at all.
    store.state.episodes.emplace(Kind::urgentLow, CorlaEngine::AlertState::Episode(start + 0.5, start));
    store.state.episodes.emplace(Kind::low, CorlaEngine::AlertState::Episode(start + 1, start));
    store.state.episodes.emplace(Kind::fallingFast, CorlaEngine::AlertState::Episode(start, start));
    // Falling fast matches its episode exactly, so the running snooze alone keeps it out.
    store.state.snoozedUntil[Kind::fallingFast] = clock.now() + 600;
    store.patient = false;
    store.connecting = true;
    calls.clear();
    build(&center);
    TestSupport::processEvents();
    EXPECT_TRUE(notifier->openAlerts().empty()); // waits for the saved state
    store.setLoaded();
    TestSupport::processEvents();
    EXPECT_EQ(awaitingIDs(), std::vector<std::string>{open.id});
    EXPECT_TRUE(notifier->isSilenced(open.id));
    EXPECT_FALSE(alarm->isRinging());
    // An adopted alert sounded in the earlier run, so starting again must bring no ring, chime or
    // bounce.
    EXPECT_TRUE(calls.empty());
}

TEST(AlertNotifierOrder, AwaitingListIsMostPressingFirstAndOnlyTimeSensitiveOrAbove)
{
    const GlucoseAlert a = makeAlert(Kind::high, Level::timeSensitive, 100, 500);
    const GlucoseAlert b = makeAlert(Kind::low, Level::timeSensitive, 100, 600);
    const GlucoseAlert c = makeAlert(Kind::urgentLow, Level::critical, 100, 100);
    const GlucoseAlert d = makeAlert(Kind::risingFast, Level::active, 100, 900);
    const GlucoseAlert e = makeAlert(Kind::fallingFast, Level::timeSensitive, 100, 600);
    // The second argument names the alerts already dealt with, so a is left out, and d is below
    // time-sensitive. c leads by its level despite the oldest date of 100; b and e tie at 600 and
    // are put in order by id.
    const auto list = AlertNotifier::alertsAwaitingAnswer({a, b, c, d, e}, {a.id});
    std::vector<std::string> ids;
    for (const auto& x : list) {
        ids.push_back(x.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{c.id, b.id, e.id})); // "low.100" > "fallingFast.100"
}

} // namespace
} // namespace QuarnelBrenlowe
