#pragma once

#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TargetRange.h"
#include "FeatureDashboard/Statistics/DashboardStatistics.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureDashboard {

/// Keeps the dashboard's statistics from being computed more than once a minute: a result
/// is kept per (chosen period, whole minute, clock offset, history revision, unit, target
/// range: the section's texts and its consensus note change with the last two), and the
/// asynchronous form computes on the thread pool so that 14 days of readings never hold up a
/// frame, while the caller shows the previous result. Main thread only, like the store.
class StatisticsCache final : public QObject {
    Q_OBJECT

public:
    struct Key {
        StatisticsWindow chosen = StatisticsWindow::day;
        Date minute = 0;
        std::optional<double> serverClockOffset;
        std::uint64_t revision = 0;
        corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
        corla::TargetRange targetRange = corla::TargetRange::standard;
        friend bool operator==(const Key&, const Key&) = default;
    };

    explicit StatisticsCache(const CorlaEngine::GlucoseStore& store, QObject* parent = nullptr);
    ~StatisticsCache() override;

    Key keyFor(StatisticsWindow chosen, Date now) const;

    /// The result at `now`, computed here on the main thread when the key has none yet.
    const DashboardStatistics& result(StatisticsWindow chosen, Date now);

    /// The result for the key when it is known; otherwise starts computing it on the thread
    /// pool (once per key) and answers the newest result known meanwhile (none at first).
    /// `resultReady` tells when the asked result has arrived.
    std::optional<DashboardStatistics> request(StatisticsWindow chosen, Date now);

    /// The newest result known, of any key.
    const std::optional<DashboardStatistics>& latest() const { return latest_; }
    /// Changes whenever the history changes.
    std::uint64_t revision() const { return revision_; }
    /// How many computations ran (main thread and pool).
    int computationCount() const { return computations_->load(); }

signals:
    void resultReady();

private:
    using History = std::shared_ptr<const std::vector<corla::GlucoseReading>>;
    struct Life {
        StatisticsCache* cache = nullptr;
    };

    History snapshot();
    void start(const Key& key);
    void deliver(const Key& key, DashboardStatistics result);

    QPointer<const CorlaEngine::GlucoseStore> store_;
    std::uint64_t revision_ = 0;
    History snapshot_;
    std::optional<Key> latestKey_;
    std::optional<DashboardStatistics> latest_;
    std::optional<Key> running_;
    std::optional<Key> wanted_;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    std::shared_ptr<std::atomic<int>> computations_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace FeatureDashboard
