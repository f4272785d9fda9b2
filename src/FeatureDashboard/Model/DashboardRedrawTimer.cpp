/*
 * Keeps one wall-clock timer set for the next date of the redraw schedule and emits redraw when it
 * runs out. Construction plans at once; afterwards each firing, and each change of the store's
 * display inputs or last successful fetch, plans anew from the store's current time.
 */
#include "FeatureDashboard/Model/DashboardRedrawTimer.h"

#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureDashboard/Model/DashboardSchedule.h"
#include "Platform/WallClockTimer.h"

namespace FeatureDashboard {

DashboardRedrawTimer::DashboardRedrawTimer(const CorlaEngine::GlucoseStore& store, QObject* parent)
    : QObject(parent), store_(&store), timer_(new Platform::WallClockTimer(this))
{
    connect(timer_, &Platform::WallClockTimer::timeout, this, &DashboardRedrawTimer::fire);
    connect(&store, &CorlaEngine::GlucoseStore::displayInputsChanged, this, &DashboardRedrawTimer::replan);
    connect(&store, &CorlaEngine::GlucoseStore::lastSuccessfulFetchChanged, this, &DashboardRedrawTimer::replan);
    replan();
}

DashboardRedrawTimer::~DashboardRedrawTimer() = default;

void DashboardRedrawTimer::replan()
{
    if (!store_) {
        timer_->stop();
        armedAt_.reset();
        return;
    }
    const Date now = store_->now();
    const Date next = DashboardSchedule::make(*store_).nextRedraw(now);
    armedAt_ = next;
    // The store's clock is the wall clock in the application; the timer waits the same span.
    timer_->startAt(static_cast<double>(next));
}

void DashboardRedrawTimer::fire()
{
    // The redraw goes out first, so the next date is planned from the time after it.
    emit redraw();
    replan();
}

} // namespace FeatureDashboard
