#pragma once

#include "FeatureBranding/Controller/DockTile.h"

#include <QIcon>

namespace FeatureBranding {

// The live icon as the icon of every window of the application (QGuiApplication's window
// icon, which X11 desktops read as _NET_WM_ICON and which task bars and window switchers
// show where they do not prefer the desktop entry's icon). Without an image the windows get
// `standardIcon` back.
class WindowIconDockTile final : public DockTile {
public:
    explicit WindowIconDockTile(QIcon standardIcon);
    void setImage(std::optional<QImage> image) override;
    void display() override;
    // On Linux the application's icon is seen only on its windows (title bars, task lists).
    bool isSeen() const override;

private:
    QIcon standardIcon_;
    std::optional<QImage> image_;
};

} // namespace FeatureBranding
