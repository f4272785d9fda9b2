#include "CorlaDesign/Views/TightLabel.h"
#include "CorlaDesign/Rendering/AnimatedArea.h"
#include "CorlaDesign/Rendering/SnapshotMark.h"
#include "CorlaDesign/Rendering/ViewHost.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QElapsedTimer>
#include <QTimer>
#include <QApplication>
#include <QPaintEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace corla;

namespace {

// A view with one animated number and one endless channel.
struct Gauge {
    double level = 0;
    bool breathes = false;

    QSizeF sizeThatFits(const RenderContext&) const { return {30, 12}; }
    void paint(QPainter&, const QRectF&, const RenderContext&) const {}
    AccessibleText accessibility(const RenderContext& c) const
    {
        return {QStringLiteral("Gauge"), QString::fromUtf8(rawValue(c.variant()).data()), AccessibleRole::image};
    }
    std::vector<AnimationChannel> animationChannels(const RenderContext&) const
    {
        std::vector<AnimationChannel> channels{{QStringLiteral("level"), level, Corla::Motion::value()}};
        if (breathes) {
            channels.push_back({QStringLiteral("breath"), 0, Corla::Motion::smooth(), true});
        }
        return channels;
    }
};

QList<SpringAnimation*> springs(QObject& host) { return host.findChildren<SpringAnimation*>(); }

// Whether any animation or timer of the host runs (what would wake the process).
bool ticks(QObject& host)
{
    const auto animations = host.findChildren<QAbstractAnimation*>();
    const auto timers = host.findChildren<QTimer*>();
    return std::any_of(animations.begin(), animations.end(),
                       [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; })
        || std::any_of(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); });
}

// Runs the event loop for `ms` milliseconds.
void runFor(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// A gauge that breathes in a small square of its drawing, and ages every minute.
struct BreathingDot {
    QRectF dot{40, 10, 8, 8};

    QSizeF sizeThatFits(const RenderContext&) const { return {120, 40}; }
    void paint(QPainter& painter, const QRectF&, const RenderContext&) const
    {
        AnimatedAreas::note(QStringLiteral("breath"), painter, dot);
    }
    AccessibleText accessibility(const RenderContext&) const { return {}; }
    std::optional<Date> nextRedraw(const RenderContext& c) const { return *c.now + 60; }
    std::vector<AnimationChannel> animationChannels(const RenderContext&) const
    {
        return {{QStringLiteral("breath"), 0, Corla::Motion::smooth(), true}};
    }
};

// Records the areas the host repaints.
struct PaintSpy : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

} // namespace

TEST(SpringAnimation, FollowsTheSpringOverItsSettlingTime)
{
    SpringAnimation arrow(Corla::Motion::arrow());
    arrow.setStartValue(0.0);
    arrow.setEndValue(100.0);
    EXPECT_EQ(arrow.duration(), static_cast<int>(std::lround(Corla::Motion::arrow().settlingDuration() * 1000)));
    double peak = 0;
    for (int t = 0; t <= arrow.duration(); t += 10) {
        arrow.setCurrentTime(t);
        peak = std::max(peak, arrow.currentValue().toDouble());
    }
    EXPECT_NEAR(peak, 103.8, 0.3) << "the arrow's spring overshoots";
    arrow.setCurrentTime(arrow.duration());
    EXPECT_DOUBLE_EQ(arrow.currentValue().toDouble(), 100);

    SpringAnimation reduced(Corla::Motion::reduced());
    EXPECT_EQ(reduced.duration(), 120);
}

TEST(ViewHost, OneAccessibleElementWithLabelValueAndRole)
{
    ViewHost host(TightLabel{"clock", QStringLiteral("Delayed 7 min"), font(TextStyle::subheadline), Qt::gray, Qt::black});
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&host);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), "Delayed 7 min");
    EXPECT_EQ(a->role(), QAccessible::StaticText);
    EXPECT_EQ(a->childCount(), 0);

    ViewHost gauge(Gauge{});
    QAccessibleInterface* g = QAccessible::queryAccessibleInterface(&gauge);
    // Qt's Linux bridge carries no value for a graphic: label and value reach it as one name.
    EXPECT_EQ(g->text(QAccessible::Name), "Gauge, light");
    EXPECT_EQ(g->text(QAccessible::Value), "");
    EXPECT_EQ(g->role(), QAccessible::Graphic);
    EXPECT_EQ(gauge.sizeHint(), QSize(30, 12));
}

TEST(ViewHost, FollowsTheInjectedAppearance)
{
    Platform::ManualAppearanceSource appearance;
    ViewHost host(Gauge{});
    host.setAppearanceSource(&appearance);
    EXPECT_EQ(host.accessibleText().value, "light");
    appearance.set({ColorScheme::dark, ColorSchemeContrast::increased, false, false});
    EXPECT_EQ(host.accessibleText().value, "darkIncreasedContrast");
    EXPECT_EQ(host.context().colorScheme, ColorScheme::dark);

    int changes = 0;
    QObject::connect(&appearance, &Platform::AppearanceSource::changed, [&changes] { ++changes; });
    appearance.set(appearance.current());
    EXPECT_EQ(changes, 0) << "changed only on a change";
}

TEST(ViewHost, ChangesAnimateWithTheSpringOrTheReducedEase)
{
    ViewHost host(Gauge{0});
    host.show(); // only a visible view animates its changes
    host.setView(Gauge{10});
    ASSERT_TRUE(host.isAnimating());
    ASSERT_EQ(springs(host).size(), 1);
    EXPECT_EQ(springs(host).front()->duration(),
              static_cast<int>(std::lround(Corla::Motion::value().settlingDuration() * 1000)));
    EXPECT_DOUBLE_EQ(host.paintContext().animated(QStringLiteral("level"), 10), 0) << "starts where it was";

    RenderContext reduced;
    reduced.reduceMotion = true;
    host.setContext(reduced);
    host.setView(Gauge{20});
    const auto running = springs(host);
    ASSERT_FALSE(running.isEmpty());
    EXPECT_EQ(running.back()->duration(), 120) << "the reduced ease, not no animation";

    RenderContext snapshot;
    snapshot.isSnapshotRendering = true;
    host.setContext(snapshot);
    host.setView(Gauge{30});
    EXPECT_FALSE(host.isAnimating()) << "snapshots are drawn at rest";
    EXPECT_DOUBLE_EQ(host.paintContext().animated(QStringLiteral("level"), 30), 30);
}

// Two parts of a view that name the same channel (two status chips) set off no change when
// the view is set again unchanged: the first to name the channel keeps it.
TEST(ViewHost, AChannelNamedTwiceDoesNotAnimateAnUnchangedView)
{
    struct TwoChips {
        QSizeF sizeThatFits(const RenderContext&) const { return {30, 12}; }
        void paint(QPainter&, const QRectF&, const RenderContext&) const {}
        AccessibleText accessibility(const RenderContext&) const { return {}; }
        std::vector<AnimationChannel> animationChannels(const RenderContext&) const
        {
            return {{QStringLiteral("chip"), 1, Corla::Motion::snappy()}, {QStringLiteral("chip"), 0, Corla::Motion::snappy()}};
        }
    };
    ViewHost host(TwoChips{});
    host.show();
    for (int i = 0; i < 3; ++i) {
        host.setView(TwoChips{});
        EXPECT_FALSE(host.isAnimating()) << "update " << i;
    }
    EXPECT_TRUE(springs(host).isEmpty());
    EXPECT_DOUBLE_EQ(host.paintContext().animated(QStringLiteral("chip"), 1), 1);
}

TEST(ViewHost, EndlessAnimationsStopUnderReduceMotionAndInSnapshots)
{
    ViewHost host(Gauge{0, true});
    host.show();
    EXPECT_TRUE(host.isAnimating());
    RenderContext reduced;
    reduced.reduceMotion = true;
    host.setContext(reduced);
    EXPECT_FALSE(host.isAnimating());
    host.setContext(RenderContext{});
    EXPECT_TRUE(host.isAnimating());
    RenderContext snapshot;
    snapshot.isSnapshotRendering = true;
    host.setContext(snapshot);
    EXPECT_FALSE(host.isAnimating());
    host.setView(Gauge{0, false});

    // Drawn into a picture with a live context (a popover's model knows nothing of the
    // snapshot): the mark on the widget keeps the loop at rest, so two pictures are the same.
    ViewHost marked(Gauge{0, true});
    marked.setProperty(snapshotRenderingProperty, true);
    marked.show();
    EXPECT_FALSE(marked.isAnimating()) << "marked for a snapshot";
}

// Nothing that is not seen ticks: a hidden view, one inside a closed panel or a minimised
// window runs no animation timer and waits for no redraw; it starts again when it shows.
TEST(ViewHost, OnlyAViewOnScreenRunsItsTimers)
{
    const auto onScreen = [](ViewHostBase& host) { return host.isAnimating() && host.waitsForRedraw(); };
    const auto asleep = [](ViewHostBase& host) { return !host.isAnimating() && !ticks(host) && !host.waitsForRedraw(); };

    ViewHost never(BreathingDot{});
    EXPECT_TRUE(asleep(never)) << "built but never shown";
    EXPECT_TRUE(never.scheduledRedraw()) << "the redraw is planned, and armed when it shows";

    ViewHost alone(BreathingDot{});
    alone.show();
    EXPECT_TRUE(onScreen(alone));
    alone.hide();
    EXPECT_TRUE(asleep(alone));
    alone.setView(BreathingDot{}); // a change while hidden starts nothing
    EXPECT_TRUE(asleep(alone));
    alone.show();
    EXPECT_TRUE(onScreen(alone)) << "showing again resumes";

    QWidget panel;
    auto* inside = new ViewHost(BreathingDot{}, &panel);
    panel.show();
    EXPECT_TRUE(onScreen(*inside));
    panel.hide();
    EXPECT_TRUE(asleep(*inside)) << "the panel closed";
    panel.show();
    EXPECT_TRUE(onScreen(*inside));
    panel.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(asleep(*inside)) << "minimised";
    panel.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(onScreen(*inside)) << "restored";
}

// A partial repaint tells the view where it draws (its painter clips to the region), so that
// it can leave out what lies elsewhere; a whole paint does not clip.
TEST(ViewHost, APartialRepaintClipsThePainterToItsRegion)
{
    struct ClipProbe {
        std::shared_ptr<std::optional<QRectF>> seen = std::make_shared<std::optional<QRectF>>();
        QSizeF sizeThatFits(const RenderContext&) const { return {120, 40}; }
        void paint(QPainter& painter, const QRectF&, const RenderContext&) const
        {
            *seen = painter.hasClipping() ? std::optional(painter.clipBoundingRect()) : std::nullopt;
        }
        AccessibleText accessibility(const RenderContext&) const { return {}; }
    };
    ClipProbe probe;
    ViewHost host(probe);
    host.show();
    QApplication::processEvents();
    const auto paintedClip = [&](const QRect& area) {
        *probe.seen = QRectF(-1, -1, 1, 1);
        host.update(area);
        QApplication::processEvents();
        return *probe.seen;
    };
    EXPECT_EQ(paintedClip(QRect(0, 0, 120, 40)), std::nullopt) << "a whole paint";
    EXPECT_EQ(paintedClip(QRect(40, 10, 8, 8)), QRectF(40, 10, 8, 8));
    EXPECT_EQ(paintedClip(host.rect()), std::nullopt) << "the whole view again";
}

// A frame of an endless animation repaints the area the view drew it in, not the view.
TEST(ViewHost, AnEndlessAnimationRepaintsItsOwnArea)
{
    ViewHost host(BreathingDot{});
    host.show();
    host.repaint(); // the paint that says where the dot is
    QApplication::processEvents();
    PaintSpy spy;
    host.installEventFilter(&spy);
    const auto loops = host.findChildren<AmbientLoop*>();
    ASSERT_EQ(loops.size(), 1);
    QTimer* frames = loops.front()->findChild<QTimer*>();
    ASSERT_NE(frames, nullptr);
    QTimerEvent due(frames->timerId());
    QCoreApplication::sendEvent(frames, &due);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QApplication::processEvents();
    ASSERT_FALSE(spy.painted.isEmpty());
    EXPECT_TRUE(QRect(38, 8, 12, 12).contains(spy.painted.boundingRect())) << "the dot and its edge only";
}

// An endless animation draws at most a frame every 50 ms on a timer of its own (Qt's
// animation timer would wake the process every 16 ms), and none once its view is hidden.
TEST(ViewHost, AnEndlessAnimationDrawsTwentyFramesASecondAndNoneHidden)
{
    ViewHost host(BreathingDot{});
    host.show();
    host.repaint();
    QApplication::processEvents();
    ASSERT_TRUE(host.findChildren<QAbstractAnimation*>().isEmpty()) << "not on Qt's animation timer";
    int paints = 0;
    struct Counter : QObject {
        int& count;
        explicit Counter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter(paints);
    host.installEventFilter(&counter);
    QElapsedTimer elapsed;
    elapsed.start();
    runFor(500);
    const qint64 ms = elapsed.elapsed();
    EXPECT_GE(paints, 1) << "it breathes";
    EXPECT_LE(paints, ms / AmbientLoop::frameMs + 1) << "at most one frame per 50 ms";
    const double before = host.paintContext().animated(QStringLiteral("breath"), -1);
    EXPECT_GE(before, 0);
    EXPECT_LT(before, 1);

    host.hide();
    EXPECT_FALSE(ticks(host));
    paints = 0;
    runFor(200);
    EXPECT_EQ(paints, 0) << "hidden: no frame";
    EXPECT_FALSE(host.isAnimating());
}

namespace {

// A breathing dot that hands over how to draw it alone, and counts how often the whole view
// is worked out and how often the dot is drawn alone.
struct HandedOverDot {
    struct Counts {
        int views = 0;
        std::vector<double> redrawn;
    };
    std::shared_ptr<Counts> counts = std::make_shared<Counts>();
    QRectF dot{40, 10, 8, 8};

    QSizeF sizeThatFits(const RenderContext&) const { return {120, 40}; }
    void paint(QPainter& painter, const QRectF&, const RenderContext&) const
    {
        ++counts->views;
        AnimatedAreas::note(QStringLiteral("breath"), painter, dot,
                            [counts = counts](QPainter&, double value) { counts->redrawn.push_back(value); });
    }
    AccessibleText accessibility(const RenderContext&) const { return {}; }
    std::vector<AnimationChannel> animationChannels(const RenderContext&) const
    {
        return {{QStringLiteral("breath"), 0, Corla::Motion::smooth(), true}};
    }
};

// Hands out the loop's next frame at once, as its timer would.
void nextFrame(ViewHostBase& host)
{
    const auto loops = host.findChildren<AmbientLoop*>();
    ASSERT_EQ(loops.size(), 1);
    QTimer* frames = loops.front()->findChild<QTimer*>();
    ASSERT_NE(frames, nullptr);
    ASSERT_TRUE(frames->isActive());
    QTimerEvent due(frames->timerId());
    QCoreApplication::sendEvent(frames, &due);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QApplication::processEvents();
}

} // namespace

// A frame of an endless animation whose view handed over its part draws that part alone, at
// the channel's value, without working out the view; anything else still paints the view.
TEST(ViewHost, AFrameDrawsAHandedOverPartAlone)
{
    HandedOverDot view;
    ViewHost host(view);
    host.show();
    host.repaint();
    QApplication::processEvents();
    const auto counts = view.counts;
    const int views = counts->views;
    ASSERT_GE(views, 1);

    nextFrame(host);
    EXPECT_EQ(counts->views, views) << "the view is not worked out for a frame";
    ASSERT_EQ(counts->redrawn.size(), 1u);
    EXPECT_DOUBLE_EQ(counts->redrawn.back(), host.paintContext().animated(QStringLiteral("breath"), -1));

    host.update(QRect(0, 0, 10, 10)); // a strip uncovered elsewhere
    QApplication::processEvents();
    EXPECT_EQ(counts->views, views + 1);
    host.update(QRect(36, 6, 20, 20)); // the dot's area and more around it
    QApplication::processEvents();
    EXPECT_EQ(counts->views, views + 2);

    // After a change the next frame paints the view, which may have moved the dot.
    HandedOverDot moved = view;
    moved.dot = QRectF(60, 10, 8, 8);
    host.setView(moved);
    const std::size_t redrawn = counts->redrawn.size();
    nextFrame(host);
    EXPECT_EQ(counts->redrawn.size(), redrawn);
    EXPECT_GT(counts->views, views + 2);
    const int afterChange = counts->views;
    nextFrame(host);
    EXPECT_EQ(counts->views, afterChange);
    EXPECT_EQ(counts->redrawn.size(), redrawn + 1) << "frames draw the dot alone again";
}

// A loop told what its drawing shows hands out a frame once that has moved on by a step:
// over a whole breath the dot never changes more between frames than at 20 frames a second
// at its fastest, and takes fewer frames where it lingers.
TEST(AmbientLoop, FramesFollowHowFastTheDrawingChanges)
{
    const auto breath = [](double phase) { return 0.65 + 0.35 * std::cos(2 * std::numbers::pi * phase); };
    constexpr double periodMs = 2000;
    const AmbientLoop paced(periodMs / 1000, breath);
    const AmbientLoop ticking(periodMs / 1000);
    const double fastest = 0.35 * 2 * std::numbers::pi * AmbientLoop::frameMs / periodMs;

    struct Case {
        const char* where;
        qint64 elapsedMs;
        int shortest;
        int longest;
    };
    for (const Case& c : {Case{"falling fastest", 500, AmbientLoop::frameMs, AmbientLoop::frameMs},
                          Case{"rising fastest", 1500, AmbientLoop::frameMs, AmbientLoop::frameMs},
                          Case{"at full strength", 0, 150, AmbientLoop::longestFrameMs},
                          Case{"at its faintest", 1000, 150, AmbientLoop::longestFrameMs}}) {
        const int wait = paced.nextFrameIn(c.elapsedMs, breath(std::fmod(c.elapsedMs / periodMs, 1.0)));
        EXPECT_GE(wait, c.shortest) << c.where;
        EXPECT_LE(wait, c.longest) << c.where;
        EXPECT_EQ(ticking.nextFrameIn(c.elapsedMs, 0), AmbientLoop::frameMs) << c.where;
    }

    int frames = 0;
    double largestStep = 0;
    double shown = breath(0);
    for (qint64 t = 0; t < 10 * periodMs;) {
        t += paced.nextFrameIn(t, shown);
        const double next = breath(std::fmod(t / periodMs, 1.0));
        largestStep = std::max(largestStep, std::abs(next - shown));
        shown = next;
        ++frames;
    }
    EXPECT_LE(largestStep, fastest + 1e-9);
    EXPECT_LT(frames, 10 * periodMs / AmbientLoop::frameMs * 0.75) << "a quarter fewer frames at least";
}
