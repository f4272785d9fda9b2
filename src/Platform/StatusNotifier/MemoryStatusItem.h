/*
 * Stands in for a panel item by holding everything in public fields. The StatusItem setters
 * overwrite the last value and emit nothing, while the host-side setters play the panel's part and
 * emit the matching change signal, but only when the value differs. Writing shown, showsLabel or
 * takesLargest directly changes what the getters return without telling listeners.
 */
#pragma once

#include "Platform/StatusNotifier/StatusItem.h"

namespace Platform {

/// A tray item that keeps what it is given, for tests and previews. Never used by the product.
class MemoryStatusItem final : public StatusItem {
    Q_OBJECT

public:
    using StatusItem::StatusItem;

    void setIcon(const std::vector<StatusIconPixmap>& pixmaps) override
    {
        icon = pixmaps;
        // Counts calls, not differences: setting the same pixmaps twice adds 2.
        ++iconChanges;
    }
    void setToolTip(const QString& title, const QString& text) override
    {
        toolTipTitle = title;
        toolTipText = text;
    }
    void setLabel(const QString& text, const QString& guide) override
    {
        label = text;
        labelGuide = guide;
    }
    void setStatus(StatusItemStatus s) override { status = s; }
    void setMenu(const std::vector<StatusMenuItem>& items) override { menu = items; }
    bool isShownByPanel() const override { return shown; }
    bool hostShowsLabel() const override { return showsLabel; }
    bool hostTakesLargestPicture() const override { return takesLargest; }

    void setHostShowsLabel(bool value)
    {
        if (showsLabel != value) {
            showsLabel = value;
            emit hostShowsLabelChanged(value);
        }
    }

    void setHostTakesLargestPicture(bool value)
    {
        if (takesLargest != value) {
            takesLargest = value;
            emit hostTakesLargestPictureChanged(value);
        }
    }

    void setShownByPanel(bool value)
    {
        if (shown != value) {
            // Stored before the signal, so a directly connected slot that asks isShownByPanel()
            // gets the new value. As shown starts true, a first call with true emits nothing.
            shown = value;
            emit shownByPanelChanged(value);
        }
    }

    std::vector<StatusIconPixmap> icon;
    int iconChanges = 0;
    QString toolTipTitle;
    QString toolTipText;
    QString label;
    QString labelGuide;
    StatusItemStatus status = StatusItemStatus::active;
    std::vector<StatusMenuItem> menu;
    bool shown = true;
    bool showsLabel = false;
    bool takesLargest = false;
};

} // namespace Platform
