#include "CorlaDesign/Accessibility/WindowEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace corla {

namespace {

const char* const shownProperty = "corlaShownToScreenReaders";

QAccessible::UpdateHandler passedOn = nullptr;

void sendIfShown(QAccessibleEvent* event)
{
    if (const auto* widget = qobject_cast<const QWidget*>(event->object());
        widget != nullptr && !hasBeenShown(*widget->window())) {
        return;
    }
    // Qt's own handling (or the handler installed before this one), with this one out of the
    // way for the moment: Qt has no other way to pass an event on.
    QAccessible::installUpdateHandler(passedOn);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&sendIfShown);
}

class ActivationHandOver final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut) {
            return false;
        }
        auto* window = qobject_cast<QWindow*>(watched);
        const QWindow* focus = QGuiApplication::focusWindow();
        // A menu or a tooltip takes no activation from the window it opens over.
        if (window == nullptr || focus == nullptr || focus == window || focus->type() == Qt::Popup
            || focus->type() == Qt::ToolTip) {
            return false;
        }
        if (const QWidget* active = QApplication::activeWindow();
            active != nullptr && active->windowHandle() == window) {
            QApplication::setActiveWindow(nullptr);
        }
        return false;
    }
};

} // namespace

bool hasBeenShown(const QWidget& window)
{
    if (window.property(shownProperty).toBool()) {
        return true;
    }
    // Its native window is shown only after every object in it was: their own showing, told
    // as the window is built, is left out; the window's, told after, goes out.
    const QWindow* handle = window.windowHandle();
    if (handle == nullptr || !handle->isVisible()) {
        return false;
    }
    const_cast<QWidget&>(window).setProperty(shownProperty, true);
    return true;
}

void holdBackEventsOfUnshownWindows()
{
    static const bool installed = [] {
        passedOn = QAccessible::installUpdateHandler(&sendIfShown);
        return true;
    }();
    (void)installed;
}

void handOverActivationsAtOnce()
{
    static const bool installed = [] {
        auto* app = QCoreApplication::instance();
        app->installEventFilter(new ActivationHandOver(app));
        return true;
    }();
    (void)installed;
}

} // namespace corla
