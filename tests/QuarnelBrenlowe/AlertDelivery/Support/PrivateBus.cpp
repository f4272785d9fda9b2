/*
 * Runs a dbus-daemon in a temporary folder and hands out connections to it. The constructor does
 * everything in order: write the configuration, start the daemon, then read the address it prints.
 * Any step that fails leaves its reason in failure_ and ends the set-up, so failure() has to be
 * checked before connect() is used. The destructor drops the connections before it stops the
 * daemon.
 */
#include "PrivateBus.h"

#include <QFile>
#include <QProcessEnvironment>

#include <sys/prctl.h>

#include <chrono>
#include <csignal>

namespace AlertDeliveryTests {

PrivateBus::PrivateBus()
{
    if (!dir_.isValid()) {
        failure_ = QStringLiteral("no temporary folder");
        return;
    }
    QFile config(dir_.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        failure_ = QStringLiteral("cannot write the bus configuration");
        return;
    }
    config.write(QStringLiteral(
                     "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                     .arg(dir_.path())
                     .toUtf8());
    // Closing flushes the text to disk; the daemon reads the file as soon as it starts.
    config.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_PRELOAD"));
    daemon_.setProcessEnvironment(env);
    // Runs in the child just before exec, and the setting outlives exec. With --nofork the daemon
    // stays that same process, so the signal reaches it.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(10'000)) {
        failure_ = QStringLiteral("dbus-daemon did not start");
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The address can arrive in pieces; the newline marks it as complete.
    while (!address_.contains('\n') && std::chrono::steady_clock::now() < deadline) {
        daemon_.waitForReadyRead(200);
        address_ += daemon_.readAllStandardOutput();
    }
    address_ = address_.trimmed();
    if (address_.isEmpty()) {
        failure_ = QStringLiteral("dbus-daemon printed no address");
    }
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : names_) {
        // Qt keeps a named connection open until it is disconnected by name, even after the
        // QDBusConnection copies are gone.
        QDBusConnection::disconnectFromBus(name);
    }
    daemon_.terminate();
    daemon_.waitForFinished(5'000);
}

QDBusConnection PrivateBus::connect(const QString& name)
{
    static int serial = 0;
    // connectToBus returns the existing connection when a name is reused, so a serial shared by
    // all instances is appended: two calls with "app" give "app1" and "app2".
    const QString unique = name + QString::number(++serial);
    names_ << unique;
    return QDBusConnection::connectToBus(QString::fromUtf8(address_), unique);
}

} // namespace AlertDeliveryTests
