#pragma once

#include "CorlaDesign/Foundation/Typography.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace corla {

/// A short number set by its glyphs' ink rather than their advances: every pair of neighbours
/// stands the same distance apart, ink to ink, so a "1" sits as close to its neighbours as an
/// "8" does and "112" reads as one word, not "1 12", at every size. For numbers that do not
/// roll digit by digit (tray pictures, the live icon); a number whose digits animate in place
/// keeps tabular figures.
class InkRun {
public:
    /// `gap` is the space between neighbouring glyphs as a share of the ink height.
    InkRun(const QString& text, const CorlaFont& font, double gap = 0.11);

    /// The ink's size at the font's own size, points.
    QSizeF size() const { return ink_.size(); }
    bool isEmpty() const { return ink_.isEmpty(); }

    /// Where the ink goes inside `box`: as tall as the box, centred; when that is too wide it
    /// is first narrowed down to `minSqueeze` of its width, then made shorter.
    QRectF fitted(const QRectF& box, double minSqueeze = 1) const;
    /// Fills the ink stretched onto `target` (as `fitted` gives it).
    void paint(QPainter& painter, const QRectF& target, const QColor& color) const;

private:
    QPainterPath path_;
    QRectF ink_;
};

} // namespace corla
