#pragma once

#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertAlarm.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertClock.h"
#include "QuarnelBrenlowe/AlertDelivery/Delivery/AlertDelivery.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/NotificationCenter.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/AlertStore.h"

#include <QLocale>
#include <QObject>
#include <QPointer>

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace QuarnelBrenlowe {

/// Turns the alerts the glucose store raises into what the user sees and hears: a notification
/// for each, the alarm for the most pressing unanswered critical alert, a chime, attention on
/// the window and an escalation when a notification can't be seen; it carries out answers and
/// snoozes and adopts the notifications still shown after a relaunch. One per process, main
/// thread only.
class AlertNotifier : public QObject {
    Q_OBJECT
public:
    enum class LocalReaction { none, chime, chimeAndBounce, bounceAndEscalateLater, bounceAndEscalateNow };

    /// Silencing is refused for this long after an escalation. The activation that the
    /// escalation's own raise brings is never counted, however late the window manager grants
    /// it (see `silenceOnActivation`).
    static constexpr double silenceGuard = 2;

    /// `center` may be null (no notification service): every alert then reacts locally.
    AlertNotifier(AlertStore& store, NotificationCenter* center, AlertAlarm& alarm, double escalationDelay,
                  AlertClock clock);
    ~AlertNotifier() override;

    std::function<void()> onOpenDashboard;
    std::function<void()> onEscalate;
    std::function<bool()> isAlarmAudible = [] { return true; };
    std::function<void(const AlertDelivery&)> onDeliveryChange;
    std::function<void(const std::vector<GlucoseAlert>&)> onAwaitingChange;

    void start();
    QCoro::Task<std::optional<AlertDelivery>> currentDelivery();
    /// The application became active. The first activation after an escalation is the
    /// escalation's own raise, however late the window manager grants it, not the person: it
    /// silences nothing and returns false, as does any activation within `silenceGuard` of an
    /// escalation. Otherwise every open alert is silenced and it returns true.
    bool silenceOnActivation();
    /// The application stopped being active. An escalation that found it active brings no
    /// activation of its own, so the next activation after this one is the person's.
    void applicationDidResignActive();
    /// The escalation's raise asked for no focus (the dashboard was already on screen): no
    /// activation of its own follows, so the next one is the person's.
    void escalationBroughtNoActivation();
    /// The store's alert state changed: a snooze new to this notifier answers its open alerts.
    void followStoreSnoozes();
    /// Whether the sound output can be heard changed: an urgent alert that rings unanswered
    /// and can't be heard now bounces and escalates after the delay, as if it had been raised
    /// this way.
    void alarmAudibilityChanged();
    void answer(const std::string& id);
    void snooze(GlucoseAlertKind kind);

    void handleAlert(const GlucoseAlert& alert);
    void handleResolvedAlert(const std::string& id);
    void handleResponse(const NotificationResponse& response);

    bool isAwaitingAnswer(const std::string& id) const;
    std::vector<GlucoseAlert> alertsAwaitingAnswer() const;
    const std::map<std::string, GlucoseAlert>& openAlerts() const { return openAlerts_; }
    bool isSilenced(const std::string& id) const { return silenced_.contains(id); }

    static std::vector<GlucoseAlert> alertsAwaitingAnswer(const std::vector<GlucoseAlert>& alerts,
                                                          const std::set<std::string>& answered);
    static bool awaitingOrder(const GlucoseAlert& a, const GlucoseAlert& b);
    static LocalReaction localReaction(GlucoseAlert::InterruptionLevel level, const std::optional<AlertDelivery>& delivery,
                                       bool isAlarmAudible);
    static std::vector<GlucoseAlert> alertsOfOpenEpisodes(const std::vector<GlucoseAlert>& alerts,
                                                          const CorlaEngine::AlertState& state);
    static std::optional<double> snoozeLength(GlucoseAlertKind kind, const AlertConfiguration& alerts);
    static QString snoozeLengthText(double seconds, const QLocale& locale);

private:
    void recordOpenAlert(const GlucoseAlert& alert);
    void refreshAlarm(bool restart);
    void reactLocally(const GlucoseAlert& alert, const std::optional<AlertDelivery>& delivery);
    QCoro::Task<void> post(GlucoseAlert alert);
    /// Reads the delivery again and adds to the alert's local reaction what it asks for; the
    /// reading, or none once the notifier is gone.
    QCoro::Task<std::optional<AlertDelivery>> refreshDeliveryFor(std::string id);
    void scheduleEscalation(const std::string& id);
    QCoro::Task<void> escalateAfterDelay(std::string id, std::stop_token stop);
    void escalate();
    void publishAwaitingAlerts();
    void registerCategories();
    QCoro::Task<void> restoreDeliveredAlerts();
    bool shouldRestore(const GlucoseAlert& alert, const CorlaEngine::AlertState& state) const;
    bool storeHasLoaded() const;
    QCoro::Task<void> untilStoreHasLoaded();
    QCoro::Task<void> applyDeferredSnoozes();
    std::optional<GlucoseAlert> alertToRing() const;
    std::optional<AlertDelivery> knownDelivery() const;
    bool attentionWanted() const;

    AlertStore& store_;
    NotificationCenter* center_;
    AlertAlarm& alarm_;
    double escalationDelay_;
    AlertClock clock_;

    std::map<std::string, GlucoseAlert> openAlerts_;
    std::set<std::string> answered_;
    /// The store's snooze ends as last seen, to tell a snooze that is new to this notifier.
    std::map<GlucoseAlertKind, double> knownSnoozes_;
    std::set<std::string> silenced_;
    std::set<std::string> bouncing_;
    std::map<std::string, std::stop_source> escalations_;
    /// What the local reaction has done for each open alert since it was last raised: the
    /// reaction runs at once from the known delivery, again after the fresh reading and after
    /// a failed post, and each run adds only what the earlier ones left out.
    struct ReactionsDone {
        bool chimed = false;
        bool bounced = false;
        bool escalationScheduled = false;
        bool escalated = false;
    };
    std::map<std::string, ReactionsDone> reacted_;
    std::deque<std::pair<GlucoseAlertKind, double>> deferredSnoozes_;
    bool drainingSnoozes_ = false;
    /// Continuous-clock time of the latest escalation; monotonic, so a wall clock stepped
    /// back can't stretch the guard.
    std::optional<double> escalatedAt_;
    /// An escalation raised the dashboard and the activation that raise brings has not come
    /// yet: when it comes, it is not the person's.
    bool escalationActivationPending_ = false;
    bool started_ = false;
};

} // namespace QuarnelBrenlowe
