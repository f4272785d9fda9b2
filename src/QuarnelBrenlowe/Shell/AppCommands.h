#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace QuarnelBrenlowe {

class AppModel;

// The application's commands, for the menu bar of the window that carries them (the
// dashboard): the application menu (About, Warn Before Quitting, Quit), the Following
// submenu of the View menu and the Help menu. Menus are built from the model's state each
// time they are about to show, so they never hold stale people or toggles.
class AppCommands final : public QObject {
    Q_OBJECT
public:
    AppCommands(AppModel& model, QIcon icon, std::function<void()> quit, QObject* parent = nullptr);

    // Puts the application menu first in `bar`, the Following submenu at the end of
    // `viewMenu` (refreshed whenever it opens) and the Help menu last. The commands belong
    // to the window of `bar`: their shortcuts work while it is active.
    void install(QMenuBar* bar, QMenu* viewMenu);
    // The application menu: "About Quarnel Brenlowe", "Warn Before Quitting", "Quit".
    QMenu* applicationMenu(QWidget* parent);
    // Fills `menu` with the Following submenu and its divider; nothing when there is no
    // choice of people.
    void addFollowing(QMenu* menu);
    QMenu* helpMenu(QWidget* parent);

private:
    void refreshFollowing(QMenu* viewMenu);

    AppModel& model_;
    QIcon icon_;
    std::function<void()> quit_;
    // What refreshFollowing last put into the View menu.
    QList<QAction*> followingActions_;
};

} // namespace QuarnelBrenlowe
