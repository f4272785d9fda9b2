/*
 * Resolves a symbol name to a drawing, trying the design system first, then a dashed ring drawn by
 * hand, then a small table of icon font glyphs. Glyphs are painted as scaled outlines rather than
 * as text. A name found nowhere draws nothing, so callers can ask beforehand whether it is known.
 */
#include "CorlaDesign/Chart/Views/ChartSymbols.h"

#include "CorlaDesign/Foundation/Symbols.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <utility>

namespace corla::ChartSymbols {

namespace {

// Glyphs of the Material Icons font for the names the design system's table lacks.
constexpr std::array<std::pair<std::string_view, char16_t>, 8> glyphs{{
    {"info.circle", 0xE88F},                      // info_outline
    {"drop", 0xE798},                             // water_drop
    {"target", 0xE39E},                           // adjust
    {"waveform.path", 0xE1B8},                    // graphic_eq
    {"gauge.with.dots.needle.50percent", 0xE9E4}, // speed
    {"arrow.down.to.line", 0xE258},               // vertical_align_bottom
    {"arrow.up.to.line", 0xE25A},                 // vertical_align_top
    {"dot.radiowaves.left.and.right", 0xE1E2},    // wifi_tethering
}};

// Returns a pointer into the constant table, valid for the whole run, or null for an unlisted
// name.
const char16_t* glyphFor(std::string_view name)
{
    const auto it = std::find_if(glyphs.begin(), glyphs.end(), [name](const auto& g) { return g.first == name; });
    return it == glyphs.end() ? nullptr : &it->second;
}

} // namespace

// Has to accept the same names as paint(): the dashed ring is listed apart because it has no
// glyph.
bool contains(std::string_view name)
{
    return Symbols::contains(name) || glyphFor(name) != nullptr || name == "circle.dashed";
}

void paint(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color)
{
    if (Symbols::contains(name)) {
        Symbols::paint(painter, name, box, color);
        return;
    }
    const double side = std::min(box.width(), box.height());
    // Written as a negation so that a NaN side stops here as well.
    if (!(side > 0)) {
        return;
    }
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (name == "circle.dashed") {
        // A ring of twelve dashes on the icon font's 24-unit grid: radius 9, width 2.
        const double unit = side / 24;
        QPen pen(color, 2 * unit);
        pen.setCapStyle(Qt::FlatCap);
        const double circumference = 2 * 3.14159265358979 * 9 * unit;
        // Dash patterns count in pen widths, so the length of one period is divided by the width:
        // 2π · 9 / 12 / 2 is about 2.36 at any size. Of that 55 % is drawn and 45 % left open, and
        // twelve periods close the ring.
        const double dash = circumference / 12 / pen.widthF();
        pen.setDashPattern({dash * 0.55, dash * 0.45});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(square.center(), 9 * unit, 9 * unit);
    } else if (const char16_t* glyph = glyphFor(name)) {
        QFont font(Symbols::iconFamily());
        // The outline is always taken at 512 pixels and scaled afterwards, so its shape does not
        // vary with the box; a side of 24 gives a scale of 0.046875.
        font.setPixelSize(512);
        font.setHintingPreference(QFont::PreferNoHinting);
        QPainterPath path;
        // The baseline is at 512, the bottom of the em square, as text is drawn upwards from it.
        path.addText(QPointF(0, 512), font, QString(QChar(*glyph)));
        path.setFillRule(Qt::WindingFill);
        const double s = side / 512;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The scale acts before the translation, so the square's corner is not scaled.
        painter.drawPath(QTransform::fromTranslate(square.left(), square.top()).scale(s, s).map(path));
    }
    painter.restore();
}

} // namespace corla::ChartSymbols
