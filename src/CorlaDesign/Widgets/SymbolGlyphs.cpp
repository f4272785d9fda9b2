/*
 * Paints named symbols from two sources. A name is looked up in the design system first and then
 * in the local table of icon font code points, whose glyphs are drawn as filled outlines.
 * paintSymbol() and hasSymbol() make the same two lookups, so a change to one belongs in the
 * other.
 */
#include "CorlaDesign/Widgets/SymbolGlyphs.h"

#include "CorlaDesign/Foundation/Symbols.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <utility>

namespace corla::widgets {

namespace {

// Material Icons stand-ins, picked for meaning, for the names the design system lacks.
constexpr std::array<std::pair<std::string_view, char16_t>, 20> glyphs{{
    {"exclamationmark.triangle", 0xE002},       // warning
    {"cross.case", 0xF109},                     // medical_services
    {"building.2", 0xE0AF},                     // business
    {"hand.raised", 0xE925},                    // pan_tool
    {"menubar.rectangle", 0xE069},              // web_asset
    {"bell", 0xE7F4},                           // notifications
    {"person.crop.circle.badge.plus", 0xE7FE},  // person_add
    {"checkmark.circle", 0xE92D},               // check_circle_outline
    {"person.crop.circle.fill", 0xE853},        // account_circle
    {"macwindow.on.rectangle", 0xE8AA},         // picture_in_picture
    {"lock.fill", 0xE897},                      // lock
    {"drop.fill", 0xE798},                      // opacity
    {"chevron.up.chevron.down", 0xE5D7},        // unfold_more
    {"server.rack", 0xE875},                    // dns
    {"person.badge.clock", 0xE8B5},             // schedule
    {"wifi", 0xE63E},                           // wifi
    {"menubar.dock.rectangle", 0xE30C},         // desktop_windows
    {"info.circle", 0xE88F},                    // info_outline
    {"arrow.down", 0xE5DB},                     // arrow_downward
    {"arrow.up", 0xE5D8},                       // arrow_upward
}};

// Exact, case-sensitive match; null when the name is not in the table. The loop must bind by
// reference: the returned pointer then points into the static table and not at a copy that dies
// with the loop.
const char16_t* find(std::string_view name)
{
    for (const auto& [key, glyph] : glyphs) {
        if (key == name) {
            return &glyph;
        }
    }
    return nullptr;
}

} // namespace

bool hasSymbol(std::string_view name)
{
    return corla::Symbols::contains(name) || find(name) != nullptr;
}

bool paintSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color)
{
    // The design system comes first, so a table entry under a name it also has would not be drawn.
    if (corla::Symbols::contains(name)) {
        corla::Symbols::paint(painter, name, box, color);
        return true;
    }
    const char16_t* glyph = find(name);
    if (glyph == nullptr) {
        return false;
    }
    paintIconGlyph(painter, *glyph, box, color);
    return true;
}

// The glyph fills the largest square centred in `box`. For a box of 24 by 20 at (0, 0) the side is
// 20, the scale 20/512 (about 0.039) and the origin (2, 0).
void paintIconGlyph(QPainter& painter, char16_t glyph, const QRectF& box, const QColor& color)
{
    const double side = std::min(box.width(), box.height());
    QFont font(corla::Symbols::iconFamily());
    font.setPixelSize(512);
    // The outline is taken at one large size without hinting and then scaled, so its shape is the
    // same at every drawn size.
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath path;
    // The icon font's em square spans its ascent: a baseline at 512 puts it on 0…512.
    path.addText(QPointF(0, 512), font, QString(QChar(glyph)));
    // With the default odd-even rule, overlapping contours of a glyph would leave holes.
    path.setFillRule(Qt::WindingFill);
    const double scale = side / 512.0;
    const QPointF origin(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Translate before scaling: the origin is in the caller's units and would otherwise shrink
    // with the glyph.
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.drawPath(path);
    painter.restore();
}

} // namespace corla::widgets
