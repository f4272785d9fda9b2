#include "FeatureBranding/AppIcon/AppIconRenderer.h"
#include "QuarnelBrenlowe/Shell/ProcessEntry.h"

#include "Platform/Session/SingleInstance.h"
#include "Platform/Session/TerminationSignals.h"
#include "Platform/Systemd/SystemdUserUnitManager.h"
#include "QuarnelBrenlowe/Shell/AboutPanel.h"
#include "QuarnelBrenlowe/Shell/LaunchArguments.h"
#include "QuarnelBrenlowe/Shell/PlatformChoice.h"
#include "QuarnelBrenlowe/Shell/ShippedApplication.h"
#include "QuarnelBrenlowe/Watchdog/CrashRecovery.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QIcon>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QSessionManager>
#include <QThreadPool>
#include <QTimer>

namespace QuarnelBrenlowe {

namespace {

Q_LOGGING_CATEGORY(lcEntry, "app.quarnel.brenlowe.Shell")

const QString instanceName = QStringLiteral("app.quarnel.brenlowe");
constexpr int backgroundThreads = 2;
constexpr int backgroundThreadExpiryMs = 5'000;

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

int runApplication(int argc, char** argv, const QStringList& arguments)
{
    // Under X11, Qt hands window pictures to the server through shared memory and, before
    // each paint, waits for the server to be done with the last one: a round trip that
    // wakes two threads for every frame of the live dot. Sending the changed pixels in the
    // request itself needs no wait, and the windows here are small. Left as the user sets it.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    const PlatformChoice::Choice platform = PlatformChoice::choose(PlatformChoice::Session::fromEnvironment(arguments));
    if (platform.platform) {
        qputenv("QT_QPA_PLATFORM", platform.platform->toUtf8());
    }
    QApplication app(argc, argv);
    if (platform.platform) {
        // Read once, as Qt started: the programs the application opens (the desktop's settings,
        // a relaunch) start with the session's own choice.
        qunsetenv("QT_QPA_PLATFORM");
    }
    qCInfo(lcEntry).noquote() << "Platform" << QGuiApplication::platformName() << "-" << platform.reason;
    QApplication::setApplicationName(QStringLiteral("quarnel-brenlowe"));
    // No display name: Qt would append it to every window's and dialog's title
    // ("Quarnel Brenlowe Settings — Quarnel Brenlowe"). Each window names itself.
    QApplication::setApplicationVersion(QStringLiteral(QB_VERSION));
    QApplication::setDesktopFileName(instanceName);
    // Closing every window never quits: the application lives in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt paints large areas and converts large images on the shared pool, one thread per
    // core, each woken for every such drawing; the history load and the statistics use it
    // too. Two threads are plenty for a tray application, and they end soon after their
    // last job instead of waiting half a minute.
    QThreadPool::globalInstance()->setMaxThreadCount(backgroundThreads);
    QThreadPool::globalInstance()->setExpiryTimeout(backgroundThreadExpiryMs);
    const QIcon icon = FeatureBranding::AppIconRenderer::standardIcon();
    QApplication::setWindowIcon(icon);

    // One instance per user; a second launch hands over and ends here, before anything of
    // the application exists.
    Platform::SingleInstance instance(QDBusConnection::sessionBus(), instanceName,
                                      Platform::objectPathForName(instanceName));
    const std::optional<QString> action = LaunchArguments::launchAction(arguments);
    switch (instance.claim(action.value_or(QString()))) {
    case Platform::SingleInstance::Outcome::primary:
    case Platform::SingleInstance::Outcome::noBus:
        break;
    case Platform::SingleInstance::Outcome::forwarded:
    case Platform::SingleInstance::Outcome::unanswered:
        return 0;
    }

    // From here SIGTERM and SIGINT take the quit path.
    Platform::TerminationSignals termination;

    ShippedApplication application;
    AppModel& model = application.model();
    QuitController& quit = application.quit();
    // A launch during the quit becomes the next instance instead of handing over to this one.
    QObject::connect(&quit, &QuitController::quitting, &instance, &Platform::SingleInstance::beginQuitting);
    QObject::connect(&termination, &Platform::TerminationSignals::terminationRequested, &quit,
                     [&quit](int) { quit.requestQuit(true); });
    QObject::connect(&instance, &Platform::SingleInstance::activateRequested, &model, [&model] {
        qCInfo(lcEntry) << "Asked to come forward by another launch";
        model.comeForward();
    });
    QObject::connect(&instance, &Platform::SingleInstance::actionRequested, &model,
                     [&model](const QString& name) { model.performQuickAction(name); });

    application.launch(LaunchArguments::launchIsQuiet(arguments), action);
    const int status = QApplication::exec();
    model.finishPendingWork();
    return status;
}

} // namespace

int runProcess(int argc, char** argv)
{
    const QStringList arguments = argumentsOf(argc, argv);
    if (LaunchArguments::processMode(arguments) == LaunchArguments::ProcessMode::watchdog) {
        QCoreApplication app(argc, argv);
        return runWatchdog(std::make_shared<Platform::SystemdUserUnitManager>(QDBusConnection::sessionBus()));
    }
    return runApplication(argc, argv, arguments);
}

} // namespace QuarnelBrenlowe
