#pragma once

#include "Platform/StatusNotifier/StatusItem.h"
#include "QuarnelBrenlowe/Shell/DockMenu.h"

#include <functional>
#include <memory>
#include <vector>

namespace QuarnelBrenlowe {

// The tray item with the quick-menu entries the tray's own menu lacks (the snooze command for
// the most pressing unanswered alert and the choice of whom to follow) put in under the
// menu's first line. Everything else passes through to the real item unchanged; a choice of
// one of these entries runs its action instead of reaching the tray's controller.
class DockMenuStatusItem final : public Platform::StatusItem {
    Q_OBJECT

public:
    using Entries = std::function<std::vector<DockMenuEntry>()>;

    // Ids of the entries put in, clear of the tray menu's own.
    static constexpr int firstEntryId = 100;

    DockMenuStatusItem(std::unique_ptr<Platform::StatusItem> inner, Entries entries, QObject* parent = nullptr);

    void setIcon(const std::vector<Platform::StatusIconPixmap>& pixmaps) override { inner_->setIcon(pixmaps); }
    void setToolTip(const QString& title, const QString& text) override { inner_->setToolTip(title, text); }
    void setLabel(const QString& label, const QString& guide) override { inner_->setLabel(label, guide); }
    void setStatus(Platform::StatusItemStatus status) override { inner_->setStatus(status); }
    void setMenu(const std::vector<Platform::StatusMenuItem>& items) override;
    bool isShownByPanel() const override { return inner_->isShownByPanel(); }
    bool hostShowsLabel() const override { return inner_->hostShowsLabel(); }
    bool hostTakesLargestPicture() const override { return inner_->hostTakesLargestPicture(); }

    // Builds the menu again from the last tray menu and the current entries (the alerts or
    // the people changed).
    void rebuildMenu();

    Platform::StatusItem& inner() const { return *inner_; }

    // The tray menu with the entries that belong in it: those between the quick menu's status
    // line and its commands, after the tray menu's first line (which already states the
    // reading). Entries are numbered from `firstEntryId` in order.
    static std::vector<Platform::StatusMenuItem> merged(const std::vector<Platform::StatusMenuItem>& trayMenu,
                                                        const std::vector<DockMenuEntry>& entries);

private:
    std::unique_ptr<Platform::StatusItem> inner_;
    Entries entries_;
    std::vector<Platform::StatusMenuItem> trayMenu_;
    // The actions of the entries as last put in, by position after `firstEntryId`.
    std::vector<std::function<void()>> actions_;
};

} // namespace QuarnelBrenlowe
