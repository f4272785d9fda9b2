#pragma once

#include "CorlaCore/Date.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace CorlaEngine {
class GlucoseStore;
}
namespace Platform {
class WallClockTimer;
}

namespace FeatureDashboard {

using corla::Date;

/// Tells the dashboard when to draw again although nothing it observes changed: at the next
/// date of its redraw schedule, re-planned after every redraw and whenever the store's
/// display inputs change. A wall-clock timer, so a reading ages correctly across a suspend.
/// Main thread only.
class DashboardRedrawTimer final : public QObject {
    Q_OBJECT

public:
    explicit DashboardRedrawTimer(const CorlaEngine::GlucoseStore& store, QObject* parent = nullptr);
    ~DashboardRedrawTimer() override;

    /// Plans the next redraw from the store's current state and time.
    void replan();
    /// The date the timer is set for.
    std::optional<Date> armedAt() const { return armedAt_; }

signals:
    void redraw();

private:
    void fire();

    QPointer<const CorlaEngine::GlucoseStore> store_;
    Platform::WallClockTimer* timer_;
    std::optional<Date> armedAt_;
};

} // namespace FeatureDashboard
