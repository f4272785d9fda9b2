#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace corla {

/// The clock of an endless animation (a breathing dot, a spinner's turn): a phase that runs
/// from 0 to 1 over its period and again, handed out on a timer of its own at most 20 times a
/// second. Qt's animation timer ticks every 16 ms for as long as any animation runs, waking
/// the process 60 times a second even where a calm loop draws a third of those frames; this
/// timer wakes only for the frames drawn, and lines up with other coarse timers.
///
/// A loop told what its drawing shows (a level from 0 to 1 at each phase: a dot's opacity)
/// hands out a frame only once that level has moved by `levelStep` since the last frame, no
/// sooner than `frameMs` and no later than `longestFrameMs`: the frames come thick where the
/// drawing changes fast and thin where it lingers, never changing more from one to the next
/// than at 20 frames a second.
class AmbientLoop final : public QObject {
    Q_OBJECT
public:
    /// The shortest interval between frames.
    static constexpr int frameMs = 50;
    /// The longest interval between frames of a loop told its level.
    static constexpr int longestFrameMs = 400;
    /// How far the level moves between two frames (a 20th of its scale, 13 of 255 steps of
    /// an opacity; a breath of the dot moves about as far in 50 ms at its fastest).
    static constexpr double levelStep = 0.05;

    /// A loop over `periodSeconds` (at least one frame), not yet running; `level` (optional)
    /// is what its drawing shows at each phase.
    explicit AmbientLoop(double periodSeconds, QObject* parent = nullptr);
    AmbientLoop(double periodSeconds, std::function<double(double phase)> level, QObject* parent = nullptr);

    /// Starts from phase 0.
    void start();
    void stop();
    bool isRunning() const { return timer_.isActive(); }
    /// Where the loop is now, in [0, 1); 0 while stopped.
    double phase() const;
    /// How long after `elapsedMs` into the loop the next frame is due, when the last frame
    /// showed `shownLevel`.
    int nextFrameIn(qint64 elapsedMs, double shownLevel) const;

signals:
    /// A frame is due; `phase` is where the loop is.
    void frame(double phase);

private:
    double phaseAt(qint64 elapsedMs) const;
    void tick();

    QTimer timer_{this};
    QElapsedTimer clock_;
    qint64 periodMs_;
    std::function<double(double)> level_;
    double shownLevel_ = 0;
};

} // namespace corla
