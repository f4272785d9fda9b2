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

AppCommands::AppCommands(AppModel& model, QIcon icon, std::function<void()> quit)
    : model_(model)
    , icon_(std::move(icon))
    , quit_(std::move(quit))
{
}

void AppCommands::install(QMenuBar* bar)
{
    bar->addMenu(applicationMenu(bar));
    bar->addMenu(helpMenu(bar));
}

QMenu* AppCommands::applicationMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("Quarnel Brenlowe"), parent);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        menu->clear();
        QObject::connect(menu->addAction(QStringLiteral("About Quarnel Brenlowe")), &QAction::triggered, menu,
                         [this] { showAboutPanel(icon_); });
        menu->addSeparator();
        QAction* warn = menu->addAction(QStringLiteral("Warn Before Quitting"));
        warn->setCheckable(true);
        warn->setChecked(model_.warnsBeforeQuitting());
        QObject::connect(warn, &QAction::toggled, menu, [this](bool on) { model_.setWarnsBeforeQuitting(on); });
        QAction* quit = menu->addAction(QStringLiteral("Quit Quarnel Brenlowe"));
        quit->setShortcut(QKeySequence::Quit);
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
    std::optional<std::string> followed = model_.settings().selectedPatientID();
    if (!followed) {
        followed = model_.followedPersonID();
    }
    QMenu* following = menu->addMenu(QStringLiteral("Following"));
    for (const corla::Patient& person : people) {
        QAction* item = following->addAction(menuText(person.displayName()));
        item->setCheckable(true);
        item->setChecked(followed == person.id);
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

QMenu* AppCommands::helpMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("Help"), parent);
    QObject::connect(menu->addAction(QStringLiteral("Quarnel Brenlowe Safety Information")), &QAction::triggered, menu,
                     [this] { showAboutPanel(icon_); });
    // Opens the desktop's notification settings once alert delivery is part of the build.
    QAction* notifications = menu->addAction(QStringLiteral("Notification Settings…"));
    notifications->setEnabled(false);
    return menu;
}

} // namespace QuarnelBrenlowe
