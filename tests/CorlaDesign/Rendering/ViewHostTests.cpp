#include "CorlaDesign/Views/TightLabel.h"
#include "CorlaDesign/Rendering/ViewHost.h"

#include <QAccessible>

#include <gtest/gtest.h>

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
    EXPECT_EQ(g->text(QAccessible::Name), "Gauge");
    EXPECT_EQ(g->text(QAccessible::Value), "light");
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

TEST(ViewHost, EndlessAnimationsStopUnderReduceMotionAndInSnapshots)
{
    ViewHost host(Gauge{0, true});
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
}
