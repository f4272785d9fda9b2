#pragma once

#include "CorlaDesign/Foundation/Tokens.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace FeatureWidget {

/// Moves a window's frame along a spring: the frame grows or shrinks with a slight overshoot
/// and settles exactly on its target, every intermediate frame on whole points. It ticks
/// (about once per display refresh) only while a move runs. Main thread only.
class WindowFrameSpring final : public QObject {
    Q_OBJECT

public:
    /// Seconds on a monotonic clock.
    using Clock = std::function<double()>;

    /// `clock` defaults to the process's monotonic clock.
    explicit WindowFrameSpring(corla::Corla::Animation spring, Clock clock = {}, QObject* parent = nullptr);
    ~WindowFrameSpring() override;

    /// Starts moving `window` from its current frame to `to`; `completion` runs once the move
    /// has ended (at its target, or where an interruption left it). The caller stops any
    /// earlier move first.
    void animate(QWidget* window, const QRect& to, std::function<void()> completion);
    /// Computes and applies one frame (what each tick does).
    void advance();
    /// Ends a running move at its target at once and runs its completion.
    void finish();
    /// Ends a running move where it is and runs its completion.
    void interrupt();
    /// Ends a running move where it is; its completion is dropped.
    void stop();

    bool isRunning() const { return running_; }
    QRect target() const { return to_; }
    /// Whether a running move ticks by itself (on by default; tests drive `advance` by hand).
    void setTicking(bool on) { ticking_ = on; }

    /// The frame at spring progress `p` (0 at `from`, 1 at `to`), rounded to whole points
    /// with halves away from zero.
    static QRect frameAt(const QRect& from, const QRect& to, double p);

private:
    corla::Corla::Animation spring_;
    Clock clock_;
    QPointer<QWidget> window_;
    QTimer tick_;
    bool running_ = false;
    bool ticking_ = true;
    QRect from_;
    QRect to_;
    double began_ = 0;
    std::function<void()> completion_;
};

} // namespace FeatureWidget
