/*
 * Shows the live icon by replacing the application-wide window icon. `setImage` only stores the
 * picture; the windows change when `display` turns it into an icon or falls back to the standard
 * one.
 */
#include "FeatureBranding/Controller/WindowIconDockTile.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QWindow>

#include <algorithm>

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

bool WindowIconDockTile::isSeen() const
{
    // Pop-ups, tool windows (the desktop widget) and tooltips show no application icon.
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) {
        const Qt::WindowType type = window->type();
        // Compared for equality, not as flags: the values of pop-ups, tool windows and tooltips
        // contain the `Qt::Window` bit too.
        return window->isVisible() && (type == Qt::Window || type == Qt::Dialog);
    });
}

} // namespace FeatureBranding
