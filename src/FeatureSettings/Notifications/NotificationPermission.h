#pragma once

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace FeatureSettings {

/// The application's one observable record of whether it may post notifications, with the
/// two actions that change it: asking, and opening the desktop's notification settings.
/// The status is read and asked for through injected functions, so views can also be built
/// with a fixed status. Main thread only; `statusChanged` fires only on a real change.
class NotificationPermission final : public QObject {
    Q_OBJECT

public:
    /// In this order: nothing learned yet (or a status no other case names), not asked yet,
    /// refused, allowed.
    enum class Status { unknown, notDetermined, denied, allowed };

    using Read = std::function<QCoro::Task<Status>()>;

    /// `openSettings` empty: there is no settings place to open, and views hide the button
    /// that would open it.
    NotificationPermission(Status status, Read query, Read request, std::function<void()> openSettings,
                           QObject* parent = nullptr);

    /// A fixed status: reading and asking both give it, and no settings place exists.
    static std::unique_ptr<NotificationPermission> preview(Status status);

    Status status() const { return status_; }
    /// The status becomes what `query` returns.
    QCoro::Task<void> refresh();
    /// The status becomes what `request` returns.
    QCoro::Task<void> requestAuthorization();
    /// Opens the desktop's notification settings, when there is a place to open.
    void openSystemSettings();
    /// Whether `openSystemSettings` can open anything.
    bool canOpenSystemSettings() const { return static_cast<bool>(openSettings_); }

signals:
    void statusChanged();

private:
    void setStatus(Status status);
    static QCoro::Task<void> store(QPointer<NotificationPermission> self, Read read);

    Status status_;
    Read query_;
    Read request_;
    std::function<void()> openSettings_;
};

} // namespace FeatureSettings
