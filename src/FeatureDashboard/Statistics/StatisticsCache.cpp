/*
 * Keeps the latest computed statistics with the key they belong to, and recomputes when the key
 * changes. result() computes at once on the calling thread; request() returns what is there and
 * leaves the work to the thread pool, one computation at a time. The pool's result comes back
 * through deliver() on the main thread, which starts the next wanted key or emits resultReady().
 */
#include "FeatureDashboard/Statistics/StatisticsCache.h"

#include "CorlaEngine/Store/GlucoseStore.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace FeatureDashboard {

StatisticsCache::StatisticsCache(const CorlaEngine::GlucoseStore& store, QObject* parent)
    : QObject(parent), store_(&store)
{
    life_->cache = this;
    // The new revision makes older keys stop matching. Dropping the snapshot does not disturb a
    // running computation, which holds its own share of it.
    connect(&store, &CorlaEngine::GlucoseStore::historyChanged, this, [this] {
        ++revision_;
        snapshot_.reset();
    });
}

StatisticsCache::~StatisticsCache()
{
    // A computation still running on the pool finds no one to deliver to.
    life_->cache = nullptr;
}

StatisticsCache::Key StatisticsCache::keyFor(StatisticsWindow chosen, Date now) const
{
    if (!store_) {
        return Key{chosen, DashboardStatistics::wholeMinute(now), std::nullopt, revision_};
    }
    return Key{chosen, DashboardStatistics::wholeMinute(now), store_->serverClockOffset(), revision_, store_->unit(),
               store_->targetRange()};
}

StatisticsCache::History StatisticsCache::snapshot()
{
    // One copy per revision, shared by every computation of it.
    if (!snapshot_) {
        snapshot_ = std::make_shared<const std::vector<corla::GlucoseReading>>(
            store_ ? store_->history() : std::vector<corla::GlucoseReading>{});
    }
    return snapshot_;
}

const DashboardStatistics& StatisticsCache::result(StatisticsWindow chosen, Date now)
{
    const Key key = keyFor(chosen, now);
    if (!(latest_ && latestKey_ == key)) {
        computations_->fetch_add(1);
        const std::span<const corla::GlucoseReading> history =
            store_ ? std::span<const corla::GlucoseReading>(store_->history()) : std::span<const corla::GlucoseReading>();
        // compute() cuts `now` to the minute itself, so this agrees with `key.minute`.
        latest_ = DashboardStatistics::compute(history, key.serverClockOffset, now, chosen);
        latestKey_ = key;
    }
    return *latest_;
}

std::optional<DashboardStatistics> StatisticsCache::request(StatisticsWindow chosen, Date now)
{
    const Key key = keyFor(chosen, now);
    if (latest_ && latestKey_ == key) {
        return latest_;
    }
    // Only the last wanted key is kept: with minute 60 running, requests for 120 and then 180
    // leave 180 to run next.
    wanted_ = key;
    if (!running_) {
        start(key);
    }
    // May still be the result of an earlier key, or none before the first one is ready.
    return latest_;
}

void StatisticsCache::start(const Key& key)
{
    running_ = key;
    History history = snapshot();
    std::shared_ptr<Life> life = life_;
    std::shared_ptr<std::atomic<int>> computations = computations_;
    // Captures shared pointers and copies, never `this`, because the task may outlive the cache.
    QThreadPool::globalInstance()->start([life, computations, history, key] {
        computations->fetch_add(1);
        DashboardStatistics result = DashboardStatistics::compute(*history, key.serverClockOffset, key.minute, key.chosen);
        // Back on the main thread, where the cache lives (or has gone).
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [life, key, result = std::move(result)]() mutable {
                if (life->cache) {
                    life->cache->deliver(key, std::move(result));
                }
            },
            Qt::QueuedConnection);
    });
}

void StatisticsCache::deliver(const Key& key, DashboardStatistics result)
{
    running_.reset();
    latest_ = std::move(result);
    latestKey_ = key;
    // A request made meanwhile for another key (the next minute, new readings) runs next.
    if (wanted_ && !(*wanted_ == key)) {
        // No signal yet: resultReady() waits until the wanted key itself has been delivered.
        start(*wanted_);
        return;
    }
    wanted_.reset();
    emit resultReady();
}

} // namespace FeatureDashboard
