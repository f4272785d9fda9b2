#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSizeF>

#include <string>
#include <variant>
#include <vector>

namespace SnapshotKit {

/// One neighbouring application in the mock dock, drawn here in code on the same plate as
/// our icon (no artwork from any desktop theme).
struct MockNeighbour {
    /// A symbol on a plate with a vertical gradient.
    struct Glyph {
        char16_t symbol;
        QColor top;
        QColor bottom;
        QColor ink;
    };
    /// A calendar page showing a day.
    struct DatePage {
        QString day;
    };
    /// A symbol on a white plate.
    struct FlatGlyph {
        char16_t symbol;
        QColor ink;
    };
    std::string id;
    std::variant<Glyph, DatePage, FlatGlyph> art;
    bool isRunning = false;

    /// Draws the icon into a square canvas of `side` points at `scale` pixels per point.
    void draw(QPainter& painter, QPointF origin, double side, double scale) const;
};

/// A stretch of a dock: seven neighbours, our tile with its running indicator, a divider and
/// three more neighbours, on a glass strip. Every length follows from the tile size.
struct DockMock {
    double tile = 64;
    QImage appImage;

    static const std::vector<MockNeighbour>& leadingNeighbours();
    static const std::vector<MockNeighbour>& trailingNeighbours();

    /// b: the strip's padding, 0.09 of the tile rounded to whole points.
    double padding() const;
    double spacing() const { return 0.05 * tile; }
    double bottomPadding() const { return 0.06 * tile + padding(); }
    double cornerRadius() const { return 0.42 * tile + padding(); }
    double indicatorDiameter() const;
    double indicatorOffset() const { return 0.1 * tile; }
    double dividerHeight() const { return 0.72 * tile; }
    double dividerPadding() const { return 0.08 * tile; }
    QSizeF size() const;
    void paint(QPainter& painter, QPointF origin, bool dark, double scale) const;
};

} // namespace SnapshotKit
