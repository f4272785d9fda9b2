/*
 * Holds the store's state and turns commands into a new plan for its poll loop. State changes go
 * through setters that signal only real changes, and those that affect the display also feed one
 * combined signal. Commands adjust the fetch date and the bookkeeping, then replace the running
 * loop with a new one that starts from them. Switching between demo and real data, or removing all
 * data, clears the person's data; every change of source clears the connection state. Wakes also
 * compare the wall clock with the uptime, to tell a suspend from a clock that was set back.
 */
#include "CorlaEngine/Store/GlucoseStore.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaEngine/History/HistoryMerging.h"

#include <QLocale>
#include <QMetaObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace CorlaEngine {

namespace {

// A null source casts to null, so a signed-out store does not count as demo.
bool isDemoSource(const corla::GlucoseDataSource* source)
{
    return dynamic_cast<const corla::DemoDataSource*>(source) != nullptr;
}

} // namespace

// The phase and the demo flag are worked out from the member dataSource_, because the parameter
// has been moved from by then. That relies on dataSource_ being declared before phase_ and
// isDemo_, since members are initialised in declaration order. No loop starts here; that waits for
// start().
GlucoseStore::GlucoseStore(std::shared_ptr<corla::GlucoseDataSource> dataSource, AppSettings& settings,
                           std::shared_ptr<HistoryPersistence> persistence, EngineClock clock, PollingPolicy policy,
                           QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , persistence_(std::move(persistence))
    , clock_(std::move(clock))
    , policy_(std::move(policy))
    , dataSource_(std::move(dataSource))
    , alertEngine_(AlertConfiguration::standard, AlertState{}, QLocale::system(), QTimeZone::systemTimeZone())
    , phase_(dataSource_ ? ConnectionPhase::connecting() : ConnectionPhase::signedOut())
    , isDemo_(isDemoSource(dataSource_.get()))
    , appliedAlerts_(settings.alerts())
{
    life_->store = this;
    // Edits take effect for alerts once they have settled; the displayed bands follow at once.
    connect(&settings_, &AppSettings::alertsChanged, this, [this] {
        alertSettingsDidChange();
        noteDisplayInputChanged();
    });
    connect(&settings_, &AppSettings::unitPreferenceChanged, this, [this] {
        alertSettingsDidChange();
        noteDisplayInputChanged();
    });
}

GlucoseStore::~GlucoseStore()
{
    // Tasks resumed by the stops below find no store and end without touching it.
    life_->store = nullptr;
    // Each task is taken out of its member before it is stopped, because request_stop() runs the
    // stop callbacks inside the call and they may resume a coroutine there and then.
    if (auto task = std::exchange(pollingTask_, nullptr)) {
        task->stop.request_stop();
    }
    if (auto task = std::exchange(fetchTask_, nullptr)) {
        task->stop.request_stop();
    }
    if (auto task = std::exchange(restoreTask_, nullptr)) {
        task->stop.request_stop();
    }
}

// --- Observable writes ---

template <typename T>
void GlucoseStore::assign(T& field, T value, void (GlucoseStore::*signal)(), bool displayInput)
{
    // An equal value returns before anything is emitted. Otherwise the field is written first, so
    // a slot that reads the property during the signal gets the new value.
    if (field == value) {
        return;
    }
    field = std::move(value);
    emit(this->*signal)();
    if (displayInput) {
        noteDisplayInputChanged();
    }
}

// The first change queues one emission and later ones find the flag set. Setting the patient, the
// latest reading and the history in a row gives three signals of their own but a single
// displayInputsChanged.
void GlucoseStore::noteDisplayInputChanged()
{
    if (displayInputsPending_) {
        return;
    }
    displayInputsPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before emitting, so a change made by a slot queues another emission instead
            // of being lost.
            displayInputsPending_ = false;
            emit displayInputsChanged();
        },
        Qt::QueuedConnection);
}

void GlucoseStore::setPhase(ConnectionPhase phase)
{
    assign(phase_, std::move(phase), &GlucoseStore::phaseChanged, true);
}
void GlucoseStore::setPatient(std::optional<corla::Patient> patient)
{
    assign(patient_, std::move(patient), &GlucoseStore::patientChanged, true);
}
void GlucoseStore::setLatest(std::optional<GlucoseReading> latest)
{
    assign(latest_, latest, &GlucoseStore::latestChanged, true);
}
void GlucoseStore::setLatestFirstSeen(std::optional<Date> date)
{
    assign(latestFirstSeen_, date, &GlucoseStore::latestFirstSeenChanged, true);
}
void GlucoseStore::setHistory(std::vector<GlucoseReading> history)
{
    assign(history_, std::move(history), &GlucoseStore::historyChanged, true);
}
void GlucoseStore::setLastError(std::optional<corla::CorlaError> error)
{
    assign(lastError_, std::move(error), &GlucoseStore::lastErrorChanged, true);
}
void GlucoseStore::setFailingSince(std::optional<Date> date)
{
    assign(failingSince_, date, &GlucoseStore::failingSinceChanged, true);
}
void GlucoseStore::setRateLimitedUntil(std::optional<Date> date)
{
    assign(rateLimitedUntil_, date, &GlucoseStore::rateLimitedUntilChanged, true);
}
void GlucoseStore::setRefreshAvailableAt(std::optional<Date> date)
{
    assign(refreshAvailableAt_, date, &GlucoseStore::refreshAvailableAtChanged, true);
}
void GlucoseStore::setNextFetchDate(std::optional<Date> date)
{
    // Without the display flag, this change emits its own signal and leaves displayInputsChanged
    // alone.
    assign(nextFetchDate_, date, &GlucoseStore::nextFetchDateChanged);
}
void GlucoseStore::setIsRefreshing(bool value)
{
    assign(isRefreshing_, value, &GlucoseStore::isRefreshingChanged);
}
void GlucoseStore::setUnchangedPollCount(std::int64_t value)
{
    assign(unchangedPollCount_, value, &GlucoseStore::unchangedPollCountChanged);
}
void GlucoseStore::setFutureReadingsIgnored(bool value)
{
    assign(futureReadingsIgnored_, value, &GlucoseStore::futureReadingsIgnoredChanged);
}
void GlucoseStore::setServerClockOffset(std::optional<double> offset)
{
    assign(serverClockOffset_, offset, &GlucoseStore::serverClockOffsetChanged, true);
}
void GlucoseStore::setLastSuccessfulFetch(std::optional<Date> date)
{
    assign(lastSuccessfulFetch_, date, &GlucoseStore::lastSuccessfulFetchChanged);
}
void GlucoseStore::setReadingDelay(std::optional<double> value)
{
    assign(readingDelay_, value, &GlucoseStore::readingDelayChanged);
}
void GlucoseStore::setArrivalAllowance(std::optional<double> value)
{
    assign(arrivalAllowance_, value, &GlucoseStore::arrivalAllowanceChanged);
}
void GlucoseStore::setAlertState(AlertState state)
{
    assign(alertState_, std::move(state), &GlucoseStore::alertStateChanged);
}

bool GlucoseStore::clockSkewSuspected() const
{
    // A known offset settles the question alone: -310 s gives true, and 40 s gives false even
    // while an arrival allowance is set.
    if (serverClockOffset_) {
        return std::abs(*serverClockOffset_) >= 300;
    }
    return arrivalAllowance_.has_value();
}

// --- Commands ---

void GlucoseStore::start()
{
    if (isRunning_) {
        return;
    }
    assign(isRunning_, true, &GlucoseStore::isRunningChanged);
    const Date now = clock_.now();
    // A restart soon after a good fetch only starts the loop again; otherwise the data counts as
    // unconfirmed from now and a fetch is due at once.
    if (isRecentlyConfirmed(now)) {
        replan();
    } else {
        unconfirmedSince_ = now;
        schedulePoll(now, false);
    }
}

// Ends the loop and any running fetch and drops the planned dates. The person's data and the last
// successful fetch stay, which is what lets a start within 20 s skip the immediate fetch.
void GlucoseStore::stop()
{
    assign(isRunning_, false, &GlucoseStore::isRunningChanged);
    if (auto task = std::exchange(pollingTask_, nullptr)) {
        task->stop.request_stop();
    }
    cancelFetch();
    fetchDue_.reset();
    setNextFetchDate(std::nullopt);
    plannedWake_.reset();
}

// Replaces the poll loop, stopping the old one first so that two never plan side by side. Without
// a date the fetch already due keeps its time, which is how replan() works.
void GlucoseStore::schedulePoll(std::optional<Date> at, bool skipAlertCheck)
{
    if (auto old = std::exchange(pollingTask_, nullptr)) {
        old->stop.request_stop();
    }
    // A date that is not a number is no date: it would make the loop spin.
    if (at && std::isfinite(*at)) {
        // A rate limit pushes the date back: asked for 1000 with a limit until 1060, the fetch is
        // due at 1060.
        fetchDue_ = rateLimitedUntil_ ? std::max(*at, *rateLimitedUntil_) : *at;
    }
    plannedWake_.reset();
    auto task = std::make_shared<PollTask>();
    // Stored before the call because a QCoro task starts running inside it, so whatever the loop
    // reaches at once already sees this task as the current one. The loop is given life_ rather
    // than the store, so it can outlive the store.
    pollingTask_ = task;
    pollLoop(life_, skipAlertCheck, task, clock_.sleep);
}

// Needs a success and no failure run since. With a success at 1000 this holds at 1019 and no
// longer at 1020.
bool GlucoseStore::isRecentlyConfirmed(Date at) const
{
    return !failingSince_ && lastSuccessfulFetch_ && at - *lastSuccessfulFetch_ < recentConfirmation;
}

// Decides whether a wake may fetch straight away. The first test lists what forbids it: a phase
// that waits for the user, a fetch already running, less than 1 left in the budget, an active rate
// limit, or an attempt too short a time ago.
bool GlucoseStore::shouldRetryOnWake(Date at) const
{
    if (phase_.needsUserAction() || fetchTask_ || budget_.available(at, policy_) < 1 ||
        (rateLimitedUntil_ && *rateLimitedUntil_ > at) ||
        (lastFetchAttempt_ && at - *lastFetchAttempt_ < policy_.minimumDelay)) {
        return false;
    }
    // While fetches succeed, the normal interval must have passed since the last attempt. In a
    // failure run the gap is measured from the last wake retry instead, so frequent wakes cannot
    // get round the back-off.
    if (!failingSince_) {
        return !lastFetchAttempt_ || at - *lastFetchAttempt_ >= policy_.interval;
    }
    return !lastWakeRetry_ || at - *lastWakeRetry_ >= policy_.maximumBackoff;
}

void GlucoseStore::setDataSource(std::shared_ptr<corla::GlucoseDataSource> dataSource)
{
    const bool wasDemo = isDemo_;
    cancelFetch();
    dataSource_ = std::move(dataSource);
    assign(isDemo_, isDemoSource(dataSource_.get()), &GlucoseStore::isDemoChanged);
    // Only a change between demo and real data clears the person. Signing out of a real source
    // leaves the demo flag false, so the readings stay in place. Resolved alerts are reported only
    // when real data is being left.
    if (isDemo_ != wasDemo) {
        resetPatientData(!wasDemo);
        needsRestore_ = true;
    }
    resetConnectionState();
    const Date now = clock_.now();
    unconfirmedSince_ = dataSource_ ? std::optional<Date>(now) : std::nullopt;
    setPhase(dataSource_ ? ConnectionPhase::connecting() : ConnectionPhase::signedOut());
    if (isRunning_) {
        if (dataSource_) {
            schedulePoll(now, false);
        } else {
            replan();
        }
    }
}

void GlucoseStore::wake()
{
    if (!isRunning_ || !dataSource_) {
        return;
    }
    const Date now = clock_.now();
    std::optional<double> lateness;
    // Worked out before detectResume(), which may clear plannedWake_.
    if (plannedWake_) {
        lateness = now - *plannedWake_;
    }
    detectResume(now, lateness);
    if (isRecentlyConfirmed(now)) {
        return;
    }
    if (!unconfirmedSince_) {
        unconfirmedSince_ = now;
    }
    if (shouldRetryOnWake(now)) {
        if (failingSince_) {
            // Noted only during a failure run, the one case in which shouldRetryOnWake() consults
            // it.
            lastWakeRetry_ = now;
        }
        schedulePoll(now, false);
    } else if (isRunning_) {
        replan();
    }
}

void GlucoseStore::removeAllData()
{
    cancelFetch();
    // Must come before removeAll(): if a restore is running, this reset writes the save that was
    // waiting for it, and that file has to be deleted as well.
    resetPatientData(!isDemo_);
    needsRestore_ = false;
    pendingSave_.reset();
    if (persistence_) {
        persistence_->removeAll();
    }
    // The reset below clears the limit, so it is copied first and put back before schedulePoll()
    // reads it. With a limit until 1300, a poll asked for at 1000 is still due at 1300.
    const auto keptLimit = rateLimitedUntil_;
    resetConnectionState();
    setRateLimitedUntil(keptLimit);
    setRefreshAvailableAt(keptLimit);
    const Date now = clock_.now();
    unconfirmedSince_ = dataSource_ ? std::optional<Date>(now) : std::nullopt;
    setPhase(dataSource_ ? ConnectionPhase::connecting() : ConnectionPhase::signedOut());
    if (isRunning_) {
        if (dataSource_) {
            schedulePoll(now, false);
        } else {
            replan();
        }
    }
}

void GlucoseStore::snooze(GlucoseAlertKind kind, double duration)
{
    // A duration that is not a number names no end; a snooze without an end would be a
    // silent alert for ever.
    if (!std::isfinite(duration)) {
        return;
    }
    const Date now = clock_.now();
    // The end is an instant on the local clock: 1800 s asked for at 1000 ends at 2800. The
    // engine's state is then published, saved at once and followed by a new plan.
    alertEngine_.snooze(kind, now + duration, now);
    setAlertState(alertEngine_.state());
    persist(true);
    if (isRunning_) {
        replan();
    }
}

void GlucoseStore::cancelSnooze(GlucoseAlertKind kind)
{
    alertEngine_.cancelSnooze(kind);
    setAlertState(alertEngine_.state());
    persist(true);
    if (isRunning_) {
        replan();
    }
}

void GlucoseStore::setAlertWording(QLocale locale, QTimeZone timeZone)
{
    // Only the wording inputs change; the alert state stays as it is and the loop is not planned
    // again.
    alertEngine_.locale = std::move(locale);
    alertEngine_.timeZone = std::move(timeZone);
}

void GlucoseStore::cancelFetch()
{
    // Raised even when no fetch is running, so each call starts a new generation.
    ++generation_;
    if (auto task = std::exchange(fetchTask_, nullptr)) {
        task->stop.request_stop();
    }
    fetchStartedAt_.reset();
    setIsRefreshing(false);
}

void GlucoseStore::resetArrival()
{
    arrival_ = ArrivalDelay{};
    arrivalAges_.clear();
    setArrivalAllowance(std::nullopt);
    setReadingDelay(std::nullopt);
}

// Forgets the person but not the connection, which resetConnectionState() handles. The epoch rises
// first, before a running restore is stopped, so anything that resumes during the stop already
// meets the new number.
void GlucoseStore::resetPatientData(bool reportingResolved)
{
    ++dataEpoch_;
    if (auto task = std::exchange(restoreTask_, nullptr)) {
        task->stop.request_stop();
        // What was asked to be saved while the restore ran belongs to the person still held:
        // write it before that person's data goes.
        writePendingSave();
    }
    setPatient(std::nullopt);
    setLatest(std::nullopt);
    setLatestFirstSeen(std::nullopt);
    setLastSuccessfulFetch(std::nullopt);
    setHistory({});
    setUnchangedPollCount(0);
    setFutureReadingsIgnored(false);
    cadence_ = PollCadence{};
    resetArrival();
    alertEngine_.reset(AlertState{});
    setAlertState(alertEngine_.state());
    // Called last, so a callback that looks at the store finds the person's data already gone. The
    // test matters because calling an empty std::function throws.
    if (reportingResolved && onAlertResolved) {
        const auto resolved = alertEngine_.resolvedAlertIDs();
        for (const auto& id : resolved) {
            onAlertResolved(id);
        }
    }
}

// Clears what was learned from or planned for the previous connection. The request budget is left
// alone, so changing the source does not refill it. The phase and unconfirmedSince_ are not
// touched either; both callers set them afterwards.
void GlucoseStore::resetConnectionState()
{
    setLastError(std::nullopt);
    setFailingSince(std::nullopt);
    setRateLimitedUntil(std::nullopt);
    setRefreshAvailableAt(std::nullopt);
    setFutureReadingsIgnored(false);
    setNextFetchDate(std::nullopt);
    setServerClockOffset(std::nullopt);
    clockOffsetIsRestored_ = false;
    setUnchangedPollCount(0);
    consecutiveFailures_ = 0;
    fetchDue_.reset();
    lastFetchAttempt_.reset();
    lastWakeRetry_.reset();
    cadence_ = PollCadence{};
    resetArrival();
    resumedAt_.reset();
}

void GlucoseStore::detectResume(Date now, std::optional<double> lateness)
{
    if (!hasSleptSinceLastCheck(now, lateness)) {
        return;
    }
    plannedWake_.reset();
    // An earlier start of the unconfirmed time is kept, so repeated suspends do not shorten it.
    if (!unconfirmedSince_) {
        unconfirmedSince_ = now;
    }
    resumedAt_ = now;
    // Only the count restarts; failingSince_ stays, so the failure run itself is still known.
    consecutiveFailures_ = 0;
}

bool GlucoseStore::hasSleptSinceLastCheck(Date now, std::optional<double> lateness)
{
    if (!clock_.uptime) {
        // Without an uptime clock, a late wake is the only sign of a suspend: planned for 1000 and
        // reached at 1130, it is 130 s late and counts as one. With an uptime clock the lateness
        // is ignored.
        return lateness && *lateness > sleepDetectionThreshold;
    }
    const double uptime = clock_.uptime();
    bool slept = false;
    // The first check has nothing to compare with and only records the pair. Later, 700 s of wall
    // clock against 100 s of uptime gives a step of 600, a sleep; a wall clock 3500 s lower over
    // the same 100 s gives -3600, a clock set back.
    if (awakeCheck_) {
        // How far the wall clock ran ahead of the uptime: a suspend, or the clock being set.
        const double step = (now - awakeCheck_->date) - (uptime - awakeCheck_->uptime);
        slept = step > sleepDetectionThreshold;
        if (step < -clockStepTolerance) {
            followWallClockStep(step);
        }
    }
    // Renewed at every check, so one suspend is reported once and the next step is measured from
    // here.
    awakeCheck_ = AwakeCheck{now, uptime};
    return slept;
}

void GlucoseStore::followWallClockStep(double step)
{
    // The wall clock was set back while the machine kept running. The loop's own dates were
    // planned on the old clock; left alone, a fetch planned a minute ahead would wait as long
    // as the clock went back. Move them with the clock, so every wait keeps its real length.
    const auto shift = [step](std::optional<Date>& date) {
        // Empty dates stay empty. Example: at 5000 a fetch is due at 5060 and the clock goes back
        // 3600 s; the step moves it to 1460, still 60 s after the new time of 1400.
        if (date) {
            *date += step;
        }
    };
    shift(fetchDue_);
    shift(fetchStartedAt_);
    shift(lastFetchAttempt_);
    shift(lastWakeRetry_);
    shift(plannedWake_);
    shift(alertSettingsSettle_);
    shift(budget_.updatedAt);
    cadence_ = PollCadence{};
    // These two are observable, so they move through their setters and their signals are emitted.
    if (rateLimitedUntil_) {
        setRateLimitedUntil(*rateLimitedUntil_ + step);
    }
    if (refreshAvailableAt_) {
        setRefreshAvailableAt(*refreshAvailableAt_ + step);
    }
}

} // namespace CorlaEngine
