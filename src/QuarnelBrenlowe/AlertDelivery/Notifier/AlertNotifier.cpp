/*
 * Keeps the open glucose alerts and works out from them what to post, ring, chime, bounce and
 * escalate. Hooks from the store add and drop alerts, while answers, snoozes and activations mark
 * them answered or silenced. Alarm and attention are derived: a method changes the sets of ids
 * first, then refreshAlarm recomputes both from those sets. Posting, reading the delivery, delayed
 * escalation and the relaunch restore run as coroutines, which check a QPointer after a wait
 * before they touch the notifier again. The sets have no lock, so everything must stay on one
 * thread, and start() has to run before store events reach this object.
 */
#include "QuarnelBrenlowe/AlertDelivery/Notifier/AlertNotifier.h"

#include <QLoggingCategory>

#include <coroutine>
#include <memory>

#include <algorithm>
#include <cmath>
#include <utility>

namespace QuarnelBrenlowe {

namespace {
Q_LOGGING_CATEGORY(lcAlerts, "app.quarnel.brenlowe.alerts")
using Level = GlucoseAlert::InterruptionLevel;

// The next emission of the store's load-state signal. (QCoro's own signal awaiter is reached
// by a queued call that may still arrive after an earlier emission resumed it and its frame
// was freed: two changes in one turn of the event loop crashed the restore.)
struct LoadStateWait {
    // Empty until a coroutine suspends on this wait, and emptied again before it is resumed, so it
    // can't be resumed twice.
    std::coroutine_handle<> handle;
    // Stays true once set: an emission that comes before the coroutine suspends is seen by
    // await_ready instead of being lost.
    bool fired = false;
};

// Shares the wait with the slot, so a queued call delivered late still finds valid memory after
// the coroutine's frame is gone.
struct LoadStateAwaiter {
    std::shared_ptr<LoadStateWait> wait;
    bool await_ready() const noexcept { return wait->fired; }
    void await_suspend(std::coroutine_handle<> h) noexcept { wait->handle = h; }
    void await_resume() const noexcept {}
};

// Completes at the first queued delivery of the signal after the connection is made. Callers must
// look at the store's state again afterwards, since the signal says that something changed, not
// that loading is over.
QCoro::Task<void> nextLoadStateChange(AlertStore* store)
{
    auto wait = std::make_shared<LoadStateWait>();
    const auto connection = QObject::connect(
        store, &AlertStore::loadStateChanged, store,
        [wait] {
            // With two emissions in one turn of the event loop, both calls are queued; the second
            // ends here and touches no coroutine.
            if (wait->fired) {
                return;
            }
            wait->fired = true;
            // The handle is taken out before resuming, because resume() can run the coroutine to
            // its end and free its frame.
            if (auto handle = std::exchange(wait->handle, {})) {
                handle.resume();
            }
        },
        Qt::QueuedConnection);
    LoadStateAwaiter awaiter{wait};
    co_await awaiter;
    // Stops further emissions from queuing calls; one already queued is covered by the shared
    // wait.
    QObject::disconnect(connection);
}
} // namespace

AlertNotifier::AlertNotifier(AlertStore& store, NotificationCenter* center, AlertAlarm& alarm, double escalationDelay,
                             AlertClock clock)
    : store_(store)
    , center_(center)
    , alarm_(alarm)
    , escalationDelay_(escalationDelay)
    , clock_(std::move(clock))
{
}

// The map's stop sources share their state with the tokens held by sleeping escalations, so a
// request here reaches them. The centre must still exist at this point, as its callback is
// cleared.
AlertNotifier::~AlertNotifier()
{
    for (auto& [id, stop] : escalations_) {
        stop.request_stop();
    }
    if (center_ != nullptr) {
        center_->onResponse = nullptr;
    }
}

void AlertNotifier::start()
{
    // A second call would connect the signals again and run every handler twice.
    if (started_) {
        return;
    }
    started_ = true;
    QPointer<AlertNotifier> self(this);
    // The store keeps these hooks by itself, unlike the connections below, which Qt drops with
    // this object; hence the QPointer test in them.
    store_.setAlertHooks(
        [self](const GlucoseAlert& alert) {
            if (self) {
                self->handleAlert(alert);
            }
        },
        [self](const std::string& id) {
            if (self) {
                self->handleResolvedAlert(id);
            }
        });
    // Every change of the alert settings renames the snooze actions.
    connect(&store_, &AlertStore::alertSettingsChanged, this, [this] { registerCategories(); });
    // Taken before the connection is made, so snoozes already in the store count as known and a
    // later, longer end stands out as new.
    knownSnoozes_ = store_.alertState().snoozedUntil;
    connect(&store_, &AlertStore::alertStateChanged, this, [this] { followStoreSnoozes(); });
    if (center_ == nullptr) {
        return;
    }
    center_->onResponse = [self](const NotificationResponse& response) {
        if (self) {
            self->handleResponse(response);
        }
    };
    registerCategories();
    restoreDeliveredAlerts();
}

// Touches no member after the wait, so it needs no check that the notifier still exists.
QCoro::Task<std::optional<AlertDelivery>> AlertNotifier::currentDelivery()
{
    if (center_ == nullptr) {
        co_return std::nullopt;
    }
    auto reading = center_->delivery();
    const AlertDelivery delivery = co_await reading;
    co_return std::optional<AlertDelivery>(delivery);
}

// MARK: alerts from the store

void AlertNotifier::handleAlert(const GlucoseAlert& alert)
{
    // Must come before any reaction: reactLocally ignores an alert that is not open and
    // unanswered.
    recordOpenAlert(alert);
    if (center_ == nullptr) {
        reactLocally(alert, std::nullopt);
        return;
    }
    // React at once from what is known of the notification server; the post sends on the same,
    // reads the delivery again alongside and adds what that reading asks for, and a post the
    // server fails adds the chime then. Nothing local waits for the bus.
    if (const auto known = center_->knownDelivery()) {
        reactLocally(alert, *known);
    }
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // owner.
    post(alert);
}

// An id raised again starts afresh: an alert that was answered or silenced before awaits an answer
// and may ring, chime and escalate once more. Any escalation still sleeping is left alone here and
// replaced when a new one is scheduled.
void AlertNotifier::recordOpenAlert(const GlucoseAlert& alert)
{
    openAlerts_[alert.id] = alert;
    answered_.erase(alert.id);
    silenced_.erase(alert.id);
    bouncing_.erase(alert.id);
    reacted_.erase(alert.id);
    publishAwaitingAlerts();
    refreshAlarm(alert.interruptionLevel == Level::critical);
}

// Clears every trace of the id, so that the sets hold no leftovers if it is raised again. The
// notification is withdrawn both as delivered and as pending because the post may have got to
// either stage; post() covers one that finishes later.
void AlertNotifier::handleResolvedAlert(const std::string& id)
{
    openAlerts_.erase(id);
    answered_.erase(id);
    silenced_.erase(id);
    bouncing_.erase(id);
    reacted_.erase(id);
    if (const auto it = escalations_.find(id); it != escalations_.end()) {
        it->second.request_stop();
        escalations_.erase(it);
    }
    refreshAlarm(false);
    publishAwaitingAlerts();
    if (center_ != nullptr) {
        center_->removeDelivered(id);
        center_->removePending(id);
    }
}

// MARK: derived reads

bool AlertNotifier::isAwaitingAnswer(const std::string& id) const
{
    // Silencing plays no part: a silenced alert is quiet but still unanswered.
    return openAlerts_.contains(id) && !answered_.contains(id);
}

// Sorts the higher level first, then the later date, then the larger id. For equal levels dated
// 100 and 160, the one at 160 leads. The id settles ties, so distinct alerts have a fixed order.
bool AlertNotifier::awaitingOrder(const GlucoseAlert& a, const GlucoseAlert& b)
{
    if (a.interruptionLevel != b.interruptionLevel) {
        return a.interruptionLevel > b.interruptionLevel;
    }
    if (a.date != b.date) {
        return a.date > b.date;
    }
    return a.id > b.id;
}

std::vector<GlucoseAlert> AlertNotifier::alertsAwaitingAnswer(const std::vector<GlucoseAlert>& alerts,
                                                              const std::set<std::string>& answered)
{
    std::vector<GlucoseAlert> out;
    for (const GlucoseAlert& alert : alerts) {
        // Levels below timeSensitive are never listed as awaiting an answer, even while they are
        // open.
        if (alert.interruptionLevel >= Level::timeSensitive && !answered.contains(alert.id)) {
            out.push_back(alert);
        }
    }
    std::stable_sort(out.begin(), out.end(), &AlertNotifier::awaitingOrder);
    return out;
}

std::vector<GlucoseAlert> AlertNotifier::alertsAwaitingAnswer() const
{
    std::vector<GlucoseAlert> all;
    all.reserve(openAlerts_.size());
    for (const auto& [id, alert] : openAlerts_) {
        all.push_back(alert);
    }
    return alertsAwaitingAnswer(all, answered_);
}

// Takes the first match in awaiting order, so the latest critical alert rings. If critical alerts
// dated 200 and 100 are open and the one at 200 is silenced, the one at 100 rings instead.
std::optional<GlucoseAlert> AlertNotifier::alertToRing() const
{
    for (const GlucoseAlert& alert : alertsAwaitingAnswer()) {
        if (alert.interruptionLevel == Level::critical && !silenced_.contains(alert.id)) {
            return alert;
        }
    }
    return std::nullopt;
}

// Answering or silencing leaves the id in bouncing_, so both are tested here rather than relying
// on the set alone.
bool AlertNotifier::attentionWanted() const
{
    return std::any_of(bouncing_.begin(), bouncing_.end(),
                       [this](const std::string& id) { return isAwaitingAnswer(id) && !silenced_.contains(id); });
}

// A store that stops connecting without a patient also counts as loaded; otherwise whatever waits
// for it would wait on.
bool AlertNotifier::storeHasLoaded() const
{
    return store_.hasPatient() || !store_.isConnecting();
}

// MARK: alarm and attention

void AlertNotifier::refreshAlarm(bool restart)
{
    // Call after any change to the open, answered, silenced or bouncing sets. With restart false
    // it just brings the alarm in line with them, moving on to the next alert or stopping.
    if (const auto ring = alertToRing()) {
        alarm_.ring(ring->id, restart);
    } else if (alarm_.isRinging()) {
        alarm_.stop();
    }
    const auto& output = alarm_.output();
    if (attentionWanted()) {
        // One critical request serves all bouncing alerts together and is kept until none of them
        // wants it.
        if (!alarm_.criticalAttention) {
            const std::int64_t request = output.requestAttention(AlertAlarm::Attention::critical);
            // Zero means no request was made; it is not stored, so the next refresh asks again.
            if (request != 0) {
                alarm_.criticalAttention = request;
            }
        }
    } else if (alarm_.criticalAttention) {
        output.cancelAttention(*alarm_.criticalAttention);
        alarm_.criticalAttention.reset();
    }
}

// Decides without side effects. No delivery counts as not visible, which gives the strongest
// reaction for the level: chime and bounce for timeSensitive, immediate escalation for critical.
AlertNotifier::LocalReaction AlertNotifier::localReaction(Level level, const std::optional<AlertDelivery>& delivery,
                                                          bool isAlarmAudible)
{
    const bool visible = delivery && delivery->showsAlertsVisibly();
    switch (level) {
    case Level::passive:
    case Level::active:
        return LocalReaction::none;
    case Level::timeSensitive:
        if (!visible) {
            return LocalReaction::chimeAndBounce;
        }
        // The application chimes wherever the notification stays silent: do-not-disturb
        // holds its sound back, or the server plays no sound hints at all (xfce4-notifyd,
        // Plasma). Only the person's own "no sounds" switch keeps it quiet.
        return delivery->playsSound && !delivery->notificationPlaysSound() ? LocalReaction::chime
                                                                            : LocalReaction::none;
    case Level::critical:
        if (!visible) {
            return LocalReaction::bounceAndEscalateNow;
        }
        // Needs both: a critical notification that breaks through do-not-disturb but comes with an
        // inaudible alarm still bounces and escalates after the delay.
        return delivery->breaksThroughFocus && isAlarmAudible ? LocalReaction::none
                                                              : LocalReaction::bounceAndEscalateLater;
    }
    return LocalReaction::none;
}

// May run several times for one alert: from the known delivery, from the fresh reading, after a
// failed post and when audibility changes. The flags in reacted_ keep a repeat from chiming or
// escalating again.
void AlertNotifier::reactLocally(const GlucoseAlert& alert, const std::optional<AlertDelivery>& delivery)
{
    // The user may have answered, or the store resolved the alert, while a reading or post was
    // underway.
    if (!isAwaitingAnswer(alert.id)) {
        return;
    }
    const bool audible = isAlarmAudible ? isAlarmAudible() : true;
    const auto& output = alarm_.output();
    const LocalReaction reaction = localReaction(alert.interruptionLevel, delivery, audible);
    // Creates the entry with all flags false on the first run after a raise; the check above keeps
    // closed alerts from gaining one.
    ReactionsDone& done = reacted_[alert.id];
    const auto chime = [&] {
        // exchange returns the old value, so the sound plays on the first call and is skipped on
        // later ones.
        if (!std::exchange(done.chimed, true)) {
            output.play(AlertAlarm::Sound::chime);
        }
    };
    switch (reaction) {
    case LocalReaction::none:
        return;
    case LocalReaction::chime:
        chime();
        return;
    case LocalReaction::chimeAndBounce:
        chime();
        // The flag is set even when a critical request already holds attention, so the bounce
        // skipped here is not made up for later.
        if (!std::exchange(done.bounced, true) && !alarm_.criticalAttention) {
            output.requestAttention(AlertAlarm::Attention::informational);
        }
        return;
    case LocalReaction::bounceAndEscalateLater:
        // Inserted before the refresh, which reads this set to decide whether to request
        // attention.
        bouncing_.insert(alert.id);
        refreshAlarm(false);
        // An alert that has already escalated gets no delayed escalation, and one already
        // scheduled keeps its original wake time.
        if (!done.escalated && !std::exchange(done.escalationScheduled, true)) {
            scheduleEscalation(alert.id);
        }
        return;
    case LocalReaction::bounceAndEscalateNow:
        bouncing_.insert(alert.id);
        refreshAlarm(false);
        if (!std::exchange(done.escalated, true)) {
            // If the first run scheduled a delayed escalation and the post then failed, the sleep
            // is cancelled so that the alert doesn't escalate twice.
            if (const auto it = escalations_.find(alert.id); it != escalations_.end()) {
                it->second.request_stop();
                escalations_.erase(it);
            }
            escalate();
        }
        return;
    }
}

// MARK: posting

QCoro::Task<void> AlertNotifier::post(GlucoseAlert alert)
{
    QPointer<AlertNotifier> self(this);
    NotificationCenter* center = center_;
    std::optional<AlertDelivery> known = center->knownDelivery();
    if (known) {
        // Sent at once on what is known of the server; the delivery is read again meanwhile,
        // and the local reaction adds what that reading asks for (do-not-disturb switched on
        // since). Nothing waits for a server that may hang.
        refreshDeliveryFor(alert.id);
    } else {
        // Nothing known yet (the first alert before any reading): read it before sending.
        auto reading = refreshDeliveryFor(alert.id);
        known = co_await reading;
        // The alert may have been resolved during the reading; posting it now would show something
        // already over.
        if (!self || !known || !openAlerts_.contains(alert.id)) {
            co_return;
        }
    }
    // The alert's id doubles as the request's id, which lets a repeated alert replace its
    // notification and a resolved one withdraw it.
    NotificationRequest request{alert.id, AlertNotifications::content(alert, *known)};
    auto adding = center->add(std::move(request));
    const std::expected<void, QString> added = co_await adding;
    if (!self) {
        co_return;
    }
    if (added) {
        // handleResolvedAlert may have asked for removal before the centre had shown anything, so
        // the notification is withdrawn again now that it exists.
        if (!openAlerts_.contains(alert.id)) {
            center->removeDelivered(alert.id);
        }
        co_return;
    }
    qCCritical(lcAlerts, "Couldn’t post a %s alert: %s", std::string(rawValue(alert.interruptionLevel)).c_str(),
               qUtf8Printable(added.error()));
    // The server didn't take it (time-out, error, gone): whatever sound it was to play, the
    // application plays now.
    reactLocally(alert, std::nullopt);
}

// Takes the id by value, because the coroutine outlives the caller's reference. The delivery
// change is reported even if the alert is gone by then; just the local reaction is skipped.
QCoro::Task<std::optional<AlertDelivery>> AlertNotifier::refreshDeliveryFor(std::string id)
{
    QPointer<AlertNotifier> self(this);
    auto reading = center_->delivery();
    const AlertDelivery delivery = co_await reading;
    if (!self) {
        co_return std::nullopt;
    }
    if (onDeliveryChange) {
        onDeliveryChange(delivery);
    }
    if (const auto it = openAlerts_.find(id); it != openAlerts_.end()) {
        // A copy, since the reaction can call onEscalate, and a reference into the map would
        // dangle if that callback led to the alert's removal.
        const GlucoseAlert alert = it->second;
        reactLocally(alert, delivery);
    }
    co_return std::optional<AlertDelivery>(delivery);
}

// MARK: escalation

void AlertNotifier::scheduleEscalation(const std::string& id)
{
    if (const auto it = escalations_.find(id); it != escalations_.end()) {
        it->second.request_stop();
    }
    std::stop_source stop;
    // Stored before the coroutine starts, because that runs at once and erases this entry when it
    // wakes.
    escalations_[id] = stop;
    escalateAfterDelay(id, stop.get_token());
}

QCoro::Task<void> AlertNotifier::escalateAfterDelay(std::string id, std::stop_token stop)
{
    QPointer<AlertNotifier> self(this);
    AlertClock clock = clock_;
    // With now at 100 and a delay of 30, the wake time is 130 on the clock's now() scale, not on
    // wall time.
    const double wake = clock.now() + escalationDelay_;
    auto sleeping = clock.sleepUntil(wake, stop);
    const bool came = co_await sleeping;
    // A stopped sleep must return before the erase below: the entry under this id may by then
    // belong to a newer escalation.
    if (!came || stop.stop_requested() || !self) {
        co_return;
    }
    escalations_.erase(id);
    // Answering or silencing doesn't cancel the sleep; it is noticed here instead.
    if (isAwaitingAnswer(id) && !silenced_.contains(id)) {
        escalate();
    }
}

void AlertNotifier::escalate()
{
    // Both are set before the callback, as raising the window may activate the application while
    // onEscalate is still running, and silenceOnActivation must then recognise it.
    escalatedAt_ = clock_.now();
    escalationActivationPending_ = true;
    if (onEscalate) {
        onEscalate();
    }
}

void AlertNotifier::publishAwaitingAlerts()
{
    if (onAwaitingChange) {
        onAwaitingChange(alertsAwaitingAnswer());
    }
}

// MARK: answers

void AlertNotifier::answer(const std::string& id)
{
    // An unknown id is ignored, so a late click can't mark an alert answered before it is raised.
    if (!openAlerts_.contains(id)) {
        return;
    }
    answered_.insert(id);
    refreshAlarm(false);
    publishAwaitingAlerts();
}

void AlertNotifier::snooze(GlucoseAlertKind kind)
{
    // The open alerts are answered first, so the alarm falls quiet even if the snooze has no
    // length or has to wait for the store.
    for (const auto& [id, alert] : openAlerts_) {
        if (alert.snoozeKind == kind) {
            answered_.insert(id);
        }
    }
    refreshAlarm(false);
    publishAwaitingAlerts();
    const auto length = snoozeLength(kind, store_.alerts());
    if (!length) {
        return;
    }
    // The queue must also be empty, or a new snooze could reach the store ahead of earlier ones
    // still waiting.
    if (storeHasLoaded() && deferredSnoozes_.empty()) {
        store_.snooze(kind, *length);
        return;
    }
    // Before the saved state has loaded, a snooze would be overwritten by it: keep it, and
    // those after it, in order until the store knows whom it follows.
    deferredSnoozes_.emplace_back(kind, *length);
    if (!drainingSnoozes_) {
        applyDeferredSnoozes();
    }
}

QCoro::Task<void> AlertNotifier::applyDeferredSnoozes()
{
    QPointer<AlertNotifier> self(this);
    // Set before the first wait, so snoozes made meanwhile join the queue without starting a
    // second drain.
    drainingSnoozes_ = true;
    auto waiting = untilStoreHasLoaded();
    co_await waiting;
    if (!self) {
        co_return;
    }
    while (!deferredSnoozes_.empty()) {
        // Copied and popped before the store is called: a handler that snoozes again may then
        // append to the queue, and this loop still picks it up.
        const auto [kind, length] = deferredSnoozes_.front();
        deferredSnoozes_.pop_front();
        store_.snooze(kind, length);
    }
    drainingSnoozes_ = false;
}

void AlertNotifier::followStoreSnoozes()
{
    // A snooze the store learnt of without this notifier (one saved before a restart and
    // merged when the history arrived late) answers the open alerts of its kind, as a snooze
    // made here does: the alarm stops ringing for them.
    std::map<GlucoseAlertKind, double> snoozes = store_.alertState().snoozedUntil;
    const double now = clock_.wall();
    bool answeredAny = false;
    for (const auto& [kind, end] : snoozes) {
        const auto known = knownSnoozes_.find(kind);
        // Skips an end that is no later than the known one or has already passed. With a known end
        // of 1000 and now at 1200, an end of 1600 is new, while 1100 is not.
        if ((known != knownSnoozes_.end() && known->second >= end) || !(end > now)) {
            continue;
        }
        for (const auto& [id, alert] : openAlerts_) {
            // insert reports whether the id was new, so alerts already answered by snooze() cause
            // no second refresh or publication.
            if (alert.snoozeKind == kind && answered_.insert(id).second) {
                answeredAny = true;
            }
        }
    }
    // Replaces the whole map, so a snooze the store has dropped is forgotten and counts as new if
    // it returns.
    knownSnoozes_ = std::move(snoozes);
    if (answeredAny) {
        refreshAlarm(false);
        publishAwaitingAlerts();
    }
}

bool AlertNotifier::silenceOnActivation()
{
    // The raise may be granted focus long after it was asked for (a slow wake from suspend),
    // so the escalation's own activation is recognised by being the next one, not by time.
    if (std::exchange(escalationActivationPending_, false)) {
        return false;
    }
    // After an escalation at 50, an activation at 51.5 is refused and one at 52 silences.
    if (escalatedAt_ && clock_.now() - *escalatedAt_ < silenceGuard) {
        return false;
    }
    // Silences what is open now; an alert raised later is not in the set and rings. Silenced
    // alerts still await an answer.
    for (const auto& [id, alert] : openAlerts_) {
        silenced_.insert(id);
    }
    refreshAlarm(false);
    return true;
}

void AlertNotifier::applicationDidResignActive()
{
    // escalatedAt_ is left as it is, so the silenceGuard period still applies to the next
    // activation.
    escalationActivationPending_ = false;
}

void AlertNotifier::escalationBroughtNoActivation()
{
    escalationActivationPending_ = false;
}

std::optional<AlertDelivery> AlertNotifier::knownDelivery() const
{
    return center_ != nullptr ? center_->knownDelivery() : std::nullopt;
}

void AlertNotifier::alarmAudibilityChanged()
{
    if (isAlarmAudible && isAlarmAudible()) {
        return;
    }
    // Uses the last known delivery instead of asking the server, so the reaction is immediate;
    // with none known, the alerts escalate at once.
    const std::optional<AlertDelivery> delivery = knownDelivery();
    std::vector<GlucoseAlert> ringing;
    for (const GlucoseAlert& alert : alertsAwaitingAnswer()) {
        if (alert.interruptionLevel == Level::critical && !silenced_.contains(alert.id)) {
            ringing.push_back(alert);
        }
    }
    for (const GlucoseAlert& alert : ringing) {
        reactLocally(alert, delivery);
    }
}

void AlertNotifier::handleResponse(const NotificationResponse& response)
{
    if (response.action == NotificationResponse::snoozeAction) {
        if (response.snoozeKind) {
            snooze(*response.snoozeKind);
        }
    } else if (response.action == NotificationResponse::dismissAction) {
        answer(response.alertID);
    } else if (response.action == NotificationResponse::defaultAction) {
        // Opening a notification silences that alert without answering it, so another critical
        // alert may go on ringing. The dashboard opens even if the alert has since been resolved.
        if (openAlerts_.contains(response.alertID)) {
            silenced_.insert(response.alertID);
            refreshAlarm(false);
        }
        if (onOpenDashboard) {
            onOpenDashboard();
        }
    }
}

// MARK: categories and relaunch

void AlertNotifier::registerCategories()
{
    if (center_ == nullptr) {
        return;
    }
    const AlertConfiguration alerts = store_.alerts();
    std::vector<NotificationCategory> categories;
    // The centre replaces its earlier set, so every kind is passed each time, even if one setting
    // changed.
    for (const GlucoseAlertKind kind : CorlaEngine::allAlertKinds) {
        categories.push_back(AlertNotifications::category(kind, alerts, QLocale()));
    }
    center_->setCategories(std::move(categories));
}

QCoro::Task<void> AlertNotifier::untilStoreHasLoaded()
{
    QPointer<AlertNotifier> self(this);
    // Loops because a load-state change need not mean loaded. It also ends when the notifier is
    // gone, so callers must check for that before using members.
    while (self && !storeHasLoaded()) {
        auto changed = nextLoadStateChange(&store_);
        co_await changed;
    }
}

std::vector<GlucoseAlert> AlertNotifier::alertsOfOpenEpisodes(const std::vector<GlucoseAlert>& alerts,
                                                              const CorlaEngine::AlertState& state)
{
    std::vector<GlucoseAlert> out;
    for (const GlucoseAlert& alert : alerts) {
        const auto episode = state.episodes.find(alert.kind);
        // Matches the kind and a start less than 1 apart: an episode starting at 1000 accepts an
        // alert with 1000.4 but not 1001.
        if (episode != state.episodes.end() && std::abs(episode->second.start - alert.episodeStart) < 1) {
            out.push_back(alert);
        }
    }
    return out;
}

bool AlertNotifier::shouldRestore(const GlucoseAlert& alert, const CorlaEngine::AlertState& state) const
{
    // An alert raised while the restore was waiting is already open; adopting it again would
    // silence a live alarm.
    return !openAlerts_.contains(alert.id) && !state.isSnoozed(alert.snoozeKind, clock_.wall());
}

QCoro::Task<void> AlertNotifier::restoreDeliveredAlerts()
{
    QPointer<AlertNotifier> self(this);
    // Episodes and snoozes are compared below, and before loading the store can't tell which
    // notifications still matter.
    auto waiting = untilStoreHasLoaded();
    co_await waiting;
    if (!self || center_ == nullptr) {
        co_return;
    }
    auto listing = center_->delivered();
    const std::vector<DeliveredNotification> delivered = co_await listing;
    if (!self) {
        co_return;
    }
    std::vector<GlucoseAlert> alerts;
    for (const DeliveredNotification& notification : delivered) {
        // A notification whose alert can't be read back is passed over and stays on screen.
        if (auto alert = AlertNotifications::alert(notification.alertJSON)) {
            alerts.push_back(std::move(*alert));
        }
    }
    // Read after both waits, so an episode that ended or a snooze that began meanwhile is taken
    // into account.
    const CorlaEngine::AlertState state = store_.alertState();
    bool adopted = false;
    for (const GlucoseAlert& alert : alertsOfOpenEpisodes(alerts, state)) {
        if (!shouldRestore(alert, state)) {
            continue;
        }
        openAlerts_[alert.id] = alert;
        // An adopted alert awaits an answer but doesn't sound again after a relaunch. Being
        // silenced, it can neither ring nor hold attention, so no alarm refresh is needed.
        silenced_.insert(alert.id);
        adopted = true;
    }
    if (adopted) {
        publishAwaitingAlerts();
    }
}

std::optional<double> AlertNotifier::snoozeLength(GlucoseAlertKind kind, const AlertConfiguration& alerts)
{
    return AlertNotifications::snoozeLength(kind, alerts);
}

QString AlertNotifier::snoozeLengthText(double seconds, const QLocale& locale)
{
    return AlertNotifications::snoozeLengthText(seconds, locale);
}

} // namespace QuarnelBrenlowe
