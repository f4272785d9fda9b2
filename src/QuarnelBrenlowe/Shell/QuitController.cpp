#include "QuarnelBrenlowe/Shell/QuitController.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace QuarnelBrenlowe {

namespace {
Q_LOGGING_CATEGORY(lcQuit, "app.quarnel.brenlowe.Shell")
}

QuitController::QuitController(Steps steps, QObject* parent)
    : QObject(parent)
    , steps_(std::move(steps))
{
    if (!steps_.quitEventLoop) {
        steps_.quitEventLoop = [] { QCoreApplication::quit(); };
    }
}

void QuitController::requestQuit(bool systemInitiated)
{
    if (quitting_) {
        return;
    }
    // A signal that arrives while the confirmation is open quits without waiting for it.
    if (asking_ && !systemInitiated) {
        return;
    }
    if (!systemInitiated) {
        asking_ = true;
        const bool accepted = !steps_.shouldQuit || steps_.shouldQuit(false);
        asking_ = false;
        if (!accepted || quitting_) {
            return;
        }
    } else if (steps_.shouldQuit) {
        // The rule always lets a system quit through; it is asked for its side effects only.
        steps_.shouldQuit(true);
    }
    qCInfo(lcQuit) << "Quitting" << (systemInitiated ? "at the system’s request" : "at the user’s request");
    runTerminationSteps();
    steps_.quitEventLoop();
}

void QuitController::eventLoopEnding()
{
    if (quitting_) {
        return;
    }
    qCInfo(lcQuit) << "Quitting: the event loop ends";
    runTerminationSteps();
}

void QuitController::runTerminationSteps()
{
    quitting_ = true;
    emit quitting();
    if (steps_.persist) {
        steps_.persist();
    }
    if (steps_.endSession) {
        steps_.endSession();
    }
    emit terminated();
}

} // namespace QuarnelBrenlowe
