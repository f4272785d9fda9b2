#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace Platform {

/// A one-shot timer for a moment of the wall clock (seconds since 1970): it fires when the
/// wall clock reaches that moment, also when the computer was suspended on the way (on
/// wake it fires at once), and early when the wall clock is set, so its owner can plan
/// again. A QTimer counts only the time the computer is awake, so a view that ages by the
/// minute would show an old reading as current for up to a minute after wake.
class WallClockTimer final : public QObject {
    Q_OBJECT
public:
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
    void onReadable();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool active_ = false;
};

} // namespace Platform
