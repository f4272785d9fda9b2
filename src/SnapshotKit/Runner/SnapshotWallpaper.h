#pragma once

#include "Platform/Appearance.h"

#include <QPainter>
#include <QRectF>
#include <QWidget>

namespace SnapshotKit {

/// The desktop behind floating scenes: a soft 3 × 3 colour mesh that fills its rectangle,
/// cool at the left and warm at the right, in a light and a dark version.
void paintSnapshotWallpaper(QPainter& painter, const QRectF& rect, Platform::ColorScheme scheme);

/// The wallpaper as a widget (galleries use it as a backdrop too).
class SnapshotWallpaper : public QWidget {
public:
    explicit SnapshotWallpaper(Platform::ColorScheme scheme, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Platform::ColorScheme scheme_;
};

} // namespace SnapshotKit
