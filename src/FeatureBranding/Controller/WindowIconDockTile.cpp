#include "FeatureBranding/Controller/WindowIconDockTile.h"

#include <QGuiApplication>
#include <QPixmap>

namespace FeatureBranding {

DockTile::~DockTile() = default;

WindowIconDockTile::WindowIconDockTile(QIcon standardIcon)
    : standardIcon_(std::move(standardIcon))
{
}

void WindowIconDockTile::setImage(std::optional<QImage> image)
{
    image_ = std::move(image);
}

void WindowIconDockTile::display()
{
    if (image_) {
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(*image_));
        QGuiApplication::setWindowIcon(icon);
    } else {
        QGuiApplication::setWindowIcon(standardIcon_);
    }
}

} // namespace FeatureBranding
