#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace AlertDeliveryTests {

/// A PulseAudio daemon of the test's own with a null sink "alarm", in a private runtime
/// folder, reached through PULSE_SERVER (set for this process). It can be stopped and
/// started again, as a crashed or restarted sound server would be.
class PrivatePulse {
public:
    PrivatePulse();
    ~PrivatePulse();

    const QString& failure() const { return failure_; }
    bool start();
    void stop();
    /// Runs pactl against this daemon; true on success.
    bool pactl(const QStringList& arguments);
    QString server() const;
    QProcessEnvironment environment() const;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString failure_;
};

} // namespace AlertDeliveryTests
