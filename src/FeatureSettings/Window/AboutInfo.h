#pragma once

#include <QString>

#include <optional>

namespace FeatureSettings {

/// The application's name, version and optional build, as the About pane shows them.
struct AboutInfo {
    QString name;
    QString version;
    std::optional<QString> build;

    /// From the values the running application carries; an empty name or version gives
    /// "Quarnel Brenlowe" or "1.0", an empty build none.
    static AboutInfo from(const QString& name, const QString& version, const QString& build);
    /// From the running application (its display name and version).
    static AboutInfo current();

    /// "Version 2.1", or "Version 2.1 (57)" when a build differs from the version.
    QString versionText() const;

    friend bool operator==(const AboutInfo&, const AboutInfo&) = default;
};

} // namespace FeatureSettings
