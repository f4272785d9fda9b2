#pragma once

#include "CorlaEngine/Settings/LoginItem.h"

namespace CorlaEngine {

// The login item of a Linux desktop: an XDG autostart entry, app.quarnel.brenlowe.desktop, in
// the user's autostart folder ($XDG_CONFIG_HOME/autostart). The session starts every entry of
// that folder at login unless the entry is hidden or switched off there.
//
// Status, read from the file each time it is asked:
//   no entry                                       -> disabled
//   an entry that starts this executable           -> enabled
//   such an entry switched off by the desktop's start-up settings
//     (Hidden=true or X-GNOME-Autostart-enabled=false) -> requiresApproval: registered, but it
//     opens at login only once the user turns it on again there, or toggles it here
//   an entry that cannot be read, is no desktop entry, or starts another program
//     (for example an executable that has since moved), or no autostart folder -> unavailable
class SystemLoginItem final : public LoginItem {
public:
    static inline const QString entryFileName = QStringLiteral("app.quarnel.brenlowe.desktop");
    // The argument the entry passes, so that the application knows it was started at login
    // (and starts quietly).
    static inline const QString loginArgument = QStringLiteral("--launched-at-login");

    // The user's autostart folder and this process's executable.
    SystemLoginItem();
    // Tests give a folder of their own and an executable path.
    SystemLoginItem(QString autostartFolder, QString executable);

    static QString defaultAutostartFolder();

    LoginItemStatus status() const override;
    // True writes a fresh entry (also over one switched off or stale), false removes it.
    std::expected<void, LoginItemError> setEnabled(bool enabled) override;

    QString entryPath() const;
    // The entry's text as it is written.
    QString entryText() const;
    // The entry's Exec value: the executable and the login argument. An executable whose path
    // holds '%' is started through /bin/sh: GLib-based sessions look the first argument up as a
    // program before they turn "%%" back into '%', so they would never find such a path and
    // would skip the entry. An entry written before the login argument existed (the executable
    // alone) still counts as ours.
    QString execValue() const;

    // One argument of an Exec key, quoted as the Desktop Entry Specification asks: inside
    // double quotes when it holds a reserved character, with ", `, $ and \ escaped; '%' doubled;
    // then escaped once more as a string value of the file (\\, \n, \t, \r).
    static QString quotedExecArgument(const QString& argument);

private:
    QString folder_;
    QString executable_;
};

} // namespace CorlaEngine
