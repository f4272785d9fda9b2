#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlarmAttention.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace QuarnelBrenlowe {

AlarmAttention::AlarmAttention(Targets targets)
    : targets_(std::move(targets))
{
    if (!targets_.markWindows) {
        targets_.markWindows = &markApplicationWindows;
    }
    if (!targets_.unmarkWindows) {
        targets_.unmarkWindows = &unmarkApplicationWindows;
    }
}

std::int64_t AlarmAttention::request(AlertAlarm::Attention attention)
{
    const std::int64_t id = next_++;
    if (attention == AlertAlarm::Attention::informational) {
        targets_.markWindows(informationalMs);
        return id;
    }
    const bool first = critical_.empty();
    critical_.insert(id);
    targets_.markWindows(0);
    if (first && targets_.trayAttention) {
        targets_.trayAttention(true);
    }
    return id;
}

void AlarmAttention::cancel(std::int64_t id)
{
    if (critical_.erase(id) == 0 || !critical_.empty()) {
        return;
    }
    targets_.unmarkWindows();
    if (targets_.trayAttention) {
        targets_.trayAttention(false);
    }
}

std::function<std::int64_t(AlertAlarm::Attention)> AlarmAttention::requestOperation()
{
    return [this](AlertAlarm::Attention attention) { return request(attention); };
}

std::function<void(std::int64_t)> AlarmAttention::cancelOperation()
{
    return [this](std::int64_t id) { cancel(id); };
}

void AlarmAttention::markApplicationWindows(int ms)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowHandle() != nullptr) {
            // Sets the urgency hint (_NET_WM_STATE_DEMANDS_ATTENTION on X11); nothing for the
            // active window, which the user already sees.
            window->windowHandle()->alert(ms);
        }
    }
}

void AlarmAttention::unmarkApplicationWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (QWindow* handle = window->windowHandle()) {
            // Qt offers no public way to take an endless alert back; this is the slot its own
            // timed alert ends with.
            QMetaObject::invokeMethod(handle, "_q_clearAlert");
        }
    }
}

} // namespace QuarnelBrenlowe
