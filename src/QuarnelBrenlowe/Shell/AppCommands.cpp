/*
 * Fills a window's menu bar and turns its items into calls on the model, the quit callback or the
 * About panel. install() is the way in: it places the application and Help menus and keeps the
 * View menu's Following part up to date. The application menu and the Following part are rebuilt
 * on aboutToShow, while the Help menu is built once. followingActions_ links one rebuild of the
 * Following part to the next, so that only its own entries are taken out.
 */
#include "QuarnelBrenlowe/Shell/AppCommands.h"

#include "QuarnelBrenlowe/AppModel.h"
#include "QuarnelBrenlowe/Shell/AboutPanel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace QuarnelBrenlowe {

namespace {
// Menu texts are outside text when they hold a person's name: '&' would become a mnemonic.
QString menuText(const std::string& text)
{
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

// The model is held by reference and must outlive this object. `quit` may be empty; it is tested
// before the call.
AppCommands::AppCommands(AppModel& model, QIcon icon, std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , model_(model)
    , icon_(std::move(icon))
    , quit_(std::move(quit))
{
}

void AppCommands::install(QMenuBar* bar, QMenu* viewMenu)
{
    QMenu* application = applicationMenu(bar);
    const QList<QAction*> existing = bar->actions();
    // A null position makes insertMenu append, which covers a bar that is still empty.
    bar->insertMenu(existing.isEmpty() ? nullptr : existing.first(), application);
    if (viewMenu != nullptr) {
        refreshFollowing(viewMenu);
        QObject::connect(viewMenu, &QMenu::aboutToShow, this, [this, viewMenu] { refreshFollowing(viewMenu); });
    }
    bar->addMenu(helpMenu(bar));
}

void AppCommands::refreshFollowing(QMenu* viewMenu)
{
    for (QAction* action : std::as_const(followingActions_)) {
        // removeAction only detaches. A submenu owns its own action, so deleting the submenu
        // removes both; the divider has no submenu and is deleted itself.
        viewMenu->removeAction(action);
        if (QMenu* submenu = action->menu()) {
            submenu->deleteLater();
        } else {
            action->deleteLater();
        }
    }
    followingActions_.clear();
    // addFollowing does not report what it added, so the actions are compared before and after:
    // with 3 before and 5 after, the 2 new ones are the submenu and its divider.
    const QList<QAction*> before = viewMenu->actions();
    addFollowing(viewMenu);
    for (QAction* action : viewMenu->actions()) {
        if (!before.contains(action)) {
            followingActions_ << action;
        }
    }
}

QMenu* AppCommands::applicationMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("Quarnel Brenlowe"), parent);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        // clear() also deletes the actions this menu owns, so repeated openings do not pile up
        // items or shortcuts.
        menu->clear();
        QObject::connect(menu->addAction(QStringLiteral("About Quarnel Brenlowe")), &QAction::triggered, menu,
                         [this] { showAboutPanel(icon_); });
        menu->addSeparator();
        QAction* settings = menu->addAction(QStringLiteral("Settings…"));
        settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        QObject::connect(settings, &QAction::triggered, menu, [this] { model_.openSettings(); });
        menu->addSeparator();
        QAction* warn = menu->addAction(QStringLiteral("Warn Before Quitting"));
        warn->setCheckable(true);
        // Set before the connection below, so showing the stored state does not write it back to
        // the model.
        warn->setChecked(model_.warnsBeforeQuitting());
        QObject::connect(warn, &QAction::toggled, menu, [this](bool on) { model_.setWarnsBeforeQuitting(on); });
        QAction* quit = menu->addAction(QStringLiteral("Quit Quarnel Brenlowe"));
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QObject::connect(quit, &QAction::triggered, menu, [this] {
            if (quit_) {
                quit_();
            }
        });
    });
    // Built once now too, so the shortcut works before the menu was ever opened.
    emit menu->aboutToShow();
    return menu;
}

void AppCommands::addFollowing(QMenu* menu)
{
    const auto people = model_.followablePeople();
    if (people.empty()) {
        return;
    }
    // The choice in the settings comes first, then the person the model reports as followed. If
    // both are empty, the comparison below checks nobody.
    std::optional<std::string> followed = model_.settings().selectedPatientID();
    if (!followed) {
        followed = model_.followedPersonID();
    }
    QMenu* following = menu->addMenu(QStringLiteral("Following"));
    for (const corla::Patient& person : people) {
        QAction* item = following->addAction(menuText(person.displayName()));
        item->setCheckable(true);
        item->setChecked(followed == person.id);
        // A click on the checked person arrives with `on` false and is undone; setChecked does not
        // emit triggered, so this does not run again. A click on another person arrives with true
        // and calls follow(); the old check mark is left until the next rebuild.
        QObject::connect(item, &QAction::triggered, following, [this, id = person.id, item](bool on) {
            if (!on) {
                // A person stays followed until another one is chosen.
                item->setChecked(true);
                return;
            }
            model_.follow(id);
        });
    }
    menu->addSeparator();
}

// Its items need no rebuild, but whether the notification item is enabled is settled here, once.
QMenu* AppCommands::helpMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("Help"), parent);
    QObject::connect(menu->addAction(QStringLiteral("Quarnel Brenlowe Safety Information")), &QAction::triggered, menu,
                     [this] { model_.openSettings(FeatureSettings::SettingsPane::about); });
    QAction* notifications = menu->addAction(QStringLiteral("Notification Settings…"));
    // Where no settings program of the desktop is installed there is nothing to open.
    notifications->setEnabled(model_.notifications().canOpenSystemSettings());
    QObject::connect(notifications, &QAction::triggered, menu, [this] { model_.notifications().openSystemSettings(); });
    return menu;
}

} // namespace QuarnelBrenlowe
