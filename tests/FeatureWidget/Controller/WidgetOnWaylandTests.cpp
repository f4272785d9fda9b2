// The panel as a native Wayland client, under weston's headless backend: the input region the
// compositor is given (read from libwayland's own log of the requests, WAYLAND_DEBUG) at scale
// factors 1 and 2, no opacity requests the platform cannot carry out, and no place saved that
// the compositor never told. Skipped where weston or Qt's Wayland plugin is not installed.
#include "WidgetRig.h"

#include "TestSupport/WestonSession.h"

#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <vector>

using namespace WidgetTest;

namespace WidgetOnWaylandTest {

const char* waylandChildVariable = "QB_WIDGET_WAYLAND_CHILD";
const char* checkpointTag = "qb-checkpoint ";

QString describe(const QRegion& region)
{
    QStringList rects;
    for (const QRect& r : region) {
        rects << QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return rects.join(u';');
}

QRegion parseRegion(const QString& text)
{
    QRegion region;
    for (const QString& rect : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList n = rect.split(u' ');
        if (n.size() == 4) {
            region += QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        }
    }
    return region;
}

// A point the child reached, with the input region it expects the window's surface to have
// then, and the one libwayland's log says the surface was last given (none: never set, or set
// to the whole surface).
struct Checkpoint {
    QString name;
    QRegion expected;
    std::optional<QRegion> given;
};

// Follows the client's requests in WAYLAND_DEBUG's log: the regions it builds and the input
// region of the surface of its latest xdg surface (the panel's window).
std::vector<Checkpoint> checkpoints(const QString& output)
{
    static const QRegularExpression createRegion(
        QStringLiteral(R"(-> wl_compositor@\d+\.create_region\(new id wl_region@(\d+)\))"));
    static const QRegularExpression addRect(
        QStringLiteral(R"(-> wl_region@(\d+)\.(add|subtract)\((-?\d+), (-?\d+), (\d+), (\d+)\))"));
    static const QRegularExpression xdgSurface(
        QStringLiteral(R"(-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@\d+, wl_surface@(\d+)\))"));
    static const QRegularExpression inputRegion(
        QStringLiteral(R"(-> wl_surface@(\d+)\.set_input_region\((?:wl_region@(\d+)|nil)\))"));
    std::map<int, QRegion> regions;
    std::map<int, std::optional<QRegion>> inputs;
    int surface = -1;
    std::vector<Checkpoint> found;
    for (const QString& line : output.split(u'\n')) {
        if (const auto at = line.indexOf(QLatin1String(checkpointTag)); at >= 0) {
            const QString rest = line.mid(at + static_cast<qsizetype>(std::strlen(checkpointTag)));
            const auto given = inputs.find(surface);
            found.push_back({ rest.section(u':', 0, 0), parseRegion(rest.section(u':', 1).trimmed()),
                given == inputs.end() ? std::nullopt : given->second });
        } else if (const auto m = createRegion.match(line); m.hasMatch()) {
            regions[m.captured(1).toInt()] = QRegion();
        } else if (const auto m = addRect.match(line); m.hasMatch()) {
            const QRect r(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
            QRegion& region = regions[m.captured(1).toInt()];
            region = m.captured(2) == QLatin1String("add") ? region + r : region - r;
        } else if (const auto m = xdgSurface.match(line); m.hasMatch()) {
            surface = m.captured(1).toInt();
        } else if (const auto m = inputRegion.match(line); m.hasMatch()) {
            inputs[m.captured(1).toInt()]
                = m.captured(2).isEmpty() ? std::nullopt : std::optional<QRegion>(regions[m.captured(2).toInt()]);
        }
    }
    return found;
}

const char* clicksChildVariable = "QB_WIDGET_WAYLAND_CLICKS_CHILD";

// Writes a line in one piece (Qt's own warnings share the channel).
void say(const QString& text)
{
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

// Presses on the application's windows, told as "qb-press <window title>".
class PressReporter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                say(QStringLiteral("qb-press ") + widget->window()->windowTitle());
            }
        }
        return false;
    }
};

// The centre of the LCD panel's yellow backplane in a picture of the screen (none: not there).
std::optional<QPoint> yellowCentre(const QImage& screen)
{
    QRect found;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            if (c.red() > 150 && c.green() > 150 && c.red() - c.blue() > 50) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found.isEmpty() ? std::nullopt : std::optional<QPoint>(found.center());
}

bool waitOnWayland(const std::function<bool()>& done)
{
    return TestSupport::waitUntil(done, 30'000);
}

} // namespace WidgetOnWaylandTest

TEST(WidgetOnWayland, InputRegionAtEveryScaleAndNoGuessedPlace)
{
    if (const QString missing = TestSupport::WestonSession::missing(); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    }
    for (const int scale : { 1, 2 }) {
        SCOPED_TRACE(scale);
        TestSupport::WestonSession weston;
        ASSERT_TRUE(weston.start(QSize(1280, 800) * scale)) << qPrintable(weston.why());
        QProcessEnvironment extra;
        extra.insert("QT_SCALE_FACTOR", QString::number(scale));
        extra.insert("WAYLAND_DEBUG", "client");
        const auto [exitCode, output] = weston.runChild(QStringLiteral("WidgetOnWaylandChild.ShowHideDragResize"),
            WidgetOnWaylandTest::waylandChildVariable, extra);
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        // Every fade step would log this on Wayland, 13 to 15 times a show.
        EXPECT_FALSE(output.contains("does not support setting window opacity"));

        const std::vector<WidgetOnWaylandTest::Checkpoint> seen = WidgetOnWaylandTest::checkpoints(output);
        ASSERT_EQ(seen.size(), 3U) << output.toStdString();
        for (const WidgetOnWaylandTest::Checkpoint& point : seen) {
            std::cout << "scale " << scale << ", " << point.name.toStdString() << ": surface input region "
                      << (point.given ? WidgetOnWaylandTest::describe(*point.given).toStdString()
                                      : std::string("whole"))
                      << "\n";
            ASSERT_TRUE(point.given.has_value()) << point.name.toStdString() << ": the whole window takes clicks";
            EXPECT_TRUE((*point.given ^ point.expected).isEmpty())
                << point.name.toStdString() << ": given " << WidgetOnWaylandTest::describe(*point.given).toStdString()
                << ", expected " << WidgetOnWaylandTest::describe(point.expected).toStdString();
        }
    }
}

TEST(WidgetOnWaylandChild, ShowHideDragResize)
{
    if (qEnvironmentVariableIsEmpty(WidgetOnWaylandTest::waylandChildVariable)) {
        GTEST_SKIP() << "runs inside WidgetOnWayland.InputRegionAtEveryScaleAndNoGuessedPlace";
    }
    const int scale = qEnvironmentVariableIntValue("QT_SCALE_FACTOR");
    ASSERT_GE(scale, 1);
    Harness h;
    h.store->applyFeed(feed(t0 - 60, 12));
    // Placed under X11 at some earlier time.
    const CorlaEngine::AppSettings::Point place { 1236, 248 };
    h.settings->setWidgetPosition(place);
    // Motion on: under X11 the panel would fade in and out.
    Platform::ManualAppearanceSource appearance(Platform::AppearanceSettings {
        Platform::ColorScheme::light, Platform::ColorSchemeContrast::standard, false, false });
    auto controller = std::make_unique<FloatingWidgetController>(*h.store, *h.settings, WidgetActions {}, &appearance);
    WidgetPanel* panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->windowHandle(), 60'000));
    ASSERT_FALSE(panel->shadowMargins().isNull()) << "the compositor takes an input region: the panel casts its shadow";

    // The region the surface must have: the panel's rounded shape, in the surface's
    // coordinates (Qt's times the scale factor).
    const auto checkpoint = [&](const char* name) {
        QRegion surface;
        for (const QRect& r : panel->panelShape()) {
            surface += QRect(r.topLeft() * scale, r.size() * scale);
        }
        // One write, which libwayland's log lines (some from Qt's event thread) cannot split.
        const std::string line = std::string(WidgetOnWaylandTest::checkpointTag) + name + ": "
            + WidgetOnWaylandTest::describe(surface).toStdString() + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    };
    checkpoint("first show");

    h.settings->setShowsFloatingWidget(false);
    ASSERT_TRUE(WidgetOnWaylandTest::waitOnWayland([&] { return !panel->isVisible(); }))
        << "hidden at once: there is no fade";
    h.settings->setShowsFloatingWidget(true);
    ASSERT_TRUE(WidgetOnWaylandTest::waitOnWayland([&] { return panel->isVisible(); }));
    EXPECT_EQ(panel->windowOpacity(), 1.0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->windowHandle(), 60'000));
    checkpoint("shown again");

    // A drag goes to the compositor; Qt's idea of the place (the screen's origin) is not saved,
    // and neither is a size change's guess from the saved place.
    const QPointF grip = panel->mapToGlobal(QPointF(panel->panelRect().center()));
    panel->pressAt(grip, 1000);
    panel->dragTo(grip + QPointF(40, 10));
    EXPECT_FALSE(panel->isPressed());
    panel->releaseAt();
    EXPECT_EQ(h.settings->widgetPosition(), place);
    const QSize small = panel->panelFrame().size();
    h.settings->setWidgetSize(CorlaEngine::WidgetSize::medium);
    ASSERT_TRUE(WidgetOnWaylandTest::waitOnWayland([&] { return panel->panelFrame().size() != small; }));
    TestSupport::processEvents();
    EXPECT_EQ(h.settings->widgetPosition(), place);
    checkpoint("resized");
}

// What a person's clicks do, at a scale factor of 2: weston nested in a virtual X server, the
// widget over a white window, clicked with xdotool. On the panel near its lower right corner
// a click reaches the panel; on its shadow, beside it, the window below.
TEST(WidgetOnWayland, ClicksOnThePanelAndThroughItsShadowAtScale2)
{
    if (const QString missing = TestSupport::WestonSession::missingForInput(); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    }
    TestSupport::WestonSession weston;
    ASSERT_TRUE(weston.startNested(QSize(1280, 800))) << qPrintable(weston.why());
    QProcess child;
    QProcessEnvironment extra;
    extra.insert("QT_SCALE_FACTOR", "2");
    weston.startChild(child, QStringLiteral("WidgetOnWaylandChild.Clicks"),
                      WidgetOnWaylandTest::clicksChildVariable, extra);
    QString output;
    const auto readUntil = [&](const QString& text) {
        return WidgetOnWaylandTest::waitOnWayland([&] {
            output += QString::fromUtf8(child.readAll());
            return output.contains(text) || child.state() == QProcess::NotRunning;
        }) && output.contains(text);
    };
    const auto finish = [&] {
        child.kill();
        child.waitForFinished(10'000);
    };
    if (!readUntil(QStringLiteral("qb-ready"))) {
        finish();
        FAIL() << output.toStdString();
    }
    // "qb-ready <panel width> <panel height> <margin left>", in the surface's pixels.
    const QStringList ready = output.section(QStringLiteral("qb-ready "), 1).section(u'\n', 0, 0).split(u' ');
    ASSERT_EQ(ready.size(), 3) << output.toStdString();
    const QSize panelSize(ready[0].toInt(), ready[1].toInt());

    // Where the compositor put the panel: found on the screen by its colour.
    std::optional<QPoint> centre;
    ASSERT_TRUE(WidgetOnWaylandTest::waitOnWayland([&] {
        QProcess import;
        import.start(QStringLiteral("import"), {"-display", weston.display(), "-window", "root", "png:-"});
        import.waitForFinished(30'000);
        centre = WidgetOnWaylandTest::yellowCentre(QImage::fromData(import.readAllStandardOutput(), "PNG"));
        return centre.has_value();
    })) << "the panel never showed";
    const QRect panel(*centre - QPoint(panelSize.width() / 2, panelSize.height() / 2), panelSize);
    std::cout << "panel on screen at " << panel.x() << "," << panel.y() << " " << panel.width() << "x"
              << panel.height() << "\n";

    const auto click = [&](QPoint at) {
        QProcess xdotool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", weston.display());
        xdotool.setProcessEnvironment(env);
        xdotool.start(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(at.x()),
                                                   QString::number(at.y()), "click", "1"});
        xdotool.waitForFinished(30'000);
    };
    // Inside the panel near its lower right corner (clear of the rounded corner).
    click(panel.bottomRight() - QPoint(panel.width() / 6, panel.height() / 6));
    EXPECT_TRUE(readUntil(QStringLiteral("qb-press Glucose"))) << output.toStdString();
    // On the shadow left of the panel, where a region in Qt's unscaled numbers would reach.
    const qsizetype before = output.size();
    click(QPoint(panel.left() - 10, panel.top() + panel.height() / 4));
    EXPECT_TRUE(readUntil(QStringLiteral("qb-press Below"))) << output.toStdString();
    EXPECT_FALSE(output.mid(before).contains(QStringLiteral("qb-press Glucose"))) << output.toStdString();
    finish();
}

TEST(WidgetOnWaylandChild, Clicks)
{
    if (qEnvironmentVariableIsEmpty(WidgetOnWaylandTest::clicksChildVariable)) {
        GTEST_SKIP() << "runs inside WidgetOnWayland.ClicksOnThePanelAndThroughItsShadowAtScale2";
    }
    const int scale = qEnvironmentVariableIntValue("QT_SCALE_FACTOR");
    Harness h;
    h.store->applyFeed(feed(t0 - 60, 12));
    h.settings->setWidgetSkin(CorlaEngine::WidgetSkin::lcd);
    Platform::ManualAppearanceSource appearance(
        Platform::AppearanceSettings{Platform::ColorScheme::light, Platform::ColorSchemeContrast::standard, true, false});
    WidgetOnWaylandTest::PressReporter presses;
    qApp->installEventFilter(&presses);

    QWidget below;
    below.setWindowTitle(QStringLiteral("Below"));
    QPalette white = below.palette();
    white.setColor(QPalette::Window, Qt::white);
    below.setPalette(white);
    below.setAutoFillBackground(true);
    below.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(below.windowHandle(), 60'000));

    auto controller = std::make_unique<FloatingWidgetController>(*h.store, *h.settings, WidgetActions{}, &appearance);
    WidgetPanel* panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->windowHandle(), 60'000));
    WidgetOnWaylandTest::say(QStringLiteral("qb-ready %1 %2 %3")
                                 .arg(panel->panelRect().width() * scale)
                                 .arg(panel->panelRect().height() * scale)
                                 .arg(panel->shadowMargins().left() * scale));
    // Clicked by the parent, which ends this process.
    QTest::qWait(240'000);
}
