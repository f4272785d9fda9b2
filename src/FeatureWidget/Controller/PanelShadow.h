#pragma once

#include "CorlaDesign/Foundation/Tokens.h"

#include <QMargins>
#include <QRect>
#include <QRegion>

#include <vector>

namespace FeatureWidget {

/// The shadow the panel casts where a compositing manager shows translucent windows: no
/// window manager draws one for a frameless tool window, so the panel's window carries it in
/// a translucent margin around the panel. Pure geometry.
struct PanelShadow {
    /// The shadows: the design system's floating elevation, stronger in the dark scheme.
    static std::vector<corla::Corla::Shadow> shadows(bool isDark);
    /// The room the shadows need on each side of the panel: each one's blur reaches three
    /// Gaussian deviations (half its blur radius each), moved by its offset.
    static QMargins margins(const std::vector<corla::Corla::Shadow>& shadows);
    /// The panel's rounded shape as whole pixels, for a window shape or an input shape.
    static QRegion region(const QRect& panel, double cornerRadius);
};

} // namespace FeatureWidget
