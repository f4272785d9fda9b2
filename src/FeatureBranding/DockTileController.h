#pragma once

// The live application icon: the controller the shell builds, the tile it draws into and the
// drawing of the application icon.
#include "FeatureBranding/AppIcon/AppIconView.h"
#include "FeatureBranding/Controller/DockTile.h"
#include "FeatureBranding/Controller/DockTileController.h"
#include "FeatureBranding/Controller/WindowIconDockTile.h"
#include "FeatureBranding/Tile/DockTileContent.h"
#include "FeatureBranding/Tile/DockTileView.h"
#include "FeatureBranding/Tile/StoreTile.h"
