/*
 * Runs a window's manual refresh as a cancellable coroutine and words its state for the refresh
 * controls. refresh() replaces the running task, and performRefresh() asks the store, then acts on
 * a too-soon answer by acknowledging it or sleeping until one retry. Task and controls share
 * pending_, while a stop token tells an old task that pending_ is no longer its own to change.
 */
#include "FeatureDashboard/Model/DashboardRefresh.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaEngine/Store/GlucoseStore.h"

#include <algorithm>
#include <cmath>

namespace FeatureDashboard {

RefreshAvailability refreshAvailability(bool storeIsRefreshing, const std::optional<PendingRefresh>& pending,
                                        const CorlaEngine::ConnectionPhase& phase,
                                        std::optional<Date> rateLimitedUntil, Date now, const QLocale& locale,
                                        const QTimeZone& timeZone)
{
    RefreshAvailability availability;
    // Busy is independent of enabled: a queued retry makes the control busy without disabling it.
    availability.isBusy = storeIsRefreshing || pending.has_value();
    availability.queuedUntil = pending ? pending->queuedUntil : std::nullopt;
    if (phase.isSignedOut()) {
        availability.isEnabled = false;
        // The first matching case words the help, so being signed out hides a rate limit, and a
        // rate limit hides a queued retry.
        availability.help = QStringLiteral("Sign in to LibreLinkUp to get readings");
    } else if (rateLimitedUntil && *rateLimitedUntil > now) {
        // A limit that ends exactly at now no longer counts.
        availability.isEnabled = false;
        availability.help = QStringLiteral("LibreLinkUp asked Quarnel Brenlowe to wait. It tries again at ") +
                            corla::GlucoseText::time(*rateLimitedUntil, locale, timeZone) + u'.';
    } else if (!availability.queuedUntil) {
        availability.help = QStringLiteral("Check LibreLinkUp for a new reading now (Ctrl+R)");
    } else {
        availability.help = QStringLiteral("Quarnel Brenlowe tries again at ") +
                            corla::GlucoseText::time(*availability.queuedUntil, locale, timeZone);
    }
    return availability;
}

DashboardRefresh::DashboardRefresh(CorlaEngine::GlucoseStore& store, CorlaEngine::EngineClock::Sleep sleep,
                                   QObject* parent)
    : QObject(parent), store_(&store), sleep_(std::move(sleep))
{
    connect(&store, &CorlaEngine::GlucoseStore::lastErrorChanged, this, &DashboardRefresh::lastErrorChanged);
}

DashboardRefresh::~DashboardRefresh()
{
    // A sleeping task wakes and, finding the window gone, ends; a refresh already asked of
    // the store goes on there.
    if (task_) {
        task_->request_stop();
    }
}

void DashboardRefresh::refresh()
{
    // Whoever cancels a task decides what it left pending: a new refresh starts from nothing,
    // so an earlier task's acknowledgement or queue can never outlive it.
    cancelTask();
    setPendingRefresh(std::nullopt);
    std::stop_source source;
    // Stored before the coroutine is called, because a QCoro task runs at once up to its first
    // suspension and cancelTask() must be able to find this source by then.
    task_ = source;
    performRefresh(QPointer<DashboardRefresh>(this), source.get_token());
}

void DashboardRefresh::cancelTask()
{
    if (task_) {
        task_->request_stop();
        // Dropping the source does not undo the request: the coroutine's token shares the stop
        // state and still sees it.
        task_.reset();
    }
}

RefreshAvailability DashboardRefresh::availability(Date now, const QLocale& locale, const QTimeZone& timeZone) const
{
    if (!store_) {
        // A store that is gone is treated as signed out, which disables the control.
        return refreshAvailability(false, pending_, CorlaEngine::ConnectionPhase::signedOut(), std::nullopt, now,
                                   locale, timeZone);
    }
    return refreshAvailability(store_->isRefreshing(), pending_, store_->phase(), store_->rateLimitedUntil(), now,
                               locale, timeZone);
}

void DashboardRefresh::lastErrorChanged()
{
    // An acknowledgement is left alone here; it began without an error and ends by its own pause.
    if (store_ && !store_->lastError() && pending_ && pending_->isQueued()) {
        cancelTask();
        setPendingRefresh(std::nullopt);
    }
}

void DashboardRefresh::setPendingRefresh(std::optional<PendingRefresh> pending)
{
    // Listeners hear of real changes only, so clearing an already empty state emits nothing.
    if (pending_ != pending) {
        pending_ = pending;
        emit pendingRefreshChanged();
    }
}

QCoro::Task<void> DashboardRefresh::performRefresh(QPointer<DashboardRefresh> self, std::stop_token stop)
{
    if (!self || !self->store_) {
        co_return;
    }
    auto asked = self->store_->refresh(stop);
    const CorlaEngine::RefreshOutcome outcome = co_await asked;
    // Window, store and token are checked again after the wait, since each may have changed
    // meanwhile; a stopped task must not touch what a newer one left pending.
    if (!self || !self->store_ || stop.stop_requested()) {
        co_return;
    }
    const auto* tooSoon = outcome.as<CorlaEngine::RefreshOutcome::TooSoon>();
    if (!tooSoon) {
        // Every other answer shows through the store's own state.
        co_return;
    }
    const Date until = tooSoon->until;
    // Copied into the coroutine's frame, so the function outlives a window closed during the
    // sleep.
    const CorlaEngine::EngineClock::Sleep sleep = self->sleep_;

    if (!self->store_->lastError()) {
        self->setPendingRefresh(PendingRefresh::acknowledging());
        auto pause = sleep(acknowledgementDuration, stop);
        co_await pause; // a failed sleep counts as finished
        if (self && !stop.stop_requested()) {
            self->setPendingRefresh(std::nullopt);
        }
        co_return;
    }

    self->setPendingRefresh(PendingRefresh::queued(until));
    const double wait = until - self->store_->now();
    // A date already past gives no wait: until 1030 at 1000 sleeps 30 seconds, at 1040 none. NaN
    // is caught first because std::max would pass it on.
    auto pause = sleep(std::isnan(wait) ? 0.0 : std::max(wait, 0.0), stop);
    co_await pause;
    if (!self || !self->store_ || stop.stop_requested()) {
        co_return;
    }
    // The one retry; whatever it answers, nothing more is queued.
    auto again = self->store_->refresh(stop);
    co_await again;
    // If the retry cleared the error, lastErrorChanged() may already have stopped this task and
    // emptied pending_.
    if (self && !stop.stop_requested()) {
        self->setPendingRefresh(std::nullopt);
    }
}

} // namespace FeatureDashboard
