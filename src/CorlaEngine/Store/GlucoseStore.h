#pragma once

#include "CorlaCore/Freshness.h"
#include "CorlaCore/GlucoseDataSource.h"
#include "CorlaCore/GlucoseFeed.h"
#include "CorlaCore/GlucoseStatistics.h"
#include "CorlaEngine/Alerts/AlertEngine.h"
#include "CorlaEngine/History/HistoryPersistence.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/ArrivalDelay.h"
#include "CorlaEngine/Store/ConnectionPhase.h"
#include "CorlaEngine/Store/DeadlineRace.h"
#include "CorlaEngine/Store/EngineClock.h"
#include "CorlaEngine/Store/PollCadence.h"
#include "CorlaEngine/Store/PollingPolicy.h"
#include "CorlaEngine/Store/RefreshOutcome.h"

#include <QLocale>
#include <QObject>
#include <QTimeZone>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace CorlaEngine {

using corla::GlucoseReading;

// What a fetch race yields: a feed, the error it failed with, or no error at all when the
// fetch was cancelled (a cancellation is no failure).
using FetchResult = std::expected<corla::GlucoseFeed, std::optional<corla::CorlaError>>;

// The single live state of the followed person that every surface reads, and the loop that
// keeps it current: when to ask the service, what to do with the answer, when to raise
// alerts and when to save the history. Main thread only.
//
// Each observable property has its own change signal, emitted only when the value really
// changes; `displayInputsChanged` is emitted once per turn of the event loop after any input
// of the derived reads changed. The poll loop has no fixed tick: it sleeps on the clock until
// its next planned wake, and commands (start, refresh, wake, a change of source, a snooze, an
// edit of the alert settings) re-plan it at once.
class GlucoseStore final : public QObject {
    Q_OBJECT

public:
    using AlertCallback = std::function<void(const GlucoseAlert&)>;
    using ResolvedCallback = std::function<void(const std::string&)>;

    // A reading is current while younger than this; the display also says "stale" from it.
    static constexpr double freshnessLimit = 300;
    // From this age the value is withdrawn and the signal counts as lost.
    static constexpr double signalLossAge = 1200;
    // A success this recent needs no confirmation on start or wake; it is also the manual
    // refresh wait after a success.
    static constexpr double recentConfirmation = 20;
    // Wall clock running this far ahead of uptime between two checks means the machine slept.
    static constexpr double sleepDetectionThreshold = 120;
    // The wall clock falling this far behind the uptime between two checks was set back.
    static constexpr double clockStepTolerance = 5;
    // A running fetch younger than this holds back the alert step.
    static constexpr double fetchAlertHold = 15;
    // A fetch due this close is started by the current pass.
    static constexpr double fetchDueTolerance = 1;
    // Edits of the alert settings take effect this long after the last one.
    static constexpr double alertSettleDelay = 2;
    // A wake planned at or before now is moved this far ahead, so the loop never spins.
    static constexpr double minimumWakeDelay = 1;
    // A clock offset larger than this is implausible.
    static constexpr double maximumClockOffset = 86'400;
    // A new offset replaces a known one only when it differs by this much.
    static constexpr double clockOffsetTolerance = 5;
    // The time-out text of a fetch.
    static constexpr const char* timeoutDescription = "LibreLinkUp didn\u2019t respond in time.";
    // Arrival ages kept for the median delay.
    static constexpr std::size_t arrivalAgeCount = 10;
    // The window of the rate the alert engine gets.
    static constexpr double alertRateWindow = 900;
    // How long the loop waits for the saved history before it fetches and alerts without it
    // (a hung network home folder must not silence every alert); the history is merged when
    // it comes.
    static constexpr double restoreDeadline = 10;

    GlucoseStore(std::shared_ptr<corla::GlucoseDataSource> dataSource, AppSettings& settings,
                 std::shared_ptr<HistoryPersistence> persistence, EngineClock clock, PollingPolicy policy,
                 QObject* parent = nullptr);
    ~GlucoseStore() override;
    GlucoseStore(const GlucoseStore&) = delete;
    GlucoseStore& operator=(const GlucoseStore&) = delete;

    // --- Observable state ---
    const ConnectionPhase& phase() const { return phase_; }
    const std::optional<corla::Patient>& patient() const { return patient_; }
    const std::optional<GlucoseReading>& latest() const { return latest_; }
    std::optional<Date> latestFirstSeen() const { return latestFirstSeen_; }
    const std::vector<GlucoseReading>& history() const { return history_; }
    std::optional<Date> lastSuccessfulFetch() const { return lastSuccessfulFetch_; }
    const std::optional<corla::CorlaError>& lastError() const { return lastError_; }
    std::optional<Date> failingSince() const { return failingSince_; }
    bool isRefreshing() const { return isRefreshing_; }
    std::optional<Date> nextFetchDate() const { return nextFetchDate_; }
    std::int64_t unchangedPollCount() const { return unchangedPollCount_; }
    bool futureReadingsIgnored() const { return futureReadingsIgnored_; }
    std::optional<double> readingDelay() const { return readingDelay_; }
    std::optional<double> serverClockOffset() const { return serverClockOffset_; }
    std::optional<double> arrivalAllowance() const { return arrivalAllowance_; }
    std::optional<Date> rateLimitedUntil() const { return rateLimitedUntil_; }
    std::optional<Date> refreshAvailableAt() const { return refreshAvailableAt_; }
    bool isRunning() const { return isRunning_; }
    bool isDemo() const { return isDemo_; }
    const AlertState& alertState() const { return alertState_; }

    bool latestPollWasUnchanged() const { return unchangedPollCount_ > 0; }
    // An offset of 300 s or more, or without an offset a learned steady lateness.
    bool clockSkewSuspected() const;

    AppSettings& settings() const { return settings_; }
    AlertCallback onAlert;
    ResolvedCallback onAlertResolved;

    // --- Commands ---
    void start();
    void stop();
    // A fetch now, unless the rate limit or the refresh wait forbids it; joins a running
    // fetch. A caller that stops waiting gets `unavailable` at once; the fetch goes on.
    QCoro::Task<RefreshOutcome> refresh(std::stop_token stop = {});
    // Another source (none when signed out); demo on or off resets the person's data.
    void setDataSource(std::shared_ptr<corla::GlucoseDataSource> dataSource);
    // The machine woke or the network came back: re-plan, retrying at once when one is due.
    void wake();
    // Forgets everything of the person, on disk too; keeps a running rate limit.
    void removeAllData();
    void snooze(GlucoseAlertKind kind, double duration);
    void cancelSnooze(GlucoseAlertKind kind);
    // Saves at once and waits for pending writes (before sleep and at quit); true when the
    // state held at the call is on disk when it returns. During a restore it first waits, up
    // to `timeLimit`, for the saved history to be read (a save before that would replace it);
    // if the history does not come in time, the save stays pending and the answer is false.
    bool persistNow(std::chrono::milliseconds timeLimit = HistoryPersistence::defaultFlushLimit);
    // The locale and time zone alert texts are worded in ("tomorrow at 9:00"); the
    // application passes the system's at start and again whenever either changes.
    void setAlertWording(QLocale locale, QTimeZone timeZone);
    // Loads and merges the saved history when one is due; true when one was applied.
    QCoro::Task<bool> restoreIfNeeded(std::stop_token stop = {});

    // --- Derived reads (pure; `at` is a local instant) ---
    Date now() const { return clock_.now(); }
    corla::GlucoseUnit unit() const;
    corla::TargetRange targetRange() const;
    corla::RangeStatus status(double mgdL) const;
    std::optional<corla::RangeStatus> latestStatus() const;
    Date localDate(Date serviceDate) const { return serviceDate - serverClockOffset_.value_or(0); }
    Date serviceDate(Date localDate) const { return localDate + serverClockOffset_.value_or(0); }
    double age(const GlucoseReading& reading, Date at) const;
    std::optional<corla::Freshness> freshness(Date at) const;
    std::optional<GlucoseReading> currentReading(Date at) const;
    std::optional<corla::RangeStatus> currentStatus(Date at) const;
    std::optional<corla::TrendArrow> currentTrend(Date at) const;
    std::optional<Date> sensorWarmupEnd(Date at) const;
    std::optional<double> sensorEndingSoon(Date at) const;
    std::optional<ConnectionNotice> connectionNotice(Date at) const;
    GlucoseDisplayState displayState(Date at) const;
    /// What a display shows of the store: everything, or a glance (the tray item, the
    /// desktop widget, the application icon), which has no refresh control and so never
    /// changes when a manual refresh becomes possible again.
    enum class DisplayScope { everything, glance };
    /// The next instant after `after` at which what a display of `scope` shows changes.
    std::optional<Date> nextDisplayChange(Date after, DisplayScope scope = DisplayScope::everything) const;
    std::optional<double> delta(double over, std::optional<double> tolerance = std::nullopt) const;
    std::optional<double> fiveMinuteDelta() const { return delta(300); }
    std::optional<double> fifteenMinuteDelta() const { return delta(900); }
    std::optional<double> currentFiveMinuteDelta(Date at) const;
    std::optional<double> rateOfChange(double window) const;
    std::span<const GlucoseReading> readings(corla::DateInterval interval) const;
    std::span<const GlucoseReading> readings(double last, std::optional<Date> endingAt = std::nullopt) const;
    std::optional<corla::GlucoseStatistics> statistics(double last, std::optional<Date> endingAt = std::nullopt,
                                                       std::optional<corla::TargetRange> range = std::nullopt) const;
    // The statistics of a history (oldest first) over an interval: the one rule behind
    // `statistics`, open for a copy of the history summarised away from the main thread.
    static std::optional<corla::GlucoseStatistics> statisticsOf(std::span<const GlucoseReading> history,
                                                                corla::DateInterval interval,
                                                                const corla::TargetRange& range);
    // Statistics that cover at least this long and this share of it can carry a GMI.
    static constexpr double minimumGMIDuration = 1'209'600;
    static constexpr double minimumGMICoverage = 0.7;
    static bool isGMIMeaningful(const corla::GlucoseStatistics& statistics);

    // --- Inspection of the loop's bookkeeping (tests, diagnostics) ---
    const PollingPolicy& policy() const { return policy_; }
    const RequestBudget& budget() const { return budget_; }
    const PollCadence& cadence() const { return cadence_; }
    const ArrivalDelay& arrival() const { return arrival_; }
    const std::vector<double>& arrivalAges() const { return arrivalAges_; }
    std::optional<Date> fetchDue() const { return fetchDue_; }
    std::optional<Date> plannedWake() const { return plannedWake_; }
    std::optional<Date> lastFetchAttempt() const { return lastFetchAttempt_; }
    std::optional<Date> unconfirmedSince() const { return unconfirmedSince_; }
    std::optional<Date> resumedAt() const { return resumedAt_; }
    int consecutiveFailures() const { return consecutiveFailures_; }
    bool needsRestore() const { return needsRestore_; }
    bool isRestoring() const { return restoreTask_ != nullptr; }
    // A restore still running past its deadline: the loop fetches and alerts without it.
    bool isRestoreOverdue() const { return restoreTask_ && restoreTask_->overdue; }
    bool clockOffsetIsRestored() const { return clockOffsetIsRestored_; }
    bool hasPollLoop() const { return pollingTask_ != nullptr; }
    std::int64_t generation() const { return generation_; }
    std::int64_t dataEpoch() const { return dataEpoch_; }
    const AlertConfiguration& appliedAlerts() const { return appliedAlerts_; }
    std::optional<Date> alertSettingsSettle() const { return alertSettingsSettle_; }
    const AlertEngine& alertEngine() const { return alertEngine_; }
    corla::GlucoseDataSource* dataSource() const { return dataSource_.get(); }

    // --- Developer-only staging (previews and fixtures; never called by the application) ---
    // Installs a person and readings without a fetch: the readings merged into the 14-day
    // window ending at `now`; with a reading delay, the arrival bookkeeping as if every
    // reading had come that late.
    void stage(const corla::Patient& patient, std::span<const GlucoseReading> readings, Date now,
               std::optional<double> readingDelay = std::nullopt);
    // Replays a failure run from `from` to `until` with the loop's own back-off, and leaves
    // the next fetch and the refresh wait as a real run would.
    void replayFailures(const corla::CorlaError& error, Date from, Date until);

    // --- Steps of the loop, open for tests ---
    // Applies a successful fetch (after the clock offset has been learned from it).
    void learnClockOffset(std::optional<double> offset);
    void applyFeed(const corla::GlucoseFeed& feed);
    // Records a failed fetch at `at` (now when absent).
    void recordFailure(const corla::CorlaError& error, std::optional<Date> at = std::nullopt);
    Date refreshAvailability(Date after) const;
    std::optional<Date> nextFetchDateAfter(Date now) const;
    void evaluateAlerts();
    AlertContext makeAlertContext() const;
    static std::optional<double> median(std::vector<double> values);

signals:
    void phaseChanged();
    void patientChanged();
    void latestChanged();
    void latestFirstSeenChanged();
    void historyChanged();
    void lastSuccessfulFetchChanged();
    void lastErrorChanged();
    void failingSinceChanged();
    void isRefreshingChanged();
    void nextFetchDateChanged();
    void unchangedPollCountChanged();
    void futureReadingsIgnoredChanged();
    void readingDelayChanged();
    void serverClockOffsetChanged();
    void arrivalAllowanceChanged();
    void rateLimitedUntilChanged();
    void refreshAvailableAtChanged();
    void isRunningChanged();
    void isDemoChanged();
    void alertStateChanged();
    // Coalesced: some input of the derived reads (display state, notice, bands, deltas,
    // statistics, next display change) changed since the last emission.
    void displayInputsChanged();

private:
    // The developer tooling's preview constructors (not linked by the application) set the
    // observable state directly, as the loop itself would have left it.
    friend struct PreviewStores;

    // What the store's tasks hold instead of the store: cleared when the store goes, so a
    // task that resumes later ends quietly.
    struct Life {
        GlucoseStore* store = nullptr;
    };
    struct FetchTask {
        std::shared_ptr<Completion<std::optional<RefreshOutcome>>> done =
            std::make_shared<Completion<std::optional<RefreshOutcome>>>();
        std::stop_source stop;
        std::optional<Date> startedAt;
    };
    using LoadedArchive = std::optional<HistoryArchive>;
    // The load's answer, readable from the main thread before its queued delivery arrives:
    // `persistNow` may not wait for the event loop.
    struct LoadSlot;
    struct RestoreTask {
        std::shared_ptr<Completion<bool>> done = std::make_shared<Completion<bool>>();
        std::stop_source stop;
        std::shared_ptr<LoadSlot> slot;
        std::int64_t epoch = 0;
        std::string patientID;
        Date startedAt = 0;
        // Past the deadline: alerts no longer wait for it.
        bool overdue = false;
        // Applied (or dropped) already; `applied` says which.
        bool finished = false;
        bool applied = false;
        // The alert state read on its own came and was merged: the copy that comes with the
        // readings is not merged again.
        bool alertStateMerged = false;
    };
    struct PollTask {
        std::stop_source stop;
    };

    template <typename T>
    void assign(T& field, T value, void (GlucoseStore::*signal)(), bool displayInput = false);
    void noteDisplayInputChanged();

    void setPhase(ConnectionPhase phase);
    void setPatient(std::optional<corla::Patient> patient);
    void setLatest(std::optional<GlucoseReading> latest);
    void setLatestFirstSeen(std::optional<Date> date);
    void setHistory(std::vector<GlucoseReading> history);
    void setLastError(std::optional<corla::CorlaError> error);
    void setFailingSince(std::optional<Date> date);
    void setRateLimitedUntil(std::optional<Date> date);
    void setRefreshAvailableAt(std::optional<Date> date);
    void setNextFetchDate(std::optional<Date> date);
    void setIsRefreshing(bool value);
    void setUnchangedPollCount(std::int64_t value);
    void setFutureReadingsIgnored(bool value);
    void setServerClockOffset(std::optional<double> offset);
    void setLastSuccessfulFetch(std::optional<Date> date);
    void setReadingDelay(std::optional<double> value);
    void setArrivalAllowance(std::optional<double> value);
    void setAlertState(AlertState state);

    void schedulePoll(std::optional<Date> at, bool skipAlertCheck);
    void replan() { schedulePoll(std::nullopt, false); }
    void fetchAtOnce() { schedulePoll(clock_.now(), false); }
    std::shared_ptr<FetchTask> startFetch(bool retrying);
    void cancelFetch();
    void resetPatientData(bool reportingResolved);
    void resetConnectionState();
    void resetArrival();
    bool isRecentlyConfirmed(Date at) const;
    bool shouldRetryOnWake(Date at) const;
    void detectResume(Date now, std::optional<double> lateness);
    bool hasSleptSinceLastCheck(Date now, std::optional<double> lateness);
    void followWallClockStep(double step);
    std::optional<double> pollOnce(bool checkingAlerts, const std::stop_token& loopStop);
    std::optional<double> planNextWake(Date now);
    const AlertConfiguration& settledAlertConfiguration(Date at);
    void alertSettingsDidChange();
    void installServerClockOffset(std::optional<double> offset);
    void recordArrival(Date newest, Date now);
    void persist(bool immediately);
    void writePendingSave();
    bool applyRestored(const HistoryArchive& archive, const RestoreTask& task);
    void applySavedAlertState(const std::shared_ptr<RestoreTask>& task, const AlertState& saved);
    void mergeSavedAlertState(const AlertState& saved);
    void restoreEnded(const std::shared_ptr<RestoreTask>& task);
    void finishRestore(const std::shared_ptr<RestoreTask>& task, const LoadedArchive& archive);
    QCoro::Task<bool> awaitRestore(std::shared_ptr<RestoreTask> task, std::stop_token stop);
    bool sensorHasEnded(Date at) const;
    struct DisplayFrame;
    DisplayFrame displayFrame(Date at, DisplayScope scope = DisplayScope::everything) const;

    static QCoro::Task<void> pollLoop(std::shared_ptr<Life> life, bool skipAlertCheck, std::shared_ptr<PollTask> task,
                                      EngineClock::Sleep sleep);
    static QCoro::Task<void> runFetch(std::shared_ptr<Life> life, std::shared_ptr<FetchTask> task,
                                      std::shared_ptr<corla::GlucoseDataSource> source, bool retrying,
                                      double timeout, EngineClock::Sleep sleep, std::int64_t generation);
    static QCoro::Task<FetchResult> callSource(std::shared_ptr<corla::GlucoseDataSource> source, bool retrying,
                                               std::stop_token stop);
    static QCoro::Task<std::optional<RefreshOutcome>> finishFetch(std::shared_ptr<Life> life, FetchResult result,
                                                                  std::int64_t generation);
    static QCoro::Task<void> runRestore(std::shared_ptr<Life> life, std::shared_ptr<RestoreTask> task,
                                        std::shared_ptr<HistoryPersistence> persistence);

    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    AppSettings& settings_;
    std::shared_ptr<HistoryPersistence> persistence_;
    EngineClock clock_;
    PollingPolicy policy_;
    std::shared_ptr<corla::GlucoseDataSource> dataSource_;
    AlertEngine alertEngine_;

    ConnectionPhase phase_;
    std::optional<corla::Patient> patient_;
    std::optional<GlucoseReading> latest_;
    std::optional<Date> latestFirstSeen_;
    std::vector<GlucoseReading> history_;
    std::optional<Date> lastSuccessfulFetch_;
    std::optional<corla::CorlaError> lastError_;
    std::optional<Date> failingSince_;
    bool isRefreshing_ = false;
    std::optional<Date> nextFetchDate_;
    std::int64_t unchangedPollCount_ = 0;
    bool futureReadingsIgnored_ = false;
    std::optional<double> readingDelay_;
    std::optional<double> serverClockOffset_;
    std::optional<double> arrivalAllowance_;
    std::optional<Date> rateLimitedUntil_;
    std::optional<Date> refreshAvailableAt_;
    bool isRunning_ = false;
    bool isDemo_ = false;
    AlertState alertState_;

    std::shared_ptr<PollTask> pollingTask_;
    std::shared_ptr<FetchTask> fetchTask_;
    std::shared_ptr<RestoreTask> restoreTask_;
    std::int64_t generation_ = 0;
    std::int64_t dataEpoch_ = 0;
    std::optional<Date> fetchDue_;
    std::optional<Date> fetchStartedAt_;
    std::optional<Date> lastFetchAttempt_;
    std::optional<Date> lastWakeRetry_;
    std::optional<Date> plannedWake_;
    struct AwakeCheck {
        Date date;
        double uptime;
    };
    std::optional<AwakeCheck> awakeCheck_;
    int consecutiveFailures_ = 0;
    bool needsRestore_ = true;
    bool clockOffsetIsRestored_ = false;
    RequestBudget budget_;
    PollCadence cadence_;
    ArrivalDelay arrival_;
    std::vector<double> arrivalAges_;
    std::optional<Date> unconfirmedSince_;
    std::optional<Date> resumedAt_;
    AlertConfiguration appliedAlerts_;
    std::optional<Date> alertSettingsSettle_;
    // A save asked for while a restore runs, written when it ends (true: at once).
    std::optional<bool> pendingSave_;
    // An alert step skipped while the saved alert state was still being read.
    bool alertsHeldForRestore_ = false;
    bool displayInputsPending_ = false;
};

} // namespace CorlaEngine
