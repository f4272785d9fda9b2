/*
 * Picks the settings program for a pane from the desktop's name and starts it. `settingsCommand()`
 * only decides, so the choice can be checked without launching anything; `openSettings()` runs the
 * result.
 */
#include "Platform/Settings/DesktopSettings.h"

#include <QProcess>

namespace Platform {

namespace {
bool names(const QString& desktop, const char* name)
{
    // The value is a colon-separated list: "ubuntu:GNOME" matches GNOME through its second entry.
    // Whole entries are compared, so "GNOME-Classic" alone doesn't match.
    const QStringList parts = desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

std::optional<SettingsCommand> settingsCommand(SettingsPane pane, const QString& desktop)
{
    const bool sound = pane == SettingsPane::sound;
    // The order of these checks decides, not the order in the list: "KDE:GNOME" gives the GNOME
    // program.
    if (names(desktop, "GNOME")) {
        return SettingsCommand{QStringLiteral("gnome-control-center"),
                               {sound ? QStringLiteral("sound") : QStringLiteral("notifications")}};
    }
    if (names(desktop, "KDE")) {
        return SettingsCommand{QStringLiteral("systemsettings"),
                               {sound ? QStringLiteral("kcm_pulseaudio") : QStringLiteral("kcm_notifications")}};
    }
    // Here each pane has its own program, so the argument list is empty.
    if (names(desktop, "XFCE")) {
        return sound ? SettingsCommand{QStringLiteral("pavucontrol"), {}}
                     : SettingsCommand{QStringLiteral("xfce4-notifyd-config"), {}};
    }
    return std::nullopt;
}

bool openSettings(SettingsPane pane, const QString& desktop)
{
    const auto command = settingsCommand(pane, desktop);
    return command && QProcess::startDetached(command->program, command->arguments);
}

} // namespace Platform
