#include "QuarnelBrenlowe/Shell/ShippedApplication.h"

#include "CorlaDesign/Accessibility/WindowEvents.h"
#include "QuarnelBrenlowe/AppEnvironment.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>

namespace QuarnelBrenlowe {

ShippedApplication::ShippedApplication()
    : model_(AppEnvironment::live())
    , power_(QDBusConnection::systemBus())
    , monitor_(model_.systemMonitorTarget(), &power_, &network_)
    , quit_({
          .shouldQuit = [this](bool systemInitiated) { return model_.shouldQuit(systemInitiated); },
          .persist = [this] { model_.persistNow(); },
          .endSession = [this] { model_.endSession(); },
          .quitEventLoop = {},
      })
{
    // What screen readers hear of each window that opens: nothing of it while it is built, and
    // one activation, its own.
    corla::holdBackEventsOfUnshownWindows();
    corla::handOverActivationsAtOnce();
    // The tray's Quit takes the same path as every other quit.
    model_.requestQuit = [this] { quit_.requestQuit(false); };
    QObject::connect(&power_, &Platform::PowerEvents::aboutToShutDown, &quit_, [this] { quit_.requestQuit(true); });
    // Every other way out of the event loop takes the same steps: an X11 session manager asks
    // to save first (the log-out may still be cancelled, so the session stays), then ends the
    // loop; so may a quit from anywhere else.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::commitDataRequest, &model_,
                         [this](QSessionManager&) { model_.persistNow(); });
    }
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &quit_,
                     [this] { quit_.eventLoopEnding(); });
}

void ShippedApplication::launch(bool quietly, std::optional<QString> action)
{
    QTimer::singleShot(0, &model_, [this, quietly, action] {
        model_.start(quietly);
        monitor_.start();
        if (action) {
            model_.performQuickAction(*action);
        }
    });
}

} // namespace QuarnelBrenlowe
