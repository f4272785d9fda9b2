#pragma once

#include "CorlaDesign/Rendering/AmbientLoop.h"
#include "CorlaDesign/Rendering/AnimatedArea.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "Platform/Appearance.h"
#include "Platform/WallClockTimer.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace corla {

/// A QVariantAnimation of a double that follows one of the interface's animations: a
/// damped spring (which may overshoot its target) or the reduced ease.
class SpringAnimation final : public QVariantAnimation {
    Q_OBJECT
public:
    SpringAnimation(const Corla::Animation& animation, QObject* parent = nullptr);

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    Corla::Animation animation_;
};

/// The widget side of every view: it paints the view, sizes itself to it, gives it its
/// accessible name (label and value in one sentence) and role, shows its help text as the tooltip, repaints it when it ages, and runs its animations.
/// Appearance comes from an injected AppearanceSource; the current time from an injected
/// clock.
class ViewHostBase : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<Date()>;

    explicit ViewHostBase(QWidget* parent = nullptr);
    ~ViewHostBase() override;

    /// Follows the source's appearance from now on (none: the context's own values stay).
    void setAppearanceSource(Platform::AppearanceSource* source);
    /// The surroundings the view is drawn in; appearance fields are overwritten by the
    /// appearance source when one is set.
    void setContext(const RenderContext& context);
    const RenderContext& context() const { return context_; }
    /// The wall clock of live views (default: the system's). With the system's clock the
    /// redraws wait on the wall clock itself, so a view that ages is right at once after a
    /// suspend; with an injected clock they wait the clock's difference on a plain timer.
    void setClock(Clock clock);

    /// The context of the next paint: the current time filled in and the animated values.
    RenderContext paintContext() const;
    /// The context with the current time filled in, marked as a snapshot when the widget is.
    RenderContext drawingContext() const;
    /// When the view will next be redrawn because it ages; none when it does not age.
    std::optional<Date> scheduledRedraw() const { return scheduledRedraw_; }
    /// Redraws at once and plans the next redraw (what the redraw timer does).
    void redrawNow();

    AccessibleText accessibleText() const { return accessible_; }
    /// What a screen reader says for the view: its label and value in one sentence.
    QString spokenText() const;
    /// Whether any animation is running. Only a view on screen animates: hidden, minimised
    /// or inside a closed panel it runs no timer, and its endless animations start again
    /// when it shows.
    bool isAnimating() const;
    /// Whether the view is on screen: shown and not minimised.
    bool isOnScreen() const { return onScreen_; }
    /// Whether a timer waits to redraw the view as it ages (only while it is on screen).
    bool waitsForRedraw() const { return redrawTimer_.isActive() || wallRedrawTimer_.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// Whether the keyboard focus ring is drawn now: the view is a focus stop the keyboard
    /// reached (Tab, Backtab or a shortcut), not one given the focus by a click or on opening.
    bool showsFocusRing() const { return keyboardFocus_ && hasFocus(); }
    /// The ring's corner radius (it runs just inside the view's edge).
    void setFocusRingRadius(double radius);
    /// Off: the surroundings draw the ring, outside the view, where a view drawn to its edges
    /// needs it (the ring inside would run through its text).
    void setDrawsOwnFocusRing(bool draws);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    virtual QSizeF viewSize(const RenderContext& context) const = 0;
    virtual void paintView(QPainter& painter, const QRectF& rect, const RenderContext& context) const = 0;
    virtual AccessibleText viewAccessibility(const RenderContext& context) const = 0;
    virtual std::optional<Date> viewNextRedraw(const RenderContext& context) const = 0;
    virtual std::vector<AnimationChannel> viewAnimationChannels(const RenderContext& context) const = 0;
    /// The tooltip; none by default, so hosts written for one view need not say.
    virtual QString viewHelpText(const RenderContext& context) const;

    /// Call after the view changed: updates animations, accessibility, size and schedule.
    void viewChanged();

private:
    struct Channel {
        double current = 0;
        double target = 0;
        /// The target the running animation left, and the value it started from.
        double previousTarget = 0;
        double start = 0;
        /// An endless channel (a breath, a turn): runs only while the view is on screen.
        bool repeats = false;
        /// A change on its way to the target.
        QPointer<QVariantAnimation> animation;
        /// An endless channel's loop.
        QPointer<AmbientLoop> loop;

        bool isRunning() const
        {
            return (animation && animation->state() == QAbstractAnimation::Running) || (loop && loop->isRunning());
        }
    };

    void updateChannels(const RenderContext& context, bool animate);
    /// Puts every channel at rest on its target and stops its timer.
    void settleChannels();
    void repaintChannel(const QString& key);
    QVariantAnimation* follow(QVariantAnimation* animation, const QString& key);
    void schedule(const RenderContext& context);
    void updateAccessibility(const RenderContext& context);
    /// Draws the parts of running endless animations in `region` alone, when the region holds
    /// nothing else and the view handed over how to draw each of them; false otherwise.
    bool redrawAnimatedParts(QPainter& painter, const QRegion& region) const;
    /// What a frame of an endless animation drawn in `drawn` repaints.
    static QRect frameArea(const QRectF& drawn);
    /// Tells screen readers that the name changed.
    void tellRenamed();

    RenderContext context_;
    QPointer<Platform::AppearanceSource> appearance_;
    QMetaObject::Connection appearanceConnection_;
    Clock clock_;
    QHash<QString, Channel> channels_;
    /// Where the last paint drew each endless channel (see AnimatedAreas).
    QHash<QString, QRectF> animatedAreas_;
    /// How the view draws those parts alone, as of the same paint.
    AnimatedAreas::Redraws animatedRedraws_;
    /// Whether the view changed since the paint that noted them (a frame then paints it
    /// whole), and the size it was painted at.
    bool drawingChanged_ = true;
    QSize recordedSize_;
    bool onScreen_ = false;
    QTimer redrawTimer_;
    Platform::WallClockTimer wallRedrawTimer_;
    bool usesSystemClock_ = true;
    std::optional<Date> scheduledRedraw_;
    AccessibleText accessible_;
    /// Renamed while focused, for the age alone, and not told yet.
    bool renamedQuietly_ = false;
    bool keyboardFocus_ = false;
    double focusRingRadius_ = 8;
    bool drawsOwnFocusRing_ = true;
    void paintFocusRing(QPainter& painter, const RenderContext& context) const;
};

/// Hosts one view of type V.
template <ReadingView V>
class ViewHost final : public ViewHostBase {
public:
    explicit ViewHost(V view, QWidget* parent = nullptr) : ViewHostBase(parent), view_(std::move(view))
    {
        viewChanged();
    }

    const V& view() const { return view_; }
    void setView(V view)
    {
        view_ = std::move(view);
        viewChanged();
    }

protected:
    QSizeF viewSize(const RenderContext& c) const override { return view_.sizeThatFits(c); }
    void paintView(QPainter& p, const QRectF& r, const RenderContext& c) const override { view_.paint(p, r, c); }
    AccessibleText viewAccessibility(const RenderContext& c) const override { return view_.accessibility(c); }
    std::optional<Date> viewNextRedraw(const RenderContext& c) const override { return detail::nextRedraw(view_, c); }
    std::vector<AnimationChannel> viewAnimationChannels(const RenderContext& c) const override
    {
        return detail::animationChannels(view_, c);
    }
    QString viewHelpText(const RenderContext& c) const override { return detail::helpText(view_, c); }

private:
    V view_;
};

} // namespace corla
