#pragma once

#include "TestSupport/EventLoopWait.h"
#include "TestSupport/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace TestSupport {

/// A real XFCE panel (xfce4-panel with its notification-area plugin alone, whose
/// StatusNotifierWatcher hosts the items) on a virtual X server and a private session bus,
/// with its settings daemon (xfconfd) on that bus and a panel configuration of its own in a
/// private XDG_CONFIG_HOME, so nothing of the machine's or the user's desktop is touched.
class XfcePanelHost {
public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static constexpr int panelHeight = 32;

    /// The program that is missing to run a panel (empty: none).
    static QString missing()
    {
        for (const char* tool : { "Xvfb", "xfce4-panel", "dbus-daemon", "import" }) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                return QString::fromLatin1(tool);
            }
        }
        return xfconfd().isEmpty() ? QStringLiteral("xfconfd") : QString();
    }

    ~XfcePanelHost()
    {
        // The panel first (its plugin runs in a wrapper process that ends with the X server
        // at the latest), then its settings daemon, then the server; the bus goes last.
        for (QProcess* p : { &panel_, &xfconfd_, &xvfb_ }) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10'000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
        }
    }

    /// Starts everything and waits until the panel's watcher is on the bus. On a loaded
    /// machine the plugin's wrapper takes a while: the limits are generous.
    bool start(QSize screen = { 640, 200 })
    {
        if (!bus_.isUp() || !folder_.isValid()) {
            why_ = QStringLiteral("no private bus or folder");
            return false;
        }
        screen_ = screen;
        writeConfiguration();
        xvfb_.start(QStringLiteral("Xvfb"),
            { "-displayfd", "1", "-screen", "0", QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                "-nolisten", "tcp" });
        if (!xvfb_.waitForStarted(10'000) || !waitUntil([this] { return xvfb_.canReadLine(); }, 60'000)) {
            why_ = QStringLiteral("Xvfb did not start: ") + QString::fromUtf8(xvfb_.readAllStandardError());
            return false;
        }
        display_ = QStringLiteral(":") + QString::fromUtf8(xvfb_.readLine()).trimmed();
        observer_ = bus_.connect(QStringLiteral("observer"));

        xfconfd_.setProcessEnvironment(environment());
        xfconfd_.setProcessChannelMode(QProcess::MergedChannels);
        xfconfd_.start(xfconfd(), {});
        if (!waitUntil(
                [this] {
                    return hasOwner(QStringLiteral("org.xfce.Xfconf")) || xfconfd_.state() == QProcess::NotRunning;
                },
                60'000)
            || xfconfd_.state() == QProcess::NotRunning) {
            why_ = QStringLiteral("xfconfd did not start: ") + QString::fromUtf8(xfconfd_.readAll());
            return false;
        }

        panel_.setProcessEnvironment(environment());
        panel_.setProcessChannelMode(QProcess::MergedChannels);
        panel_.start(QStringLiteral("xfce4-panel"), {});
        if (!waitUntil([this] { return hasOwner(watcherService) || panel_.state() == QProcess::NotRunning; }, 120'000)
            || panel_.state() == QProcess::NotRunning) {
            why_ = QStringLiteral("xfce4-panel's watcher did not come: ") + QString::fromUtf8(panel_.readAll());
            return false;
        }
        return true;
    }

    const QString& why() const { return why_; }
    const QString& display() const { return display_; }
    PrivateBus& bus() { return bus_; }

    /// The panel's list of items, as its watcher says (`service/path` entries).
    QStringList registeredItems()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(watcherService, QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << watcherService << QStringLiteral("RegisteredStatusNotifierItems");
        QDBusPendingCall pending = observer_.asyncCall(get, 30'000);
        waitUntil([&] { return pending.isFinished(); }, 60'000);
        return pending.reply().arguments().value(0).value<QDBusVariant>().variant().toStringList();
    }

    /// The panel's strip as a PNG, from the X server (empty when the capture failed).
    /// The event loop runs meanwhile, so the items of this process answer the panel.
    QByteArray panelPicture()
    {
        QProcess capture;
        capture.start(QStringLiteral("import"),
            { "-display", display_, "-window", "root", "-crop",
                QStringLiteral("%1x%2+0+0").arg(screen_.width()).arg(panelHeight), "png:-" });
        if (!waitUntil([&] { return capture.state() == QProcess::NotRunning; }, 60'000)) {
            capture.kill();
            capture.waitForFinished(5000);
            return {};
        }
        return capture.exitCode() == 0 ? capture.readAllStandardOutput() : QByteArray();
    }

private:
    static QString xfconfd()
    {
        for (const QString& path : { QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"),
                 QStringLiteral("/usr/lib/aarch64-linux-gnu/xfce4/xfconf/xfconfd"),
                 QStringLiteral("/usr/lib/xfce4/xfconf/xfconfd") }) {
            if (QFileInfo(path).isExecutable()) {
                return path;
            }
        }
        return {};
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

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        env.insert("XDG_CONFIG_HOME", folder_.filePath(QStringLiteral("config")));
        env.insert("XDG_CACHE_HOME", folder_.filePath(QStringLiteral("cache")));
        // No accessibility bus and no session manager on this private desktop.
        env.insert("NO_AT_BRIDGE", "1");
        env.remove("SESSION_MANAGER");
        env.remove("WAYLAND_DISPLAY");
        // The system folders only (/etc/xdg), not those a desktop session of the caller adds.
        env.remove("XDG_CONFIG_DIRS");
        return env;
    }

    /// One panel along the top of the screen, holding the notification area alone.
    void writeConfiguration()
    {
        QDir(folder_.path()).mkpath(QStringLiteral("config/xfce4/xfconf/xfce-perchannel-xml"));
        QDir(folder_.path()).mkpath(QStringLiteral("cache"));
        QFile file(folder_.filePath(QStringLiteral("config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml")));
        if (!file.open(QIODevice::WriteOnly)) {
            return;
        }
        file.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="%1"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)")
                       .arg(panelHeight)
                       .toUtf8());
    }

    PrivateBus bus_;
    QTemporaryDir folder_;
    QProcess xvfb_;
    QProcess xfconfd_;
    QProcess panel_;
    QDBusConnection observer_ { QString() };
    QSize screen_;
    QString display_;
    QString why_;
};

} // namespace TestSupport
