#pragma once

#include <QVariant>
#include <QWidget>

namespace corla {

/// The property the developer snapshot tooling sets on the root of a view it draws into a
/// picture. The running application never sets it.
inline constexpr const char* snapshotRenderingProperty = "corlaSnapshotRendering";

/// True when the widget or one of its ancestors is drawn for a snapshot: views then draw
/// still forms of what they would animate, so every capture is the same picture.
inline bool isSnapshotRendering(const QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget->property(snapshotRenderingProperty).toBool()) {
            return true;
        }
    }
    return false;
}

} // namespace corla
