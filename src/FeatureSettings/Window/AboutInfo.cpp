#include "FeatureSettings/Window/AboutInfo.h"

#include <QCoreApplication>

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
    // A Linux build has no bundle name (the application's name is the program's, and a
    // display name would be appended to every window title): the product's name stands.
    // Nor does it carry a build number of its own beside its version.
    return from(QString(), QCoreApplication::applicationVersion(), QString());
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
