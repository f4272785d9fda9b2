#pragma once

#include "TestSupport/EventLoopWait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace TestSupport {

/// XFCE's own panel (xfce4-panel, with its settings daemon xfconfd) on an X display and a
/// session bus of the test's, scaled by GTK's window scaling (`GDK_SCALE`) as XFCE scales it.
/// It holds one panel along the top edge, reserving its strip, with nothing on it but a
/// transparent spacer and the notification area on the right: the area hosts
/// StatusNotifierItems and is their watcher on the bus. Its settings live in a folder of its
/// own, never the settings of whoever runs the tests.
class XfcePanel {
public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    /// The programs the panel needs that are not installed (empty: none missing).
    static QString missing()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xfce4-panel")).isEmpty()) {
            return QStringLiteral("xfce4-panel");
        }
        if (settingsDaemon().isEmpty()) {
            return QStringLiteral("xfconfd");
        }
        for (const char* tool : {"xdotool", "import"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                return QString::fromLatin1(tool);
            }
        }
        return {};
    }

    ~XfcePanel()
    {
        // The panel first: it saves through the daemon as it ends.
        for (QProcess* p : {&panel_, &daemon_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10'000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
        }
        if (!observerName_.isEmpty()) {
            QDBusConnection::disconnectFromBus(observerName_);
        }
    }

    /// Starts the daemon and the panel on `display` and the bus at `busAddress`, and waits
    /// until the panel shows on the display, reserves its strip there and its notification
    /// area watches for items on the bus. False with `why()` when it did not.
    bool start(const QString& display, const QString& busAddress, int gdkScale)
    {
        display_ = display;
        observerName_ = QStringLiteral("xfce-panel-observer@") + busAddress;
        observer_ = QDBusConnection::connectToBus(busAddress, observerName_);
        if (!observer_.isConnected()) {
            why_ = QStringLiteral("could not connect to the bus at %1").arg(busAddress);
            return false;
        }
        if (!writeSettings()) {
            why_ = QStringLiteral("could not write the panel's settings in %1").arg(home_.path());
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        for (const char* folder : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            env.insert(QString::fromLatin1(folder), home_.filePath(QString::fromLatin1(folder)));
        }
        env.insert("GDK_BACKEND", "x11");
        env.insert("GDK_SCALE", QString::number(gdkScale));
        env.remove("GDK_DPI_SCALE");
        env.insert("GSETTINGS_BACKEND", "memory");
        // No accessibility bus to look for: the session has none.
        env.insert("NO_AT_BRIDGE", "1");
        env.remove("SESSION_MANAGER");
        env.remove("WAYLAND_DISPLAY");
        for (QProcess* p : {&daemon_, &panel_}) {
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
        }
        daemon_.start(settingsDaemon(), {});
        if (!daemon_.waitForStarted(10'000)) {
            why_ = QStringLiteral("xfconfd did not start");
            return false;
        }
        panel_.start(QStringLiteral("xfce4-panel"), {QStringLiteral("--sm-client-disable")});
        if (!panel_.waitForStarted(10'000)) {
            why_ = QStringLiteral("xfce4-panel did not start");
            return false;
        }
        // Shown and reserving its strip: the window manager has taken the strut into the work area.
        const auto panelShown = [this] {
            if (panel_.state() == QProcess::NotRunning) {
                return true;
            }
            geometry_ = window(display_);
            return geometry_.isValid() && workAreaTop() == geometry_.bottom() + 1;
        };
        const bool shown = waitUntil(everyFewMoments(panelShown), 90'000);
        if (!shown || panel_.state() == QProcess::NotRunning) {
            why_ = QStringLiteral("the panel did not show on %1 (work area top %2, window %3,%4 %5x%6): %7")
                       .arg(display)
                       .arg(workAreaTop())
                       .arg(geometry_.x())
                       .arg(geometry_.y())
                       .arg(geometry_.width())
                       .arg(geometry_.height())
                       .arg(QString::fromUtf8(panel_.readAll()));
            return false;
        }
        const auto watching = [this] { return hasOwner(watcherService) || panel_.state() == QProcess::NotRunning; };
        if (!waitUntil(everyFewMoments(watching), 90'000) || panel_.state() == QProcess::NotRunning) {
            why_ = QStringLiteral("the panel's notification area did not watch for items: %1")
                       .arg(QString::fromUtf8(panel_.readAll()));
            return false;
        }
        return true;
    }

    const QString& why() const { return why_; }

    /// The panel's list of items, as its watcher says (`service/path` entries). The event
    /// loop runs meanwhile, so the items of this process answer the panel.
    QStringList registeredItems()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(watcherService, QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << watcherService << QStringLiteral("RegisteredStatusNotifierItems");
        QDBusPendingCall pending = observer_.asyncCall(get, 30'000);
        waitUntil([&] { return pending.isFinished(); }, 60'000);
        return pending.reply().arguments().value(0).value<QDBusVariant>().variant().toStringList();
    }

    /// The panel's window as it shows on the screen; null when the capture failed.
    QImage picture() const
    {
        const QImage shot = screenshot(display_);
        return shot.isNull() ? QImage() : shot.copy(geometry_);
    }

    /// `probe` asked at most every 200 ms, for a wait that asks other programs: the event loop
    /// runs on meanwhile, and the machine is not flooded with processes.
    static std::function<bool()> everyFewMoments(std::function<bool()> probe)
    {
        auto since = std::make_shared<QElapsedTimer>();
        return [probe = std::move(probe), since] {
            if (since->isValid() && since->elapsed() < 200) {
                return false;
            }
            since->start();
            return probe();
        };
    }

    // What a test sees of a panel running on `display`, in device pixels.

    /// The panel's window on the screen: the shown window of its class that is a panel (wider
    /// than high), not one of its pop-ups. Empty while there is none.
    static QRect window(const QString& display)
    {
        const auto ids = run(display, QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                QStringLiteral("xfce4-panel")});
        if (!ids) {
            return {};
        }
        for (const QString& id : QString::fromLatin1(*ids).split(u'\n', Qt::SkipEmptyParts)) {
            const auto shell = run(display, QStringLiteral("xdotool"),
                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
            if (!shell) {
                continue;
            }
            QRect r;
            for (const QString& line : QString::fromLatin1(*shell).split(u'\n', Qt::SkipEmptyParts)) {
                const QStringList pair = line.split(u'=');
                if (pair.size() != 2) {
                    continue;
                }
                const int value = pair[1].toInt();
                if (pair[0] == QLatin1String("X")) {
                    r.moveLeft(value);
                } else if (pair[0] == QLatin1String("Y")) {
                    r.moveTop(value);
                } else if (pair[0] == QLatin1String("WIDTH")) {
                    r.setWidth(value);
                } else if (pair[0] == QLatin1String("HEIGHT")) {
                    r.setHeight(value);
                }
            }
            if (r.width() > 4 * r.height()) {
                return r;
            }
        }
        return {};
    }

    /// Where the notification area shows an item on the panel at `panel`: the box of what
    /// differs from the panel's own background, taken row by row at the panel's left end.
    /// Empty while it shows none.
    static QRect itemGeometry(const QString& display, QRect panel)
    {
        QImage shot = screenshot(display);
        if (shot.isNull()) {
            return {};
        }
        shot = shot.copy(panel).convertToFormat(QImage::Format_RGB32);
        QRect found;
        // The panel's edge rows (a border line) are left out.
        for (int y = 1; y < shot.height() - 1; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            const QRgb background = row[2];
            for (int x = 2; x < shot.width(); ++x) {
                if (differs(row[x], background)) {
                    found |= QRect(x, y, 1, 1);
                }
            }
        }
        return found.isNull() ? QRect() : found.translated(panel.topLeft());
    }

    /// A picture of the whole screen (ImageMagick's `import`).
    static QImage screenshot(const QString& display)
    {
        const auto png = run(display, QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
        return png ? QImage::fromData(*png, "PNG") : QImage();
    }

    /// Moves the pointer to `point` and clicks the first button there, as a person would
    /// (xdotool, through the XTEST extension).
    static bool click(const QString& display, QPoint point)
    {
        return run(display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                QStringLiteral("click"), QStringLiteral("1")})
            .has_value();
    }

private:
    static QString settingsDaemon()
    {
        for (const QString& dir :
            {QStringLiteral("/usr/lib/x86_64-linux-gnu"), QStringLiteral("/usr/lib/aarch64-linux-gnu"),
                QStringLiteral("/usr/lib"), QStringLiteral("/usr/libexec")}) {
            for (const QString& path :
                {dir + QStringLiteral("/xfce4/xfconf/xfconfd"), dir + QStringLiteral("/xfconfd")}) {
                if (QFile::exists(path)) {
                    return path;
                }
            }
        }
        return {};
    }

    // What `program` prints on `display`; none when it failed. The event loop runs
    // meanwhile: the panel may be asking this process's items while the program runs.
    static std::optional<QByteArray> run(const QString& display, const QString& program, const QStringList& arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        if (!waitUntil([&p] { return p.state() == QProcess::NotRunning; }, 60'000)) {
            p.kill();
            p.waitForFinished(5000);
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            return std::nullopt;
        }
        return p.readAllStandardOutput();
    }

    bool hasOwner(const QString& name)
    {
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("NameHasOwner"));
        ask << name;
        QDBusPendingCall pending = observer_.asyncCall(ask, 30'000);
        waitUntil([&] { return pending.isFinished(); }, 60'000);
        return pending.reply().arguments().value(0).toBool();
    }

    static bool differs(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24;
    }

    bool writeSettings()
    {
        const QString folder = home_.filePath(QStringLiteral("XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"));
        if (!home_.isValid() || !QDir().mkpath(folder)) {
            return false;
        }
        // One panel across the top (p=6), a spacer that takes the free length and draws nothing
        // (style 0), then the notification area: its items sit near the right edge.
        QFile file(folder + QStringLiteral("/xfce4-panel.xml"));
        return file.open(QIODevice::WriteOnly) && file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
)") > 0;
    }

    // The top of the work area, as the window manager says (_NET_WORKAREA's second value).
    int workAreaTop() const
    {
        const QStringList arguments{QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")};
        const auto out = run(display_, QStringLiteral("xprop"), arguments);
        if (!out || !out->contains('=')) {
            return -1;
        }
        const QStringList values = QString::fromLatin1(*out).section(u'=', 1).split(u',');
        return values.size() >= 2 ? values[1].trimmed().toInt() : -1;
    }

    QTemporaryDir home_;
    QProcess daemon_;
    QProcess panel_;
    QString display_;
    QString observerName_;
    QDBusConnection observer_ { QString() };
    QString why_;
    QRect geometry_;
};

} // namespace TestSupport
