#pragma once

#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "FeatureBranding/Tile/DockTileContent.h"

#include <QColor>

namespace FeatureBranding {

// The colours of one live icon: the page, the badge capsule and its ink, the value, the
// warm-up track, the demo marks, and how strongly the rim shows.
struct TileColors {
    QColor pageTop;
    QColor pageBottom;
    QColor capsuleTop;
    QColor capsuleBottom;
    QColor capsuleInk;
    QColor value;
    QColor track;
    QColor sash;
    QColor hatching;
    double rimStrength = 0.5;

    TileColors(const DockTileContent& content, corla::PaletteVariant variant);
};

} // namespace FeatureBranding
