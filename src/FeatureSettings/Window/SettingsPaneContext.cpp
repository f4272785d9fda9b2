#include "FeatureSettings/Window/SettingsPaneContext.h"

#include <QGuiApplication>
#include <QIcon>

namespace FeatureSettings {

QImage SettingsPaneContext::iconOrApplicationIcon() const
{
    if (!appIcon.isNull()) {
        return appIcon;
    }
    return QGuiApplication::windowIcon().pixmap(256, 256).toImage();
}

} // namespace FeatureSettings
