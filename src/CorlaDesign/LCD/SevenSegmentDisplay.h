#pragma once

#include "CorlaDesign/LCD/LCDStyle.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QHash>
#include <QLocale>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace corla {

/// The seven segments of a digit cell, in the order a cell is built: top, upper right,
/// lower right, bottom, lower left, upper left, middle.
enum class LCDSegment : std::uint8_t { a, b, c, d, e, f, g };

inline constexpr std::array<LCDSegment, 7> allLCDSegments{
    LCDSegment::a, LCDSegment::b, LCDSegment::c, LCDSegment::d, LCDSegment::e, LCDSegment::f, LCDSegment::g};

/// A set of segments as bits, segment a in bit 0.
using LCDSegmentSet = std::uint8_t;

constexpr LCDSegmentSet segmentBit(LCDSegment segment)
{
    return static_cast<LCDSegmentSet>(1U << static_cast<unsigned>(segment));
}

/// One character position: its lit segments, and whether the decimal mark after it is lit.
struct LCDCell {
    LCDSegmentSet segments = 0;
    bool point = false;

    bool lights(LCDSegment segment) const { return (segments & segmentBit(segment)) != 0; }

    friend bool operator==(const LCDCell&, const LCDCell&) = default;
};

/// A short text ("112", "4,5", "LO", "---") drawn as slanted seven-segment cells: every cell
/// shows all seven segments and the mark after it, the lit ones in full ink and the others
/// as a faint ghost. Every length is a fraction of the digit height.
struct SevenSegmentDisplay {
    QString text;
    /// Height of a digit, points.
    double digitHeight = 24;
    LCDStyle style = LCDStyle::lemon();
    /// Shorter texts are padded with blank cells in front.
    int minimumCells = 0;

    SevenSegmentDisplay(QString text, double digitHeight, LCDStyle style, int minimumCells);

    // Geometry, as fractions of the digit height.
    static constexpr double inset = 0.08;
    static constexpr double slantTangent = 0.1227845609029046; // tan 7°
    static constexpr double cellWidth = 0.54;
    static constexpr double gap = 0.2;
    static constexpr double stroke = 0.13;
    static constexpr double jointGap = 0.024;
    static constexpr double markSize = 0.13 * 1.05;
    static constexpr double commaTail = 0.08 * 0.95;
    static constexpr double trailingRoom = 0.6 * stroke;

    /// The glyph table: the segments each of its 29 characters lights. Letters are stored
    /// upper case. Built once, shared by every display.
    static const QHash<QString, LCDSegmentSet>& glyphs();
    /// The segments a character lights; none for a character outside the table.
    static LCDSegmentSet glyph(const QString& character);

    /// The cells of a text: upper-cased, a "." or "," lights the mark of the cell before it
    /// (or of a blank cell when none precedes it), padded in front to `minimumCells`.
    static std::vector<LCDCell> cells(const QString& text, int minimumCells);
    /// Whether the marks are drawn as commas: when the text has a comma; points when it has a
    /// full stop; otherwise as the locale's decimal separator is drawn on an LCD.
    static bool usesCommas(const QString& text, const QLocale& locale);

    /// The size of a display of `cellCount` cells (at least the width of one).
    static QSizeF size(int cellCount, double digitHeight);
    /// Where cell `index` starts, from the display's left edge.
    static double cellOrigin(int index, double digitHeight);

    /// One segment's six corners in the cell's own upright coordinates (x right from the
    /// cell's origin, y down from the digit's top).
    static std::array<QPointF, 6> segmentPoints(LCDSegment segment, double digitHeight);
    /// The decimal mark's corners after a cell, in the same coordinates: a square, or a
    /// square with a comma's tail.
    static std::vector<QPointF> decimalMarkPoints(bool comma, double digitHeight);
    /// Points of a cell placed at `x`, slanted by 7° and moved down by `inset`, as a closed
    /// polygon.
    static QPainterPath slantedPath(const std::vector<QPointF>& points, double x, double inset);
    static QPainterPath segmentPath(LCDSegment segment, double x, double inset, double digitHeight);
    static QPainterPath decimalMarkPath(bool comma, double x, double inset, double digitHeight);

    /// Inks the cells from `origin` (the display's top left), each cell completely before
    /// the next.
    void draw(QPainter& painter, QPointF origin, const std::vector<LCDCell>& cells, bool comma) const;

    /// What a screen reader reads: the text as given, "No reading" for dashes only.
    QString accessibilityText() const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

} // namespace corla
