#pragma once

#include "FeatureDashboard/Model/DashboardCommandTarget.h"

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace FeatureDashboard {

/// The View menu's dashboard commands: "Refresh" (Ctrl+R), the four chart spans (Ctrl+1 to
/// Ctrl+4) and showing or hiding the desktop widget. They act on the target of the focused
/// dashboard window, read at the moment they run; without one every item is disabled.
class DashboardCommands final : public QObject {
    Q_OBJECT
public:
    using TargetSource = std::function<std::optional<DashboardCommandTarget>()>;

    /// One menu item as the target makes it (separators are not listed).
    struct Item {
        QString title;
        QKeySequence shortcut;
        bool enabled = false;
        bool checkable = false;
        bool checked = false;
    };
    /// The items for a target (or none), in menu order.
    static std::vector<Item> items(const std::optional<DashboardCommandTarget>& target);

    /// Puts the items into `menu` (at its top, before what it already holds). Shortcuts work
    /// while `menu`'s window is active.
    DashboardCommands(QMenu& menu, TargetSource target, QObject* parent = nullptr);

    /// Titles, checks and enabled states again from the current target (call whenever the
    /// window republishes its target).
    void update();
    const std::vector<QAction*>& actions() const { return actions_; }

private:
    void trigger(std::size_t index);

    TargetSource target_;
    std::vector<QAction*> actions_;
};

} // namespace FeatureDashboard
