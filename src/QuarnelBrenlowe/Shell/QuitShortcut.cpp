#include "QuarnelBrenlowe/Shell/QuitShortcut.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

namespace QuarnelBrenlowe {

QuitShortcut::QuitShortcut(std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , quit_(std::move(quit))
{
    QCoreApplication::instance()->installEventFilter(this);
}

QuitShortcut::~QuitShortcut()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

bool QuitShortcut::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat() || QKeySequence(key->keyCombination()) != keys()) {
        return QObject::eventFilter(watched, event);
    }
    // Taken here, at its first receiver: a key press that goes on from the window to its
    // focus widget, or up to the widget's parents, passes this filter again.
    event->accept();
    QTimer::singleShot(0, this, [this] {
        if (quit_) {
            quit_();
        }
    });
    return true;
}

} // namespace QuarnelBrenlowe
