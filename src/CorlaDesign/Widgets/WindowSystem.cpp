#include "CorlaDesign/Widgets/WindowSystem.h"

#include <QGuiApplication>

namespace corla::widgets {

bool runsOnWayland()
{
    // "wayland", or a variant such as "wayland-egl".
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace corla::widgets
