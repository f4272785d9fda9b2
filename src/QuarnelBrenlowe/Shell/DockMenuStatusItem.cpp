/*
 * Wraps a tray item and slips quick-menu entries into its menu. A menu set from outside is kept,
 * merged with entries fetched from the callback and handed to the wrapped item; in the same pass
 * the entries' actions are stored by position. When the wrapped item reports a chosen id, that
 * position leads back to the action. Ids and actions stay in step only because both are built from
 * the same entries through the same filter.
 */
#include "QuarnelBrenlowe/Shell/DockMenuStatusItem.h"

namespace QuarnelBrenlowe {

namespace {

bool belongsInTray(DockMenuEntry::Role role)
{
    using Role = DockMenuEntry::Role;
    // The status line and the three commands are the tray menu's own already.
    return role == Role::snooze || role == Role::separator || role == Role::header || role == Role::person;
}

// The entries to put in: the quick menu's middle, without a separator at its end (the tray
// menu has its own after the first line).
std::vector<DockMenuEntry> middleOf(const std::vector<DockMenuEntry>& entries)
{
    std::vector<DockMenuEntry> middle;
    for (const auto& entry : entries) {
        if (belongsInTray(entry.role)) {
            middle.push_back(entry);
        }
    }
    // A loop, since dropping entries can leave several separators in a row at the end; the empty
    // check comes first because back() needs an element.
    while (!middle.empty() && middle.back().role == DockMenuEntry::Role::separator) {
        middle.pop_back();
    }
    return middle;
}

} // namespace

DockMenuStatusItem::DockMenuStatusItem(std::unique_ptr<Platform::StatusItem> inner, Entries entries, QObject* parent)
    : Platform::StatusItem(parent)
    , inner_(std::move(inner))
    , entries_(std::move(entries))
{
    using Platform::StatusItem;
    // The wrapped item's signals are emitted again as this object's own, so listeners connect here
    // and need not know of the wrapping.
    connect(inner_.get(), &StatusItem::activated, this, &StatusItem::activated);
    connect(inner_.get(), &StatusItem::secondaryActivated, this, &StatusItem::secondaryActivated);
    connect(inner_.get(), &StatusItem::contextMenuRequested, this, &StatusItem::contextMenuRequested);
    // The tray's controller answers with a fresh menu, which picks up fresh entries here.
    connect(inner_.get(), &StatusItem::menuAboutToShow, this, &StatusItem::menuAboutToShow);
    connect(inner_.get(), &StatusItem::shownByPanelChanged, this, &StatusItem::shownByPanelChanged);
    connect(inner_.get(), &StatusItem::hostShowsLabelChanged, this, &StatusItem::hostShowsLabelChanged);
    connect(inner_.get(), &StatusItem::hostTakesLargestPictureChanged, this,
            &StatusItem::hostTakesLargestPictureChanged);
    connect(inner_.get(), &StatusItem::activationTokenProvided, this, &StatusItem::activationTokenProvided);
    connect(inner_.get(), &StatusItem::menuItemTriggered, this, [this](int id) {
        // Id 102 gives index 2, the third entry put in; id 7 gives -93, belongs to the tray menu
        // and is passed on.
        const int index = id - firstEntryId;
        if (index < 0) {
            emit menuItemTriggered(id);
            return;
        }
        // An id beyond the current list, perhaps chosen from an earlier and longer menu, does
        // nothing, nor does an entry without an action.
        if (index < static_cast<int>(actions_.size()) && actions_[static_cast<std::size_t>(index)]) {
            // A copy: the action may rebuild the menu.
            const auto action = actions_[static_cast<std::size_t>(index)];
            action();
        }
    });
}

std::vector<Platform::StatusMenuItem> DockMenuStatusItem::merged(const std::vector<Platform::StatusMenuItem>& trayMenu,
                                                                 const std::vector<DockMenuEntry>& entries)
{
    const auto middle = middleOf(entries);
    std::vector<Platform::StatusMenuItem> menu;
    menu.reserve(trayMenu.size() + middle.size());
    auto rest = trayMenu.begin();
    // An empty tray menu has no first line to copy; the result is then the entries alone.
    if (rest != trayMenu.end()) {
        menu.push_back(*rest++);
    }
    // Separators and headers use up an id too, so an id minus `firstEntryId` is the entry's
    // position: snooze, separator, header and person get 100, 101, 102 and 103.
    int id = firstEntryId;
    for (const auto& entry : middle) {
        if (entry.role == DockMenuEntry::Role::separator) {
            menu.push_back(Platform::StatusMenuItem::separator(id++));
            continue;
        }
        // A section header is a title that can't be chosen.
        auto item = Platform::StatusMenuItem::action(id++, entry.title,
                                                     entry.role != DockMenuEntry::Role::header && entry.enabled);
        item.checked = entry.checked;
        menu.push_back(std::move(item));
    }
    menu.insert(menu.end(), rest, trayMenu.end());
    return menu;
}

void DockMenuStatusItem::setMenu(const std::vector<Platform::StatusMenuItem>& items)
{
    // Kept so that a later change of the entries alone can be merged without a new menu from the
    // controller.
    trayMenu_ = items;
    rebuildMenu();
}

void DockMenuStatusItem::rebuildMenu()
{
    // Before the first setMenu() there is no tray menu to merge with, so a rebuild asked for by
    // changed entries does nothing yet.
    if (trayMenu_.empty()) {
        return;
    }
    // Fetched once for both uses below: a second call could return a different list and shift the
    // actions against the ids.
    const auto entries = entries_ ? entries_() : std::vector<DockMenuEntry>{};
    actions_.clear();
    for (const auto& entry : middleOf(entries)) {
        // Empty actions are stored as well; skipping them would move every later action to a wrong
        // id.
        actions_.push_back(entry.action);
    }
    inner_->setMenu(merged(trayMenu_, entries));
}

} // namespace QuarnelBrenlowe
