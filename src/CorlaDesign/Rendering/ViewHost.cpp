#include "CorlaDesign/Rendering/ViewHost.h"

#include "CorlaDesign/Accessibility/SpokenText.h"

#include "CorlaDesign/Rendering/AnimatedArea.h"
#include "CorlaDesign/Rendering/FocusRing.h"
#include "CorlaDesign/Rendering/SnapshotMark.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDateTime>
#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corla {

Date systemNow() { return static_cast<Date>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

RenderContext resolvedForDrawing(RenderContext context, Date clockNow)
{
    if (!context.now) {
        context.now = clockNow;
    }
    return context;
}

SpringAnimation::SpringAnimation(const Corla::Animation& animation, QObject* parent)
    : QVariantAnimation(parent), animation_(animation)
{
    const double seconds = animation_.settlingDuration();
    setDuration(std::max(1, static_cast<int>(std::lround(seconds * 1000))));
    setEasingCurve(QEasingCurve::Linear);
}

QVariant SpringAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const
{
    // `progress` runs linearly over the settling time; the spring gives the position.
    const double seconds = progress * animation_.settlingDuration();
    const double p = progress >= 1 ? 1.0 : animation_.progress(seconds);
    const double a = from.toDouble();
    const double b = to.toDouble();
    return a + (b - a) * p;
}

namespace {

/// Gives a host's view one accessible element whose name is the whole sentence a screen
/// reader says: Qt's Linux bridge reads no value of a label, image or panel, so the view's
/// label and value are joined into the name. A name set on the host itself wins (with its
/// description), for hosts whose surroundings word them.
class HostAccessible final : public QAccessibleWidget {
public:
    explicit HostAccessible(ViewHostBase* host) : QAccessibleWidget(host, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return host()->accessibleName().isEmpty() ? host()->spokenText()
                                                      : SpokenText::clean(host()->accessibleName());
        case QAccessible::Description:
            return host()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::Role role() const override
    {
        switch (host()->accessibleText().role) {
        case AccessibleRole::image:
            return QAccessible::Graphic;
        case AccessibleRole::group:
            return QAccessible::Grouping;
        case AccessibleRole::heading:
            return QAccessible::Heading;
        case AccessibleRole::staticText:
            break;
        }
        return QAccessible::StaticText;
    }

    // One element: the view's parts are not read one by one.
    int childCount() const override { return 0; }

private:
    ViewHostBase* host() const { return static_cast<ViewHostBase*>(widget()); }
};

QAccessibleInterface* hostAccessibleFactory(const QString&, QObject* object)
{
    if (auto* host = qobject_cast<ViewHostBase*>(object)) {
        return new HostAccessible(host);
    }
    return nullptr;
}

} // namespace

ViewHostBase::ViewHostBase(QWidget* parent) : QWidget(parent), clock_(&systemNow)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&hostAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    redrawTimer_.setSingleShot(true);
    connect(&redrawTimer_, &QTimer::timeout, this, &ViewHostBase::redrawNow);
    connect(&wallRedrawTimer_, &Platform::WallClockTimer::timeout, this, &ViewHostBase::redrawNow);
}

ViewHostBase::~ViewHostBase()
{
    for (Channel& c : channels_) {
        if (c.animation) {
            c.animation->stop();
        }
        if (c.loop) {
            c.loop->stop();
        }
    }
    channels_.clear();
}

void ViewHostBase::setAppearanceSource(Platform::AppearanceSource* source)
{
    disconnect(appearanceConnection_);
    appearance_ = source;
    if (source) {
        context_.apply(source->current());
        appearanceConnection_ = connect(source, &Platform::AppearanceSource::changed, this,
                                        [this](const Platform::AppearanceSettings& settings) {
                                            context_.apply(settings);
                                            viewChanged();
                                        });
    }
    viewChanged();
}

void ViewHostBase::setContext(const RenderContext& context)
{
    context_ = context;
    if (appearance_) {
        context_.apply(appearance_->current());
    }
    viewChanged();
}

void ViewHostBase::setClock(Clock clock)
{
    usesSystemClock_ = !clock;
    clock_ = clock ? std::move(clock) : Clock(&systemNow);
    viewChanged();
}

RenderContext ViewHostBase::drawingContext() const
{
    // A view drawn into a picture is marked on its widget, whatever context its model hands
    // over: it is drawn, and its endless animations kept, at rest.
    RenderContext c = resolvedForDrawing(context_, clock_());
    c.isSnapshotRendering = c.isSnapshotRendering || isSnapshotRendering(this);
    return c;
}

RenderContext ViewHostBase::paintContext() const
{
    RenderContext c = drawingContext();
    QHash<QString, double> values;
    QHash<QString, ChannelTransition> transitions;
    for (auto it = channels_.constBegin(); it != channels_.constEnd(); ++it) {
        if (it->isRunning()) {
            values.insert(it.key(), it->current);
            if (!it->repeats && it->start != it->target) {
                transitions.insert(it.key(), {it->previousTarget, it->target,
                                              (it->current - it->start) / (it->target - it->start)});
            }
        }
    }
    if (!values.isEmpty()) {
        c.animatedValues = std::make_shared<const QHash<QString, double>>(std::move(values));
    }
    if (!transitions.isEmpty()) {
        c.transitions = std::make_shared<const QHash<QString, ChannelTransition>>(std::move(transitions));
    }
    return c;
}

QString ViewHostBase::viewHelpText(const RenderContext&) const
{
    return {};
}

bool ViewHostBase::isAnimating() const
{
    return std::any_of(channels_.cbegin(), channels_.cend(), [](const Channel& c) { return c.isRunning(); });
}

void ViewHostBase::viewChanged()
{
    const RenderContext c = drawingContext();
    updateChannels(c, onScreen_);
    updateAccessibility(c);
    const QString help = viewHelpText(c);
    if (toolTip() != help) {
        setToolTip(help);
    }
    schedule(c);
    updateGeometry();
    const QSize hint = sizeHint();
    if (!parentWidget() && size() != hint) {
        resize(hint);
    }
    drawingChanged_ = true;
    update();
}

void ViewHostBase::redrawNow()
{
    viewChanged();
}

namespace {
template <typename T>
void discard(QPointer<T>& running)
{
    if (running) {
        running->stop();
        running->deleteLater();
    }
    running.clear();
}
} // namespace

QVariantAnimation* ViewHostBase::follow(QVariantAnimation* animation, const QString& key)
{
    connect(animation, &QVariantAnimation::valueChanged, this, [this, key](const QVariant& v) {
        auto it = channels_.find(key);
        if (it != channels_.end()) {
            it->current = v.toDouble();
        }
        repaintChannel(key);
    });
    return animation;
}

void ViewHostBase::repaintChannel(const QString& key)
{
    const auto channel = channels_.constFind(key);
    const auto area = animatedAreas_.constFind(key);
    if (channel == channels_.constEnd() || !channel->repeats || area == animatedAreas_.constEnd()) {
        update();
        return;
    }
    // A frame of an endless animation changes its own drawing only.
    update(frameArea(*area));
}

void ViewHostBase::updateChannels(const RenderContext& c, bool animate)
{
    const bool still = c.reduceMotion || c.isSnapshotRendering;
    QHash<QString, Channel> next;
    for (const AnimationChannel& w : viewAnimationChannels(c)) {
        if (next.contains(w.key)) {
            // Two parts naming one channel would each pull it to their own target on every
            // update, setting off a change that never was: the first to name it keeps it.
            continue;
        }
        const bool known = channels_.contains(w.key);
        Channel channel = channels_.take(w.key);

        if (w.repeatsForever) {
            channel.repeats = true;
            discard(channel.animation);
            if (still || !onScreen_) {
                // At rest; a view off screen starts its loop when it shows.
                discard(channel.loop);
                channel.current = channel.target = w.target;
            } else if (!channel.loop) {
                // An endless animation is ambient: drawn 20 times a second it looks the same
                // as at every tick, for a fraction of the repaints and wake-ups.
                auto* loop = new AmbientLoop(w.animation.settlingDuration(), w.drawnLevel, this);
                const QString key = w.key;
                connect(loop, &AmbientLoop::frame, this, [this, key](double phase) {
                    auto it = channels_.find(key);
                    if (it != channels_.end()) {
                        it->current = phase;
                        repaintChannel(key);
                    }
                });
                channel.current = 0;
                channel.loop = loop;
                loop->start();
            }
            next.insert(w.key, channel);
            continue;
        }

        if (known && channel.target == w.target) {
            next.insert(w.key, channel);
            continue;
        }
        const bool jump = !known || !animate || c.isSnapshotRendering ||
                          (c.reduceMotion && w.instantUnderReduceMotion);
        discard(channel.loop);
        channel.repeats = false;
        discard(channel.animation);
        channel.previousTarget = channel.target;
        channel.start = channel.current;
        channel.target = w.target;
        if (jump) {
            channel.current = w.target;
            next.insert(w.key, channel);
            continue;
        }
        // The target moved: animate from where the value is now.
        const Corla::Animation& curve
            = w.keepsCurveUnderReduceMotion ? w.animation : Corla::Motion::resolve(w.animation, c.reduceMotion);
        auto* animation = follow(new SpringAnimation(curve, this), w.key);
        animation->setStartValue(channel.current);
        animation->setEndValue(w.target);
        const QString key = w.key;
        connect(animation, &QAbstractAnimation::finished, this, [this, key] {
            auto it = channels_.find(key);
            if (it != channels_.end()) {
                it->current = it->target;
                discard(it->animation);
            }
            update();
        });
        channel.animation = animation;
        next.insert(w.key, channel);
        animation->start();
    }
    // Channels the view no longer has stop where they are.
    for (Channel& gone : channels_) {
        discard(gone.animation);
        discard(gone.loop);
    }
    channels_ = std::move(next);
}

void ViewHostBase::settleChannels()
{
    for (Channel& c : channels_) {
        discard(c.animation);
        discard(c.loop);
        c.current = c.target;
    }
}

void ViewHostBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!onScreen_) {
        // Drawn for now, its redraws planned and its endless animations started.
        onScreen_ = true;
        viewChanged();
    }
}

void ViewHostBase::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden, minimised (a spontaneous hide) or inside a panel that closed: nothing is seen,
    // so nothing ticks.
    onScreen_ = false;
    settleChannels();
    redrawTimer_.stop();
    wallRedrawTimer_.stop();
}

void ViewHostBase::updateAccessibility(const RenderContext& c)
{
    const AccessibleText next = viewAccessibility(c);
    if (next == accessible_) {
        return;
    }
    const QString before = spokenText();
    const QString heardBefore = accessible_.heardPart();
    accessible_ = next;
    // Said again only when the sentence changed, and only while no name of the host's own
    // stands in for it.
    if (!QAccessible::isActive() || !accessibleName().isEmpty() || spokenText() == before) {
        return;
    }
    if (hasFocus() && next.heardPart() == heardBefore) {
        // Only the age moved on: a screen reader would say the focused sentence again for
        // it, and again moments later when the new reading comes. The name is read as it is
        // now whenever asked; the change is told with the next one that matters, or once the
        // focus has left.
        renamedQuietly_ = true;
        return;
    }
    tellRenamed();
}

void ViewHostBase::tellRenamed()
{
    renamedQuietly_ = false;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void ViewHostBase::setFocusRingRadius(double radius)
{
    focusRingRadius_ = radius;
    update();
}

void ViewHostBase::setDrawsOwnFocusRing(bool draws)
{
    drawsOwnFocusRing_ = draws;
    update();
}

void ViewHostBase::focusInEvent(QFocusEvent* event)
{
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void ViewHostBase::paintFocusRing(QPainter& painter, const RenderContext& context) const
{
    if (drawsOwnFocusRing_ && showsFocusRing()) {
        painter.save();
        painter.setClipping(false);
        FocusRing::paint(painter, QRectF(rect()), focusRingRadius_, context);
        painter.restore();
    }
}

void ViewHostBase::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    update();
    QWidget::focusOutEvent(event);
    if (renamedQuietly_) {
        // After the focus event of whatever has the focus now, so that nothing says it.
        QPointer<ViewHostBase> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->renamedQuietly_ && !self->hasFocus()) {
                    self->tellRenamed();
                }
            },
            Qt::QueuedConnection);
    }
}

QString ViewHostBase::spokenText() const
{
    return accessible_.sentence();
}

void ViewHostBase::schedule(const RenderContext& c)
{
    redrawTimer_.stop();
    wallRedrawTimer_.stop();
    scheduledRedraw_.reset();
    if (context_.now) {
        return; // drawn for a fixed moment: it never ages
    }
    const std::optional<Date> next = viewNextRedraw(c);
    if (!next || !std::isfinite(*next)) {
        return;
    }
    scheduledRedraw_ = next;
    if (!onScreen_) {
        return; // nothing is seen ageing: the redraw waits for the showing
    }
    if (usesSystemClock_) {
        wallRedrawTimer_.startAt(*next);
        return;
    }
    const double wait = std::clamp((*next - *c.now) * 1000.0, 0.0, 24.0 * 3600 * 1000);
    redrawTimer_.start(static_cast<int>(std::ceil(wait)));
}

QSize ViewHostBase::sizeHint() const
{
    const QSizeF s = viewSize(paintContext());
    return {static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height()))};
}

QRect ViewHostBase::frameArea(const QRectF& drawn)
{
    // With room for the antialiased edge.
    return drawn.toAlignedRect().adjusted(-2, -2, 2, 2);
}

bool ViewHostBase::redrawAnimatedParts(QPainter& painter, const QRegion& region) const
{
    // Only a region made of the areas of running endless channels whose parts the view
    // handed over; anything else (an uncovered strip, a change) paints the view.
    QRegion covered;
    std::vector<std::pair<const std::vector<AnimatedAreas::Redraw>*, double>> due;
    for (auto area = animatedAreas_.constBegin(); area != animatedAreas_.constEnd(); ++area) {
        const QRect frame = frameArea(*area);
        if (!region.intersects(frame)) {
            continue;
        }
        const auto channel = channels_.constFind(area.key());
        const auto parts = animatedRedraws_.constFind(area.key());
        if (channel == channels_.constEnd() || !channel->repeats || !channel->isRunning()
            || parts == animatedRedraws_.constEnd() || parts->empty()
            || std::any_of(parts->begin(), parts->end(), [](const AnimatedAreas::Redraw& r) { return !r; })) {
            return false;
        }
        covered += frame;
        due.emplace_back(&*parts, channel->current);
    }
    if (due.empty() || !(region - covered).isEmpty()) {
        return false;
    }
    for (const auto& [parts, value] : due) {
        for (const AnimatedAreas::Redraw& redraw : *parts) {
            redraw(painter, value);
        }
    }
    return true;
}

void ViewHostBase::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->region().boundingRect();
    const bool whole = dirty.contains(rect());
    const bool changed = drawingChanged_ || recordedSize_ != size();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!whole) {
        // A frame of an endless animation draws its part alone: the rest of the view is as
        // the last paint left it, and working out its whole layout twenty times a second is
        // most of what an open window costs at rest.
        if (!changed && redrawAnimatedParts(painter, event->region())) {
            paintFocusRing(painter, paintContext());
            return;
        }
        // Another partial repaint says where it draws, so that a view can leave out what
        // lies elsewhere (PaintClip); Qt already clips to the region.
        painter.setClipRect(dirty);
    }
    const RenderContext c = paintContext();
    AnimatedAreas::Areas areas;
    AnimatedAreas::Redraws redraws;
    {
        const AnimatedAreas::Recording recording(areas, &redraws);
        paintView(painter, QRectF(rect()), c);
    }
    paintFocusRing(painter, c);
    if (whole || changed) {
        // The view's drawing as it is now (a partial paint after a change notes only the
        // parts in its region; the others' frames paint the view until a whole paint).
        animatedAreas_ = std::move(areas);
        animatedRedraws_ = std::move(redraws);
        drawingChanged_ = false;
        recordedSize_ = size();
    } else {
        // The view has not changed since: what a partial paint notes adds to what is known.
        for (auto it = areas.constBegin(); it != areas.constEnd(); ++it) {
            animatedAreas_[it.key()] = animatedAreas_.value(it.key()).united(it.value());
        }
    }
}

} // namespace corla
