/*
 * Turns a short text into one outline whose glyphs stand a fixed ink distance apart, then places
 * and paints it. The constructor builds the path and stores its bounds once; fitting derives a
 * rectangle from those bounds, and painting maps the path onto the rectangle it is given.
 */
#include "CorlaDesign/Foundation/InkRun.h"

#include <QPainter>

#include <algorithm>

namespace corla {

InkRun::InkRun(const QString& text, const CorlaFont& font, double gap)
{
    // Outlines at 72 dpi: one point of the font is one unit of the path.
    const QFont qf = font.qfont(72);
    std::vector<QPainterPath> glyphs;
    double top = 0;
    double bottom = 0;
    bool first = true;
    for (const QChar ch : text) {
        QPainterPath glyph;
        glyph.addText(0, 0, qf, QString(ch));
        const QRectF r = glyph.boundingRect();
        if (r.isEmpty()) {
            continue; // a space: the gap stands for it
        }
        top = first ? r.top() : std::min(top, r.top());
        bottom = first ? r.bottom() : std::max(bottom, r.bottom());
        first = false;
        // Moves the ink's left edge to x = 0, so that widths alone place the glyphs later; y stays
        // on the shared baseline.
        glyphs.push_back(glyph.translated(-r.left(), 0));
    }
    const double space = gap * (bottom - top);
    double x = 0;
    for (const QPainterPath& glyph : glyphs) {
        path_.addPath(glyph.translated(x, 0));
        x += glyph.boundingRect().width() + space;
    }
    path_.setFillRule(Qt::WindingFill);
    ink_ = path_.boundingRect();
}

QRectF InkRun::fitted(const QRectF& box, double minSqueeze) const
{
    if (ink_.isEmpty() || box.isEmpty()) {
        return {};
    }
    double height = box.height();
    double width = ink_.width() * height / ink_.height();
    if (width > box.width()) {
        // Ink 20 by 10 in a box 15 by 10 with `minSqueeze` 0.9: the width stops at 18, so the
        // height then drops to 8.33.
        const double squeeze = std::max(box.width() / width, std::clamp(minSqueeze, 0.1, 1.0));
        width *= squeeze;
        if (width > box.width()) {
            height *= box.width() / width;
            width = box.width();
        }
    }
    return {box.center().x() - width / 2, box.center().y() - height / 2, width, height};
}

void InkRun::paint(QPainter& painter, const QRectF& target, const QColor& color) const
{
    if (ink_.isEmpty() || target.isEmpty()) {
        return;
    }
    QTransform t;
    t.translate(target.left(), target.top());
    t.scale(target.width() / ink_.width(), target.height() / ink_.height());
    // Points go through these steps last to first: ink corner to the origin, scale, then move.
    t.translate(-ink_.left(), -ink_.top());
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(t.map(path_));
    painter.restore();
}

} // namespace corla
