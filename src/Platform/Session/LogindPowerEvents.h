#pragma once

#include "Platform/Session/PowerEvents.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>

namespace Platform {

/// Sleep and shut-down as logind reports them on the system bus (`PrepareForSleep`,
/// `PrepareForShutdown`), with a delay inhibitor for both held while the application runs:
/// logind then waits for it (5 s by default) before the computer sleeps or shuts down.
///
/// Before sleep the inhibitor is released as soon as the `aboutToSleep` handlers have
/// returned; after wake it is taken again. Before shut-down it is kept: it goes with the
/// process. Signals are accepted only from the owner of logind's name, so another program
/// on the bus cannot make the application believe the computer sleeps.
class LogindPowerEvents final : public PowerEvents {
    Q_OBJECT
public:
    static constexpr const char* defaultService = "org.freedesktop.login1";

    explicit LogindPowerEvents(QDBusConnection systemBus, QObject* parent = nullptr,
                               QString service = QString::fromLatin1(defaultService));
    ~LogindPowerEvents() override;

    /// True while a delay inhibitor is held.
    bool holdsDelay() const { return delay_.isValid(); }

signals:
    /// A request for the inhibitor was answered (taken or refused).
    void delayRequestFinished();

private slots:
    void onPrepareForSleep(bool start);
    void onPrepareForShutdown(bool start);

private:
    void takeDelay();
    void releaseDelay();

    QDBusConnection bus_;
    QString service_;
    QDBusUnixFileDescriptor delay_;
    bool requesting_ = false;
    bool sleeping_ = false;
};

} // namespace Platform
