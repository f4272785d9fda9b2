#include "FeatureSettings/Window/AboutInfo.h"

#include <QGuiApplication>

namespace FeatureSettings {

AboutInfo AboutInfo::from(const QString& name, const QString& version, const QString& build)
{
    AboutInfo info;
    info.name = name.isEmpty() ? QStringLiteral("Quarnel Brenlowe") : name;
    info.version = version.isEmpty() ? QStringLiteral("1.0") : version;
    if (!build.isEmpty()) {
        info.build = build;
    }
    return info;
}

AboutInfo AboutInfo::current()
{
    // A Linux build carries no build number of its own beside its version.
    return from(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationVersion(), QString());
}

QString AboutInfo::versionText() const
{
    QString text = QStringLiteral("Version ") + version;
    if (build && *build != version) {
        text += QStringLiteral(" (") + *build + QLatin1Char(')');
    }
    return text;
}

} // namespace FeatureSettings
