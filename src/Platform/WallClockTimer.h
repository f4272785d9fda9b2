#pragma once

#include <QObject>

#include <memory>

namespace Platform {

class WallClockAlarms;

/// A one-shot timer for a moment of the wall clock (seconds since 1970): it fires when the
/// wall clock reaches that moment, also when the computer was suspended on the way (on
/// wake it fires at once), and early when the wall clock is set, so its owner can plan
/// again. A QTimer counts only the time the computer is awake, so a view that ages by the
/// minute would show an old reading as current for up to a minute after wake.
///
/// The timers of a thread share one kernel timer. A timer never fires before its moment,
/// but may fire up to `coalescing` seconds after it, together with another that is due by
/// then: every surface that redraws at the reading's minute (tray item, widget, windows)
/// wakes the process once, not once each.
class WallClockTimer final : public QObject {
    Q_OBJECT
public:
    /// How late a timer may fire to share a wake-up with another one.
    static constexpr double coalescing = 1.0;

    explicit WallClockTimer(QObject* parent = nullptr);
    ~WallClockTimer() override;

    /// Fires once at `epochSeconds` (at once for a moment already past). A moment that is
    /// not a number, or beyond the year 9999, is not armed.
    void startAt(double epochSeconds);
    void stop();
    bool isActive() const { return active_; }

signals:
    void timeout();

private:
    friend class WallClockAlarms;

    std::shared_ptr<WallClockAlarms> alarms_;
    double moment_ = 0;
    bool active_ = false;
    /// Counts starts and stops, so a firing decided before one of them is dropped.
    quint64 generation_ = 0;
};

} // namespace Platform
