#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace AlertDeliveryTests {

/// A PulseAudio daemon of the test's own with a null sink "alarm", in a private runtime
/// folder, reached through PULSE_SERVER (set for this process). It can be stopped and
/// started again, as a crashed or restarted sound server would be.
class PrivatePulse {
public:
    struct Options {
        /// The `device.class` of the "alarm" sink: "sound" makes it stand for a sound card (the
        /// alarm counts as audible on it); empty leaves a plain null sink, which plays into
        /// nothing.
        QString sinkClass = QStringLiteral("sound");
        /// Loads module-stream-restore, which keys streams by media role as desktops do.
        bool streamRestore = false;
        /// Keeps the daemon's log, so that `streamsCreated` sees every stream it took, however
        /// short-lived.
        bool logStreams = false;
    };

    explicit PrivatePulse(Options options);
    PrivatePulse()
        : PrivatePulse(Options{})
    {
    }
    ~PrivatePulse();

    const QString& failure() const { return failure_; }
    bool start();
    void stop();
    /// Runs pactl against this daemon; true on success.
    bool pactl(const QStringList& arguments);
    /// The same, with what it printed; none on failure.
    std::optional<QByteArray> pactlOutput(const QStringList& arguments);
    /// How many streams named `name` (media.name) the daemon has created since its first start;
    /// needs `logStreams`.
    int streamsCreated(const QString& name) const;
    QString server() const;
    QProcessEnvironment environment() const;

private:
    QString logPath() const;

    Options options_;
    QTemporaryDir dir_;
    QProcess daemon_;
    QString failure_;
};

} // namespace AlertDeliveryTests
