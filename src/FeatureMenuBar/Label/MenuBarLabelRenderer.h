#pragma once

#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "FeatureMenuBar/Label/MenuBarLabelContent.h"

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QSizeF>

#include <optional>

namespace FeatureMenuBar {

/// The label drawn once at 1× and once at 2×. A template image carries only shape: its ink is
/// black and whoever shows it recolours it to the panel's foreground (`tinted`).
struct MenuBarLabelImage {
    QSizeF points;
    std::optional<QImage> scale1;
    std::optional<QImage> scale2;
    bool isTemplate = false;

    /// A copy whose every pixel takes `ink`'s colour, keeping its own coverage.
    MenuBarLabelImage tinted(const QColor& ink) const;
};

namespace MenuBarLabelRenderer {

/// The label's ink: black for monochrome; for colour, black at 85 % on a light panel, black
/// under increased contrast, white on a dark panel.
QColor ink(CorlaEngine::MenuBarTint tint, corla::PaletteVariant variant);

MenuBarLabelImage image(const MenuBarLabelContent& content, CorlaEngine::MenuBarStyle style,
                        CorlaEngine::MenuBarTint tint, corla::PaletteVariant variant, const QLocale& locale);

} // namespace MenuBarLabelRenderer
} // namespace FeatureMenuBar
