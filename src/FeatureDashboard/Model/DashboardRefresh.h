#pragma once

#include "CorlaCore/Date.h"
#include "CorlaEngine/Store/ConnectionPhase.h"
#include "CorlaEngine/Store/EngineClock.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>

#include <cstddef>
#include <optional>
#include <stop_token>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureDashboard {

using corla::Date;

/// A refresh the store turned down as too soon: acknowledged for a moment (no error in the
/// store), or queued for once more at the date the store gave (an error in the store).
struct PendingRefresh {
    /// None while acknowledging.
    std::optional<Date> queuedUntil;

    static PendingRefresh acknowledging() { return {std::nullopt}; }
    static PendingRefresh queued(Date until) { return {until}; }
    bool isAcknowledging() const { return !queuedUntil; }
    bool isQueued() const { return queuedUntil.has_value(); }

    friend bool operator==(const PendingRefresh&, const PendingRefresh&) = default;
};

/// Whether the dashboard's refresh can run now and why, as every refresh control shows it.
struct RefreshAvailability {
    /// The store is fetching, or a refresh of this window is pending.
    bool isBusy = false;
    /// Not signed out and no rate limit in force.
    bool isEnabled = true;
    std::optional<Date> queuedUntil;
    QString help;

    friend bool operator==(const RefreshAvailability&, const RefreshAvailability&) = default;
};

/// The availability from the store's values at `now`; the times are worded in the locale and
/// the time zone.
RefreshAvailability refreshAvailability(bool storeIsRefreshing, const std::optional<PendingRefresh>& pending,
                                        const CorlaEngine::ConnectionPhase& phase,
                                        std::optional<Date> rateLimitedUntil, Date now, const QLocale& locale,
                                        const QTimeZone& timeZone = QTimeZone::systemTimeZone());

/// The dashboard window's manual refresh: asks the store for a fetch, and when the store
/// answers that it is too soon either shows itself busy for a moment or makes exactly one
/// more refresh at the date the store gave. At most one refresh task runs per window. Main
/// thread only; lives as long as the window.
class DashboardRefresh final : public QObject {
    Q_OBJECT

public:
    /// How long a refused refresh is acknowledged (seconds).
    static constexpr double acknowledgementDuration = 0.6;

    /// `sleep` waits on the continuous clock (the system's by default). The store must
    /// outlive nothing here: a store that is gone ends the task quietly.
    explicit DashboardRefresh(CorlaEngine::GlucoseStore& store,
                              CorlaEngine::EngineClock::Sleep sleep = CorlaEngine::EngineClock::systemSleep,
                              QObject* parent = nullptr);
    ~DashboardRefresh() override;

    /// Cancels a running refresh task (clearing what it left pending) and starts a new one.
    void refresh();
    const std::optional<PendingRefresh>& pendingRefresh() const { return pending_; }
    /// The availability now, from the store and what is pending here.
    RefreshAvailability availability(Date now, const QLocale& locale,
                                      const QTimeZone& timeZone = QTimeZone::systemTimeZone()) const;
    /// Called when the store's last error changed (connected to the store by the
    /// constructor): an error that cleared drops a queued retry at once.
    void lastErrorChanged();
    /// Starts empty, for a window staged in a fixed state.
    void setPendingRefresh(std::optional<PendingRefresh> pending);

signals:
    void pendingRefreshChanged();

private:
    static QCoro::Task<void> performRefresh(QPointer<DashboardRefresh> self, std::stop_token stop);
    void cancelTask();

    QPointer<CorlaEngine::GlucoseStore> store_;
    CorlaEngine::EngineClock::Sleep sleep_;
    std::optional<PendingRefresh> pending_;
    std::optional<std::stop_source> task_;
};

} // namespace FeatureDashboard
