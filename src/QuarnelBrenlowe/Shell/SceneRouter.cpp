/*
 * Opens each window through one path: an open one is brought forward, a missing one is built by
 * its registered factory, placed, then shown, and a request without a factory is parked in
 * pending_ until registerScene() supplies it. Windows are held by weak pointers, so one that was
 * destroyed reads as not open and is built anew. Alarms reuse that path for the dashboard, with
 * alarm_ remembering its stay-on-top state until endAlarmPresentation() restores it.
 */
#include "QuarnelBrenlowe/Shell/SceneRouter.h"
#include "QuarnelBrenlowe/Shell/WindowPlacement.h"

#include "Platform/Session/FreedMemory.h"

#include <QLoggingCategory>
#include <QTimer>

namespace QuarnelBrenlowe {

namespace {
Q_LOGGING_CATEGORY(lcWindows, "app.quarnel.brenlowe.Windows")
}

SceneRouter::SceneRouter(QObject* parent)
    : QObject(parent)
{
}

SceneRouter::~SceneRouter()
{
    // Deleting a null pointer is harmless, so closed windows need no check. The destroyed handlers
    // still run here, but the zero timers they start die with the router, so windowClosed is not
    // emitted for these windows.
    for (auto& [id, window] : windows_) {
        delete window.data();
    }
}

void SceneRouter::registerScene(const QString& id, SceneFactory factory)
{
    scenes_[id] = std::move(factory);
    // Cleared first because open() parks the request again when the factory is empty.
    if (pending_ == id) {
        pending_.reset();
        open(id);
    }
}

bool SceneRouter::hasScene(const QString& id) const
{
    return scenes_.contains(id);
}

QWidget* SceneRouter::window(const QString& id) const
{
    const auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.data();
}

void SceneRouter::open(const QString& id)
{
    if (QWidget* existing = window(id)) {
        show(existing, id);
        return;
    }
    const auto scene = scenes_.find(id);
    if (scene == scenes_.end() || !scene->second) {
        qCInfo(lcWindows).noquote() << "The" << id << "window is not available yet; it opens once it is";
        pending_ = id;
        if (onMissingScene) {
            onMissingScene(id);
        }
        return;
    }
    QWidget* created = scene->second();
    // A factory that returns null ends the request: nothing is recorded or parked.
    if (created == nullptr) {
        return;
    }
    created->setObjectName(id);
    windows_[id] = created;
    // A closed window is destroyed; what it held goes back to the system once it is gone,
    // after those told of the closing have let go of what they kept for it.
    connect(created, &QObject::destroyed, this, [this, id] {
        QTimer::singleShot(0, this, [this, id] {
            emit windowClosed(id);
            Platform::releaseFreedMemory();
        });
    });
    WindowPlacement::placeNewWindow(*created);
    show(created, id);
}

void SceneRouter::show(QWidget* window, const QString& id)
{
    if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->show();
    }
    window->raise();
    window->activateWindow();
    qCInfo(lcWindows).noquote() << "Opened the" << id << "window";
    emit windowOpened(id);
}

void SceneRouter::openSettings()
{
    if (hasScene(settings) || window(settings) != nullptr) {
        open(settings);
        return;
    }
    if (onMissingSettings) {
        onMissingSettings();
        return;
    }
    qCWarning(lcWindows) << "Couldn’t open Settings: the settings window is not available";
}

void SceneRouter::raise(QWidget* window)
{
    if (!window->isFullScreen()) {
        // Only the first raise of a window records its flag. A window that was not on top stores
        // false and gets the hint; a second raise would otherwise store true, and ending the alarm
        // would leave it on top.
        if (!alarm_ || alarm_->window != window) {
            alarm_ = AlarmPresentation{window, window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
        }
        if (!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            // Changing the flags hides the window; it is shown again without taking the focus.
            window->setAttribute(Qt::WA_ShowWithoutActivating, true);
            window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            window->show();
            window->setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
    }
    window->raise();
}

bool SceneRouter::presentAlarm()
{
    if (QWidget* dashboardWindow = window(dashboard); dashboardWindow != nullptr && dashboardWindow->isVisible()) {
        raise(dashboardWindow);
        return false;
    }
    open(dashboard);
    QTimer::singleShot(alarmRaiseDelayMs, this, [this] {
        // Looked up again, since the dashboard may be closed during the 250 ms.
        if (QWidget* dashboardWindow = window(dashboard)) {
            raise(dashboardWindow);
        }
    });
    return true;
}

void SceneRouter::endAlarmPresentation()
{
    const auto presentation = std::exchange(alarm_, std::nullopt);
    if (!presentation || presentation->window.isNull()) {
        return;
    }
    QWidget* w = presentation->window.data();
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != presentation->staysOnTop) {
        // Read before the flag changes, because that change hides the window; one that was hidden
        // already stays hidden.
        const bool visible = w->isVisible();
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->setWindowFlag(Qt::WindowStaysOnTopHint, presentation->staysOnTop);
        if (visible) {
            w->show();
        }
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

} // namespace QuarnelBrenlowe
