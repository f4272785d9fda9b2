/*
 * Moves a window along a spring by clock time. animate() records the start frame, the target and
 * the start time; each timer tick then calls advance(), which places the window from the elapsed
 * time alone, so a late tick costs smoothness but changes neither path nor duration. A move ends
 * through finish(), interrupt() or stop(), and the first two take the completion out before stop()
 * clears it.
 */
#include "FeatureWidget/Controller/WindowFrameSpring.h"

#include <QElapsedTimer>

#include <cmath>

namespace FeatureWidget {

namespace {

double monotonicSeconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

int rounded(double value) { return static_cast<int>(std::round(value)); }

} // namespace

WindowFrameSpring::WindowFrameSpring(corla::Corla::Animation spring, Clock clock, QObject* parent)
    : QObject(parent), spring_(spring), clock_(clock ? std::move(clock) : Clock(&monotonicSeconds))
{
    // About one display refresh; the timer exists only while a move runs.
    tick_.setInterval(16);
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, &WindowFrameSpring::advance);
}

WindowFrameSpring::~WindowFrameSpring() = default;

QRect WindowFrameSpring::frameAt(const QRect& from, const QRect& to, double p)
{
    // An overshoot passes through unclamped: from 100 to 200, p = 1.05 gives 205.
    const auto mix = [p](int a, int b) { return rounded(a + (b - a) * p); };
    return {mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
            mix(from.height(), to.height())};
}

void WindowFrameSpring::animate(QWidget* window, const QRect& to, std::function<void()> completion)
{
    window_ = window;
    from_ = window ? window->geometry() : QRect();
    to_ = to;
    began_ = clock_();
    completion_ = std::move(completion);
    running_ = true;
    if (ticking_) {
        tick_.start();
    }
}

void WindowFrameSpring::advance()
{
    if (!running_) {
        return;
    }
    // The QPointer reads null once the window is destroyed; the move then ends and its completion
    // is dropped.
    if (!window_) {
        stop();
        return;
    }
    const double elapsed = clock_() - began_;
    if (elapsed < spring_.settlingDuration()) {
        window_->setGeometry(frameAt(from_, to_, spring_.progress(elapsed)));
        return;
    }
    finish();
}

void WindowFrameSpring::finish()
{
    if (!running_ || !window_) {
        return;
    }
    window_->setGeometry(to_);
    // Moved out first because stop() clears the member, and called last so that a completion may
    // start the next move without having it reset.
    auto completion = std::move(completion_);
    stop();
    if (completion) {
        completion();
    }
}

void WindowFrameSpring::interrupt()
{
    if (!running_) {
        return;
    }
    auto completion = std::move(completion_);
    stop();
    if (completion) {
        completion();
    }
}

void WindowFrameSpring::stop()
{
    tick_.stop();
    running_ = false;
    completion_ = nullptr;
}

} // namespace FeatureWidget
