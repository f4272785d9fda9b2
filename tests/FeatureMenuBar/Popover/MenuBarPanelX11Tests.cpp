// The popover's window on a real (virtual) X server: the fade-in must reach the server
// fully opaque with no further event to push it out, the window is translucent only when
// a compositing manager owns the display's selection, and it holds the input while shown.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

namespace {

class VirtualDisplay {
public:
    VirtualDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            return;
        }
        // -displayfd 1: the server picks a free display and names it on its output.
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        if (!server_.waitForStarted(5000)) {
            return;
        }
        QByteArray out;
        while (!out.contains('\n') && server_.waitForReadyRead(10000)) {
            out += server_.readAllStandardOutput();
        }
        if (const int n = out.trimmed().toInt(); out.contains('\n')) {
            display_ = QStringLiteral(":%1").arg(n);
        }
    }
    ~VirtualDisplay()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

QString probe(const QString& display, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QB_X11_PROBE), arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(MenuBarPanelOnX11, FadeReachesTheServerAndTranslucencyFollowsTheCompositor)
{
    VirtualDisplay x;
    if (x.display().isEmpty()) {
        GTEST_SKIP() << "no Xvfb";
    }
    // Opaque is the full value or no property at all.
    const auto opaque = [](const QString& line) {
        return line.startsWith(QStringLiteral("opacity=ffffffff ")) || line.startsWith(QStringLiteral("opacity=none "));
    };
    const QString bare = probe(x.display(), {});
    EXPECT_TRUE(opaque(bare)) << bare.toStdString();
    EXPECT_TRUE(bare.contains(QStringLiteral(" translucent=0"))) << "no compositing manager: " << bare.toStdString();
    const QString composited = probe(x.display(), {QStringLiteral("--compositor")});
    EXPECT_TRUE(opaque(composited)) << composited.toStdString();
    EXPECT_TRUE(composited.contains(QStringLiteral(" translucent=1"))) << composited.toStdString();
    // Not a pop-up window (which screen readers never find) but one that behaves as one: it
    // has the focus and holds the pointer and keyboard while shown, and lets go when it closes.
    for (const QString& line : {bare, composited}) {
        EXPECT_TRUE(line.endsWith(QStringLiteral(" held=1 released=1"))) << line.toStdString();
    }
}
