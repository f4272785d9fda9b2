#pragma once

#include <QIcon>

#include <functional>

class QMenu;
class QMenuBar;
class QWidget;

namespace QuarnelBrenlowe {

class AppModel;

// The application's commands, for the menu bar of the window that carries them (the
// dashboard): the application menu (About, Warn Before Quitting, Quit), the Following
// submenu of the View menu and the Help menu. Menus are built from the model's state each
// time they are about to show, so they never hold stale people or toggles.
class AppCommands {
public:
    AppCommands(AppModel& model, QIcon icon, std::function<void()> quit);

    // Adds the application menu and the Help menu to `bar`.
    void install(QMenuBar* bar);
    // The application menu: "About Quarnel Brenlowe", "Warn Before Quitting", "Quit".
    QMenu* applicationMenu(QWidget* parent);
    // Fills `menu` with the Following submenu and its divider; nothing when there is no
    // choice of people.
    void addFollowing(QMenu* menu);
    QMenu* helpMenu(QWidget* parent);

private:
    AppModel& model_;
    QIcon icon_;
    std::function<void()> quit_;
};

} // namespace QuarnelBrenlowe
