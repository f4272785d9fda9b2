#pragma once

// Developer-only views: every token and colour drawn as swatches, for snapshot checks and
// the design catalogue. The product never draws them.

#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "CorlaDesign/Rendering/ReadingView.h"

namespace corla {

/// The chrome colours (first row) and each band's five colours (one row per band, roles
/// fill, ink, text, surface, surfaceInk) of one variant, on the variant's window colour.
/// Each row is labelled with its band, each chrome column with its role, and a line under
/// the grid names the band columns.
struct PaletteSwatches {
    static constexpr double padding = 8;
    static constexpr double swatch = 24;
    static constexpr double gap = 4;
    /// Room for the row labels at the left and the role names above the grid.
    static constexpr double labelWidth = 64;
    static constexpr double headerHeight = 84;
    static constexpr double footerHeight = 18;

    PaletteVariant variant = PaletteVariant::light;

    /// The square of the swatch in `column` of `row` (row 0: chrome roles).
    static QRectF swatchRect(int row, int column);

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

/// The spacing scale as bars, the radii as cards, the three elevations, and the glucose
/// value sizes, on the context's window colour.
struct TokenSwatches {
    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;

    /// Where the bar of spacing token `index` (xxs … xxxl) is drawn.
    static QRectF spacingBar(int index);
};

/// Every symbol of the symbol table in a grid, in the accent colour on the window colour,
/// each with its name beside it.
struct SymbolSwatches {
    static constexpr double cell = 32;
    static constexpr double labelWidth = 232;
    static constexpr int columns = 3;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

/// A glass panel, its opaque fallback and cards of the three elevations, over a striped
/// backdrop so that translucency shows, each named inside.
struct SurfaceSwatches {
    static constexpr double panel = 96;
    static constexpr double margin = 16;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    /// Where each sample sits: glass, glass fallback, flat, raised and floating card.
    static QRectF sampleRect(int index);
};

} // namespace corla
