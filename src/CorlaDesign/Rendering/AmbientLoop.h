#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace corla {

/// The clock of an endless animation (a breathing dot, a spinner's turn): a phase that runs
/// from 0 to 1 over its period and again, handed out 20 times a second on a timer of its
/// own. Qt's animation timer ticks every 16 ms for as long as any animation runs, waking the
/// process 60 times a second even where a calm loop draws a third of those frames; this
/// timer wakes only for the frames drawn, and lines up with other coarse timers.
class AmbientLoop final : public QObject {
    Q_OBJECT
public:
    /// The interval between frames.
    static constexpr int frameMs = 50;

    /// A loop over `periodSeconds` (at least one frame), not yet running.
    explicit AmbientLoop(double periodSeconds, QObject* parent = nullptr);

    /// Starts from phase 0.
    void start();
    void stop();
    bool isRunning() const { return timer_.isActive(); }
    /// Where the loop is now, in [0, 1); 0 while stopped.
    double phase() const;

signals:
    /// A frame is due; `phase` is where the loop is.
    void frame(double phase);

private:
    QTimer timer_{this};
    QElapsedTimer clock_;
    qint64 periodMs_;
};

} // namespace corla
