// The poll loop of the glucose store: planning, fetching and applying what comes back.
#include "CorlaEngine/Store/GlucoseStore.h"
#include "CorlaEngine/Store/RestoredAlertState.h"

#include "CorlaEngine/History/HistoryLog.h"
#include "CorlaEngine/History/HistoryMerging.h"
#include "Platform/BlockingWork.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace CorlaEngine {

namespace {

bool isFinite(const std::optional<Date>& date)
{
    return date && std::isfinite(*date);
}

} // namespace

QCoro::Task<void> GlucoseStore::pollLoop(std::shared_ptr<Life> life, bool skipAlertCheck,
                                         std::shared_ptr<PollTask> task, EngineClock::Sleep sleep)
{
    const std::stop_token stop = task->stop.get_token();
    bool applied = false;
    if (GlucoseStore* store = life->store) {
        auto restoring = store->restoreIfNeeded(stop);
        applied = co_await restoring;
    }
    bool checkingAlerts = applied || !skipAlertCheck;
    for (;;) {
        GlucoseStore* store = life->store;
        if (store == nullptr || stop.stop_requested()) {
            break;
        }
        const std::optional<double> delay = store->pollOnce(checkingAlerts, stop);
        if (!delay || stop.stop_requested()) {
            break;
        }
        auto sleeping = sleep(*delay, stop);
        const bool slept = co_await sleeping;
        if (!slept) {
            break;
        }
        checkingAlerts = true;
    }
    if (GlucoseStore* store = life->store; store != nullptr && store->pollingTask_ == task) {
        store->pollingTask_.reset();
    }
}

std::optional<double> GlucoseStore::pollOnce(bool checkingAlerts, const std::stop_token& loopStop)
{
    const Date now = clock_.now();
    std::optional<double> lateness;
    if (plannedWake_) {
        lateness = now - *plannedWake_;
    }
    detectResume(now, lateness);
    plannedWake_.reset();
    // The tolerance lets a pass start a fetch due within a second, but never inside a rate
    // limit: the service counts a request a moment early as one inside its pause.
    const bool rateLimited = rateLimitedUntil_ && *rateLimitedUntil_ > now;
    if (!fetchTask_ && fetchDue_ && *fetchDue_ - now <= fetchDueTolerance && !rateLimited) {
        startFetch(false);
        // A fetch that ended at once has already restarted the loop.
        if (loopStop.stop_requested()) {
            return std::nullopt;
        }
    } else if (checkingAlerts) {
        if (!fetchTask_ || !fetchStartedAt_ || now - *fetchStartedAt_ >= fetchAlertHold) {
            evaluateAlerts();
            if (loopStop.stop_requested()) {
                return std::nullopt;
            }
        }
    }
    return planNextWake(now);
}

std::optional<double> GlucoseStore::planNextWake(Date now)
{
    std::optional<Date> fetchCandidate;
    if (!fetchTask_) {
        if (!fetchDue_) {
            fetchDue_ = nextFetchDateAfter(now);
        }
        if (!isFinite(fetchDue_)) {
            fetchDue_.reset();
        }
        fetchCandidate = fetchDue_;
    }
    setNextFetchDate(fetchCandidate);

    std::optional<Date> earliest;
    const auto consider = [&earliest](Date candidate) {
        if (std::isfinite(candidate) && (!earliest || candidate < *earliest)) {
            earliest = candidate;
        }
    };
    if (fetchCandidate) {
        consider(*fetchCandidate);
    }
    if (alertSettingsSettle_ && *alertSettingsSettle_ > now) {
        consider(*alertSettingsSettle_);
    }
    if (dataSource_) {
        alertEngine_.configuration = settledAlertConfiguration(now);
        if (auto date = alertEngine_.nextEvaluationDate(makeAlertContext(), now); isFinite(date)) {
            Date candidate = *date;
            if (fetchTask_ && fetchStartedAt_) {
                candidate = std::max(candidate, *fetchStartedAt_ + fetchAlertHold);
            }
            // The alert step of this pass has already looked at the present: a date at or
            // before it would only wake the loop again at once, for ever.
            if (candidate <= now) {
                candidate = now + minimumWakeDelay;
            }
            consider(candidate);
        }
    }
    if (!earliest) {
        return std::nullopt;
    }
    plannedWake_ = earliest;
    return std::max(0.0, *earliest - now);
}

std::optional<Date> GlucoseStore::nextFetchDateAfter(Date now) const
{
    if (!dataSource_ || phase_.isSignedOut()) {
        return std::nullopt;
    }
    std::optional<Date> date;
    if (const auto error = phase_.error(); error && error->needsUserAction()) {
        using K = corla::CorlaError::Kind;
        if (error->kind() == K::missingCredentials || error->kind() == K::invalidCredentials || !lastFetchAttempt_) {
            return std::nullopt;
        }
        const Date candidate = std::max(*lastFetchAttempt_ + policy_.attentionRetryInterval, now);
        date = budget_.earliestWithToken(candidate, policy_);
    } else if (failingSince_ && lastError_) {
        const double delay = policy_.delayAfterFailure(*lastError_, std::max(consecutiveFailures_, 1));
        date = budget_.earliestWithToken(now + delay, policy_);
    } else {
        const Date candidate = std::max(now, cadence_.nextPollDate(now, policy_));
        Date withToken = budget_.earliestWithToken(candidate, policy_);
        if (withToken > candidate) {
            const double wait = std::ceil((withToken - candidate) / policy_.readingInterval) * policy_.readingInterval;
            withToken = candidate + wait;
        }
        date = withToken;
    }
    // A rate limit is never bypassed, whichever rule chose the date.
    if (date && rateLimitedUntil_ && *rateLimitedUntil_ > *date) {
        date = *rateLimitedUntil_;
    }
    if (!isFinite(date)) {
        return std::nullopt;
    }
    return date;
}

std::shared_ptr<GlucoseStore::FetchTask> GlucoseStore::startFetch(bool retrying)
{
    if (fetchTask_) {
        return fetchTask_;
    }
    fetchDue_.reset();
    if (!dataSource_) {
        return nullptr;
    }
    auto source = dataSource_;
    const std::int64_t generation = generation_;
    const Date now = clock_.now();
    setNextFetchDate(std::nullopt);
    budget_.spend(now, policy_);
    fetchStartedAt_ = now;
    lastFetchAttempt_ = now;
    setIsRefreshing(true);
    auto task = std::make_shared<FetchTask>();
    task->startedAt = now;
    // Stored before it runs: a source that answers at once finishes the fetch inside the call.
    fetchTask_ = task;
    runFetch(life_, task, std::move(source), retrying, policy_.fetchTimeout, clock_.sleep, generation);
    return task;
}

QCoro::Task<FetchResult> GlucoseStore::callSource(std::shared_ptr<corla::GlucoseDataSource> source, bool retrying,
                                                  std::stop_token stop)
{
    auto call = retrying ? source->retry(stop) : source->fetch(stop);
    corla::FeedResult result = co_await call;
    if (result) {
        co_return FetchResult(std::move(*result));
    }
    co_return FetchResult(std::unexpected(std::optional<corla::CorlaError>(result.error())));
}

QCoro::Task<void> GlucoseStore::runFetch(std::shared_ptr<Life> life, std::shared_ptr<FetchTask> task,
                                         std::shared_ptr<corla::GlucoseDataSource> source, bool retrying,
                                         double timeout, EngineClock::Sleep sleep, std::int64_t generation)
{
    std::function<FetchResult()> timedOut = [] {
        return FetchResult(std::unexpected(std::optional<corla::CorlaError>(corla::CorlaError::network(timeoutDescription))));
    };
    std::function<FetchResult()> cancelled = [] {
        return FetchResult(std::unexpected(std::optional<corla::CorlaError>()));
    };
    std::function<QCoro::Task<FetchResult>(std::stop_token)> operation = [source, retrying](std::stop_token stop) {
        return callSource(source, retrying, std::move(stop));
    };
    auto racing = withDeadline<FetchResult>(timeout, std::move(sleep), std::move(timedOut), std::move(cancelled),
                                            std::move(operation), task->stop.get_token());
    FetchResult result = co_await racing;
    std::optional<RefreshOutcome> outcome;
    if (life->store != nullptr) {
        auto finishing = finishFetch(life, std::move(result), generation);
        outcome = co_await finishing;
    }
    task->done->set(outcome);
}

QCoro::Task<std::optional<RefreshOutcome>> GlucoseStore::finishFetch(std::shared_ptr<Life> life, FetchResult result,
                                                                     std::int64_t generation)
{
    GlucoseStore* store = life->store;
    if (store == nullptr || generation != store->generation_) {
        co_return std::nullopt;
    }
    const Date now = store->clock_.now();
    std::optional<double> lateness;
    if (store->fetchStartedAt_) {
        lateness = (now - *store->fetchStartedAt_) - store->policy_.fetchTimeout;
    }
    store->detectResume(now, lateness);

    std::optional<RefreshOutcome> outcome;
    if (!result) {
        if (const auto& error = result.error()) {
            const corla::CorlaError cleaned = store->policy_.cleaned(*error);
            store->recordFailure(cleaned);
            outcome = RefreshOutcome::failed(cleaned);
        }
    } else {
        const corla::GlucoseFeed& feed = *result;
        const bool otherPerson = store->patient_ && store->patient_->id != feed.patient.id;
        // A restore that waited for the person to be known (no id at start) loads now.
        const bool personNowKnown = !store->patient_ && store->needsRestore_ && store->dataSource_ &&
                                    !store->isDemo_ && store->persistence_;
        if (otherPerson || personNowKnown) {
            if (otherPerson) {
                store->resetPatientData(!store->isDemo_);
                store->needsRestore_ = true;
            }
            store->setPatient(feed.patient);
            auto restoring = store->restoreIfNeeded({});
            co_await restoring;
            store = life->store;
            if (store == nullptr || generation != store->generation_) {
                co_return std::nullopt;
            }
        }
        store->learnClockOffset(feed.serverClockOffset);
        store->applyFeed(feed);
        outcome = RefreshOutcome::refreshed();
    }
    store->fetchTask_.reset();
    store->fetchDue_.reset();
    store->fetchStartedAt_.reset();
    store->setIsRefreshing(false);
    store->setRefreshAvailableAt(store->refreshAvailability(store->clock_.now()));
    store->evaluateAlerts();
    if (store->isRunning_) {
        store->schedulePoll(std::nullopt, true);
    }
    co_return outcome;
}

QCoro::Task<RefreshOutcome> GlucoseStore::refresh(std::stop_token stop)
{
    const std::shared_ptr<Life> life = life_;
    if (!dataSource_) {
        co_return RefreshOutcome::unavailable();
    }
    const Date now = clock_.now();
    if (rateLimitedUntil_ && *rateLimitedUntil_ > now) {
        co_return RefreshOutcome::rateLimited(*rateLimitedUntil_);
    }
    if (!fetchTask_ && refreshAvailableAt_ && *refreshAvailableAt_ > now) {
        co_return RefreshOutcome::tooSoon(*refreshAvailableAt_);
    }
    auto restoring = restoreIfNeeded(stop);
    co_await restoring;
    GlucoseStore* store = life->store;
    // A caller that stopped waiting during the restore asked for nothing any more.
    if (store == nullptr || stop.stop_requested()) {
        co_return RefreshOutcome::unavailable();
    }
    auto task = store->startFetch(store->phase_.needsUserAction());
    if (!task) {
        co_return RefreshOutcome::unavailable();
    }
    if (store->isRunning_) {
        store->replan();
    }
    auto done = task->done;
    auto waiting = done->value(std::move(stop), [] { return std::optional<RefreshOutcome>(); });
    const std::optional<RefreshOutcome> outcome = co_await waiting;
    co_return outcome ? RefreshOutcome(*outcome) : RefreshOutcome::unavailable();
}

// --- Applying a result ---

void GlucoseStore::learnClockOffset(std::optional<double> offset)
{
    const bool wasRestored = clockOffsetIsRestored_;
    clockOffsetIsRestored_ = false;
    if (offset && std::isfinite(*offset) && std::abs(*offset) <= maximumClockOffset) {
        if (!serverClockOffset_ || std::abs(*offset - *serverClockOffset_) >= clockOffsetTolerance) {
            installServerClockOffset(offset);
        }
    } else if (wasRestored) {
        installServerClockOffset(std::nullopt);
    }
}

void GlucoseStore::installServerClockOffset(std::optional<double> offset)
{
    setServerClockOffset(offset);
    cadence_ = PollCadence{};
    resetArrival();
    const Date present = clock_.now() + serverClockOffset_.value_or(0);
    if (!history_.empty() && containsFutureReading(std::span(&history_.back(), 1), present)) {
        auto kept = mergedHistory(history_, {}, present);
        setHistory(std::move(kept));
        setLatest(history_.empty() ? std::nullopt : std::optional(history_.back()));
        setLatestFirstSeen(std::nullopt);
        setFutureReadingsIgnored(true);
    }
}

void GlucoseStore::applyFeed(const corla::GlucoseFeed& feed)
{
    const Date now = clock_.now();
    const Date present = clock_.now() + serverClockOffset_.value_or(0);
    std::optional<Date> previousNewest;
    if (!history_.empty()) {
        previousNewest = history_.back().date;
    }
    std::vector<GlucoseReading> incoming = feed.history;
    if (feed.current) {
        incoming.push_back(*feed.current);
    }
    setFutureReadingsIgnored(containsFutureReading(incoming, present));
    std::vector<GlucoseReading> merged = appendingReadings(incoming, history_, present);
    const bool historyChanged = merged != history_;
    const bool changed = historyChanged || !patient_ || *patient_ != feed.patient;
    setPatient(feed.patient);
    if (historyChanged) {
        setHistory(std::move(merged));
        setLatest(history_.empty() ? std::nullopt : std::optional(history_.back()));
    }
    if (history_.empty() || (previousNewest && !(history_.back().date > *previousNewest))) {
        setUnchangedPollCount(unchangedPollCount_ + 1);
    } else {
        setUnchangedPollCount(0);
        recordArrival(history_.back().date, now);
    }
    std::optional<Date> cadenceReading;
    if (feed.current && isStorableReading(*feed.current, present)) {
        cadenceReading = localDate(feed.current->date);
    }
    cadence_.observe(cadenceReading, now, policy_);
    setLastSuccessfulFetch(now);
    setLastError(std::nullopt);
    setFailingSince(std::nullopt);
    setRateLimitedUntil(std::nullopt);
    consecutiveFailures_ = 0;
    unconfirmedSince_.reset();
    resumedAt_.reset();
    setPhase(ConnectionPhase::live());
    if (changed) {
        persist(false);
    }
}

void GlucoseStore::recordArrival(Date newest, Date now)
{
    double age = now - localDate(newest);
    if (!(age > 0)) {
        age = 0;
    }
    setLatestFirstSeen(now);
    if (arrivalAges_.size() >= arrivalAgeCount) {
        arrivalAges_.erase(arrivalAges_.begin());
    }
    arrivalAges_.push_back(age);
    setReadingDelay(median(arrivalAges_));
    arrival_.observe(age, policy_);
    setArrivalAllowance(arrival_.offset);
}

std::optional<double> GlucoseStore::median(std::vector<double> values)
{
    if (values.empty()) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n % 2 == 1) {
        return values[n / 2];
    }
    return (values[n / 2 - 1] + values[n / 2]) / 2;
}

void GlucoseStore::recordFailure(const corla::CorlaError& raw, std::optional<Date> at)
{
    const Date date = at.value_or(clock_.now());
    // The retry-after is cleaned once, here: every later use (planning, the rate limit, the
    // "in N min." text) reads this value.
    const corla::CorlaError error = policy_.cleaned(raw);
    setLastError(error);
    if (!failingSince_) {
        setFailingSince(date);
    }
    if (!unconfirmedSince_) {
        unconfirmedSince_ = lastSuccessfulFetch_.value_or(date);
    }
    if (error.kind() == corla::CorlaError::Kind::missingCredentials) {
        setPhase(ConnectionPhase::signedOut());
        return;
    }
    if (error.needsUserAction()) {
        setPhase(ConnectionPhase::failed(error));
        return;
    }
    ++consecutiveFailures_;
    if (const auto* limit = error.as<corla::CorlaError::RateLimited>()) {
        setRateLimitedUntil(date + limit->retryAfter.value_or(policy_.rateLimitFallback));
    }
    if (!phase_.isLive()) {
        setPhase(ConnectionPhase::failed(error));
    }
}

Date GlucoseStore::refreshAvailability(Date after) const
{
    double wait = recentConfirmation;
    if (failingSince_) {
        wait = phase_.needsUserAction() ? policy_.interval : policy_.minimumDelay;
    }
    const Date date = after + wait;
    return rateLimitedUntil_ ? std::max(date, *rateLimitedUntil_) : date;
}

// --- Alerts ---

const AlertConfiguration& GlucoseStore::settledAlertConfiguration(Date at)
{
    if (alertSettingsSettle_ && at >= *alertSettingsSettle_) {
        appliedAlerts_ = settings_.alerts();
        alertSettingsSettle_.reset();
    }
    return appliedAlerts_;
}

void GlucoseStore::alertSettingsDidChange()
{
    alertSettingsSettle_ = clock_.now() + alertSettleDelay;
    if (isRunning_ && (!plannedWake_ || *plannedWake_ > *alertSettingsSettle_)) {
        replan();
    }
}

AlertContext GlucoseStore::makeAlertContext() const
{
    AlertContext context;
    context.latest = latest_;
    context.rateOfChange = rateOfChange(alertRateWindow);
    context.sensor = patient_ ? patient_->sensor : std::nullopt;
    context.unit = unit();
    context.connectionError = lastError_;
    context.unconfirmedSince = unconfirmedSince_;
    context.resumedAt = resumedAt_;
    context.clockOffset = serverClockOffset_.value_or(0);
    context.arrivalDelay = arrivalAllowance_.value_or(0);
    context.latestFirstSeen = latestFirstSeen_;
    if (patient_) {
        if (std::string name = patient_->displayName(); !name.empty()) {
            context.patientName = std::move(name);
        }
    }
    return context;
}

void GlucoseStore::evaluateAlerts()
{
    if (!dataSource_) {
        return;
    }
    // The saved alert state says which alerts were delivered already; evaluating before it is
    // applied would deliver them again. A restore past its deadline no longer holds alerts.
    if (restoreTask_ && !restoreTask_->overdue) {
        alertsHeldForRestore_ = true;
        return;
    }
    const Date now = clock_.now();
    const AlertState before = alertEngine_.state();
    alertEngine_.configuration = settledAlertConfiguration(now);
    const std::vector<GlucoseAlert> alerts = alertEngine_.evaluate(makeAlertContext(), now);
    const std::vector<std::string> resolved = alertEngine_.resolvedAlertIDs();
    const bool changed = alertEngine_.state() != before;
    setAlertState(alertEngine_.state());
    if (!isDemo_) {
        // Copies: a callback may call back into the store.
        if (auto deliver = onAlert) {
            for (const auto& alert : alerts) {
                deliver(alert);
            }
        }
        if (auto withdraw = onAlertResolved) {
            for (const auto& id : resolved) {
                withdraw(id);
            }
        }
    }
    if (changed) {
        persist(true);
    }
}

// --- Saved history ---

void GlucoseStore::persist(bool immediately)
{
    if (!dataSource_ || isDemo_ || !persistence_) {
        return;
    }
    if (restoreTask_) {
        // Saving now would overwrite the history still being read; keep the wish (an
        // immediate save wins) and write it when the restore ends.
        pendingSave_ = immediately || pendingSave_.value_or(false);
        return;
    }
    if (!patient_) {
        return;
    }
    HistoryArchive archive{*patient_, history_, alertEngine_.state(), clock_.now(), serverClockOffset_};
    persistence_->save(std::move(archive), !immediately);
}

void GlucoseStore::writePendingSave()
{
    if (auto pending = std::exchange(pendingSave_, std::nullopt)) {
        persist(*pending);
    }
}

struct GlucoseStore::LoadSlot {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<LoadedArchive> archive;

    void set(LoadedArchive value)
    {
        std::lock_guard lock(mutex);
        archive.emplace(std::move(value));
        arrived.notify_all();
    }
    std::optional<LoadedArchive> waitFor(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, limit, [this] { return archive.has_value(); });
        return archive;
    }
};

bool GlucoseStore::persistNow(std::chrono::milliseconds timeLimit)
{
    if (auto task = restoreTask_) {
        // Saving before the history is read would replace it: take the load's answer here if
        // it comes in time, apply it, and save the merged state.
        const std::optional<LoadedArchive> loaded = task->slot->waitFor(timeLimit);
        if (!loaded) {
            persist(true);
            qCWarning(lcHistory, "The saved history is still loading; the current state isn’t on disk yet");
            return false;
        }
        finishRestore(task, *loaded);
    }
    persist(true);
    return persistence_ ? persistence_->flush(timeLimit) : true;
}

QCoro::Task<bool> GlucoseStore::restoreIfNeeded(std::stop_token stop)
{
    if (restoreTask_) {
        auto waiting = awaitRestore(restoreTask_, std::move(stop));
        const bool applied = co_await waiting;
        co_return applied;
    }
    if (!needsRestore_ || !dataSource_ || isDemo_ || !persistence_) {
        co_return false;
    }
    // Without a known person a load would adopt whichever history was saved last, which
    // may be someone else's: wait until a feed or the settings name the person.
    std::optional<std::string> patientID = patient_ ? std::optional(patient_->id) : settings_.selectedPatientID();
    if (!patientID) {
        co_return false;
    }
    needsRestore_ = false;
    auto task = std::make_shared<RestoreTask>();
    task->slot = std::make_shared<LoadSlot>();
    task->epoch = dataEpoch_;
    task->patientID = std::move(*patientID);
    task->startedAt = clock_.now();
    restoreTask_ = task;
    runRestore(life_, task, persistence_);
    auto waiting = awaitRestore(task, std::move(stop));
    const bool applied = co_await waiting;
    co_return applied;
}

QCoro::Task<bool> GlucoseStore::awaitRestore(std::shared_ptr<RestoreTask> task, std::stop_token stop)
{
    if (task->overdue) {
        co_return false;
    }
    const double left = std::max(0.0, task->startedAt + restoreDeadline - clock_.now());
    std::weak_ptr<RestoreTask> weak = task;
    std::function<bool()> timedOut = [weak] {
        if (auto overdue = weak.lock(); overdue && !overdue->overdue && !overdue->finished) {
            overdue->overdue = true;
            qCWarning(lcHistory, "The saved history didn’t load within %.0f s; following the live readings without it",
                      restoreDeadline);
        }
        return false;
    };
    std::function<bool()> cancelled = [] { return false; };
    auto done = task->done;
    std::function<QCoro::Task<bool>(std::stop_token)> operation = [done](std::stop_token operationStop) {
        return valueOf<bool>(done, [] { return false; }, std::move(operationStop));
    };
    auto racing = withDeadline<bool>(left, clock_.sleep, std::move(timedOut), std::move(cancelled),
                                     std::move(operation), std::move(stop));
    const bool applied = co_await racing;
    co_return applied;
}

QCoro::Task<void> GlucoseStore::runRestore(std::shared_ptr<Life> life, std::shared_ptr<RestoreTask> task,
                                           std::shared_ptr<HistoryPersistence> persistence)
{
    auto loaded = std::make_shared<Completion<LoadedArchive>>();
    auto slot = task->slot;
    // The files are read off the main thread, on a thread that nothing else waits for: a
    // load that hangs must not hold back the shared pool's drawing and statistics. The
    // results come back through the event loop. The alert state is read first and on its own:
    // a snooze or a delivered alert from before a restart holds even while the readings are
    // slow to load.
    // The worker holds the store's objects weakly: they are let go of on the main thread only.
    std::weak_ptr<Life> weakLife = life;
    std::weak_ptr<RestoreTask> weakTask = task;
    Platform::blockingWorkPool().start([persistence, patientID = task->patientID, weakLife, weakTask, loaded, slot] {
        if (std::optional<AlertState> saved = persistence->loadAlertState(patientID)) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weakLife, weakTask, saved = std::move(*saved)] {
                    const auto life = weakLife.lock();
                    const auto task = weakTask.lock();
                    if (GlucoseStore* store = life ? life->store : nullptr; store && task) {
                        store->applySavedAlertState(task, saved);
                    }
                },
                Qt::QueuedConnection);
        }
        LoadedArchive archive = persistence->load(patientID);
        slot->set(archive);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [loaded, archive] { loaded->set(archive); }, Qt::QueuedConnection);
    });
    auto waiting = loaded->value({}, [] { return LoadedArchive(); });
    const LoadedArchive archive = co_await waiting;
    if (GlucoseStore* store = life->store) {
        store->finishRestore(task, archive);
    }
    task->done->set(task->applied);
}

void GlucoseStore::finishRestore(const std::shared_ptr<RestoreTask>& task, const LoadedArchive& archive)
{
    if (task->finished) {
        return;
    }
    task->finished = true;
    if (!task->stop.stop_requested() && archive) {
        task->applied = applyRestored(*archive, *task);
    }
    if (task->overdue) {
        qCInfo(lcHistory, "The saved history arrived after %.0f s%s", std::max(0.0, clock_.now() - task->startedAt),
               task->applied ? " and was merged" : "");
    }
    restoreEnded(task);
}

void GlucoseStore::restoreEnded(const std::shared_ptr<RestoreTask>& task)
{
    if (restoreTask_ == task) {
        restoreTask_.reset();
        writePendingSave();
        // An alert step held back for the saved state runs now, from the event loop (this may
        // be inside persistNow).
        if (std::exchange(alertsHeldForRestore_, false)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isRunning_) {
                        replan();
                    }
                },
                Qt::QueuedConnection);
        }
    }
}

bool GlucoseStore::applyRestored(const HistoryArchive& archive, const RestoreTask& task)
{
    if (task.epoch != dataEpoch_ || !dataSource_ || isDemo_ || !persistence_ ||
        (patient_ && patient_->id != archive.patient.id)) {
        return false;
    }
    if (!patient_) {
        setPatient(archive.patient);
    }
    if (!serverClockOffset_ && archive.serverClockOffset && std::isfinite(*archive.serverClockOffset) &&
        std::abs(*archive.serverClockOffset) <= maximumClockOffset) {
        setServerClockOffset(archive.serverClockOffset);
        clockOffsetIsRestored_ = true;
    }
    std::optional<Date> previousNewest;
    if (latest_) {
        previousNewest = latest_->date;
    }
    const Date present = clock_.now() + serverClockOffset_.value_or(0);
    setHistory(mergedHistory(archive.readings, history_, present));
    setLatest(history_.empty() ? std::nullopt : std::optional(history_.back()));
    std::optional<Date> newest;
    if (latest_) {
        newest = latest_->date;
    }
    if (newest != previousNewest) {
        setLatestFirstSeen(std::nullopt);
    }
    // The alert state is merged once per restore: the live run may have closed a saved
    // episode since the state read alone was merged, and merging the saved state again would
    // bring that episode back as still open.
    if (!task.alertStateMerged) {
        mergeSavedAlertState(archive.alertState);
    }
    return true;
}

void GlucoseStore::applySavedAlertState(const std::shared_ptr<RestoreTask>& task, const AlertState& saved)
{
    // Read apart from the readings, so it may come long before them; dropped when the restore
    // ended or was given up meanwhile, or the store follows someone else now.
    if (restoreTask_ != task || task->finished || task->stop.stop_requested() || task->epoch != dataEpoch_ ||
        !dataSource_ || isDemo_ || !persistence_ || (patient_ && patient_->id != task->patientID)) {
        return;
    }
    // An empty state merges nothing and closes nothing: the readings' copy, read later, is
    // merged when it comes, so a snooze or a delivered alert that this read did not see holds.
    if (saved.isEmpty()) {
        return;
    }
    mergeSavedAlertState(saved);
    task->alertStateMerged = true;
}

void GlucoseStore::mergeSavedAlertState(const AlertState& saved)
{
    // The saved alert state joins whatever this run has evaluated meanwhile (a load that came
    // after the restore deadline): a snooze or an alert delivered before the restart holds.
    // Setting the state is no person reset: nothing of it is withdrawn here. It runs once per
    // restore: the merge re-adds every saved episode missing from the live state, so a second
    // merge would reopen an episode the live run closed after the first.
    const AlertState merged = mergedAlertState(alertEngine_.state(), saved);
    if (merged != alertEngine_.state()) {
        const bool live = !alertEngine_.state().isEmpty();
        alertEngine_.reset(merged);
        setAlertState(alertEngine_.state());
        if (live) {
            // The merged state is on disk at the next save, and the loop wakes for a snooze
            // end it did not know of.
            pendingSave_ = true;
            alertsHeldForRestore_ = true;
        }
    }
}

} // namespace CorlaEngine
