// The panel on a real X server with a real EWMH window manager: Xvfb and openbox. The test
// starts both and runs its second half in a child process of this program on that display
// (the test program itself draws on the offscreen platform). Skipped where Xvfb or openbox
// is not installed.
#include "WidgetRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace WidgetTest;

namespace {

const char* childVariable = "QB_WIDGET_X11_CHILD";

QString xprop(WId window, const QStringList& names)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), QStringList{"-id", QString::number(window)} + names);
    p.waitForFinished(10'000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Where the X server has the window's top-left corner.
QPoint serverPosition(WId window)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {"-id", QString::number(window)});
    p.waitForFinished(10'000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto number = [&out](const QString& label) {
        const qsizetype at = out.indexOf(label);
        return at < 0 ? -1 : out.mid(at + label.size()).section(u'\n', 0, 0).trimmed().toInt();
    };
    return {number(QStringLiteral("Absolute upper-left X:")), number(QStringLiteral("Absolute upper-left Y:"))};
}

// Waits (on the event loop) until `done` holds, at most `ms` of real time: ample for a busy
// machine, where the X server, the window manager and this program share a core or two.
bool waitFor(const std::function<bool()>& done, int ms = 30'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct Server {
    QProcess xvfb;
    QProcess wm;
    QString display;

    bool start()
    {
        xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        if (!xvfb.waitForStarted(5000) || !xvfb.waitForReadyRead(10'000)) {
            return false;
        }
        display = QStringLiteral(":") + QString::fromUtf8(xvfb.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        wm.setProcessEnvironment(env);
        wm.start(QStringLiteral("openbox"), {"--sm-disable"});
        if (!wm.waitForStarted(10'000)) {
            return false;
        }
        // Started is not yet managing: a window mapped before the window manager has taken
        // the screen would never be told its states. It announces itself on the root window.
        return waitFor([this] {
            QProcess p;
            p.start(QStringLiteral("xprop"), {"-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"});
            p.waitForFinished(10'000);
            return p.readAllStandardOutput().contains("window id");
        });
    }
    ~Server()
    {
        for (QProcess* p : {&wm, &xvfb}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                p->waitForFinished(5000);
            }
        }
    }
};

} // namespace

TEST(WidgetOnX11, RealWindowUnderAWindowManager)
{
    for (const char* tool : {"Xvfb", "openbox", "xprop", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    Server server;
    ASSERT_TRUE(server.start());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", server.display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(childVariable, "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=WidgetOnX11Child.*"});
    ASSERT_TRUE(child.waitForFinished(300'000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(WidgetOnX11Child, DragClickLevelsAndPlace)
{
    if (qEnvironmentVariableIsEmpty(childVariable)) {
        GTEST_SKIP() << "runs inside WidgetOnX11.RealWindowUnderAWindowManager";
    }
    Harness h;
    h.store->applyFeed(feed(t0 - 60, 12));
    Platform::ManualAppearanceSource appearance(
        Platform::AppearanceSettings{Platform::ColorScheme::light, Platform::ColorSchemeContrast::standard, true, false});
    int dashboards = 0;
    auto controller = std::make_unique<FloatingWidgetController>(
        *h.store, *h.settings, WidgetActions{[&dashboards] { ++dashboards; }, {}, {}}, &appearance);
    WidgetPanel* panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->windowHandle(), 30'000));

    // The window manager was told: on every workspace, not in the task bar or the pager,
    // above other windows, and the window never takes the focus.
    ASSERT_TRUE(waitFor([&] { return xprop(panel->winId(), {"_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE"); }))
        << xprop(panel->winId(), {"_NET_WM_STATE"}).toStdString();
    const QString states = xprop(panel->winId(), {"_NET_WM_STATE", "_NET_WM_DESKTOP", "WM_HINTS"});
    for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        EXPECT_TRUE(states.contains(QLatin1String(state))) << state << "\n" << states.toStdString();
    }
    // On every workspace: openbox keeps that as the desktop "all" rather than the sticky state.
    EXPECT_TRUE(states.contains("_NET_WM_DESKTOP(CARDINAL) = 4294967295") || states.contains("_NET_WM_STATE_STICKY"))
        << states.toStdString();
    EXPECT_TRUE(states.contains("Client accepts input or input focus: False")) << states.toStdString();
    // No compositing manager on this server: the corners are cut by the window's shape.
    EXPECT_FALSE(panel->mask().isEmpty());

    // Kept below other windows on the desktop level.
    h.settings->setWidgetLevel(CorlaEngine::WidgetLevel::desktop);
    EXPECT_TRUE(waitFor([&] {
        const QString s = xprop(panel->winId(), {"_NET_WM_STATE"});
        return s.contains("_NET_WM_STATE_BELOW") && !s.contains("_NET_WM_STATE_ABOVE");
    })) << xprop(panel->winId(), {"_NET_WM_STATE"}).toStdString();
    EXPECT_TRUE(panel->isVisible());

    // A click flips the face.
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, QPoint(80, 80));
    EXPECT_TRUE(waitFor([&] { return controller->model().face() == WidgetFace::trend; }));

    // A drag moves the window and saves its place: it starts once the pointer has moved 3
    // points, and the window follows every move from there.
    const QPoint before = panel->pos();
    QTest::mousePress(panel->windowHandle(), Qt::LeftButton, {}, QPoint(80, 80), 1000);
    const QPoint dragStart = before + QPoint(80 - 3, 80);
    QTest::mouseMove(panel->windowHandle(), dragStart - panel->pos());
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(panel->windowHandle(), dragStart + QPoint(-20 * step, 10 * step) - panel->pos());
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(panel->windowHandle(), Qt::LeftButton, {}, dragStart + QPoint(-200, 100) - panel->pos());
    const QPoint expected = before + QPoint(-200, 100);
    EXPECT_TRUE(waitFor([&] { return serverPosition(panel->winId()) == expected; }))
        << serverPosition(panel->winId()).x() << "," << serverPosition(panel->winId()).y();
    const auto savedPlace = h.settings->widgetPosition();
    ASSERT_TRUE(savedPlace);
    EXPECT_EQ(QPoint(static_cast<int>(savedPlace->x), static_cast<int>(savedPlace->y)), expected);
    EXPECT_EQ(controller->model().face(), WidgetFace::trend);
    EXPECT_EQ(dashboards, 0);

    // The skin setting changes what the X server shows, live.
    const auto onScreen = [&] {
        QCoreApplication::processEvents();
        return panel->screen()->grabWindow(panel->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto share = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size() || a.isNull()) {
            return 1.0;
        }
        qint64 differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
            }
        }
        return static_cast<double>(differing) / static_cast<double>(a.width() * a.height());
    };
    const QString folder = qEnvironmentVariable("QB_WIDGET_PNG_DIR");
    const auto screenshot = [&folder](const QString& name) {
        if (!folder.isEmpty()) {
            QCoreApplication::processEvents();
            QProcess::execute(QStringLiteral("import"), {"-window", "root", QDir(folder).filePath(name)});
        }
    };
    const QImage glass = onScreen();
    screenshot(QStringLiteral("xvfb-openbox-widget.png"));
    h.settings->setWidgetSkin(CorlaEngine::WidgetSkin::lcd);
    EXPECT_TRUE(waitFor([&] { return !controller->view()->isAnimating() && share(onScreen(), glass) > 0.3; }));
    screenshot(QStringLiteral("xvfb-openbox-widget-lcd.png"));

    // A restart: the panel comes back where it was left.
    controller.reset();
    controller = std::make_unique<FloatingWidgetController>(*h.store, *h.settings, WidgetActions{}, &appearance);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->panel()->windowHandle(), 30'000));
    EXPECT_TRUE(waitFor([&] { return serverPosition(controller->panel()->winId()) == expected; }));
}
