#pragma once

#include "CorlaEngine/Alerts/AlertConfiguration.h"
#include "CorlaEngine/Alerts/GlucoseAlert.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace CorlaEngine {
class GlucoseStore;
}

namespace QuarnelBrenlowe {

// One entry of the application's quick menu (what a dock shows for the application's icon).
// Linux has no such per-application menu on every desktop: the tray item's context menu
// carries these entries (see DockMenuStatusItem).
struct DockMenuEntry {
    enum class Role { statusLine, snooze, separator, header, person, openDashboard, refresh, widget };

    Role role = Role::statusLine;
    QString title;
    bool enabled = true;
    // A person of the Following section: whether they are the one followed.
    std::optional<bool> checked;
    // Main thread; holds its owner weakly and does nothing once the owner is gone.
    std::function<void()> action;
};

// The reading as one line: value with unit, the trend word when the trend is known and the
// age; " (Demo)" in demo mode. Without a current reading, the age of the last one, or what the
// connection is doing.
QString dockStatusLine(const CorlaEngine::GlucoseStore& store, corla::Date now, const QLocale& locale);

// "Snooze Low Alerts for 30 min", named after the alert's snooze kind; none when that kind
// can't be snoozed.
std::optional<QString> snoozeMenuTitle(const CorlaEngine::GlucoseAlert& alert,
                                       const CorlaEngine::AlertConfiguration& alerts, const QLocale& locale);

// A refresh may be asked for: signed in, and no pause of the service still running at `now`.
bool canRefresh(const CorlaEngine::GlucoseStore& store, corla::Date now);

} // namespace QuarnelBrenlowe
