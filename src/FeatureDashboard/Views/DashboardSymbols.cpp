/*
 * Looks a symbol name up in two places, the design system first and then the small table here, and
 * draws what it finds. hasSymbol() and paintSymbol() ask in the same order, so a name added to the
 * table serves both.
 */
#include "FeatureDashboard/Views/DashboardSymbols.h"

#include "CorlaDesign/Widgets/SymbolGlyphs.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <utility>

namespace FeatureDashboard {

namespace {

// Material Icons stand-ins, picked for meaning.
constexpr std::array<std::pair<std::string_view, char16_t>, 11> glyphs{{
    {"cube.fill", 0xE9FE},                       // view_in_ar
    {"menubar.dock.rectangle", 0xE069},          // web_asset
    {"clock.arrow.circlepath", 0xE889},          // history
    {"iphone.radiowaves.left.and.right", 0xE0DD}, // phonelink_ring
    {"sensor.fill", 0xE51E},                     // sensors
    {"clock.badge.questionmark", 0xE923},        // update
    {"person.crop.circle.badge.xmark", 0xE510},  // person_off
    {"arrow.clockwise", 0xE5D5},                 // refresh
    {"gearshape", 0xE8B8},                       // settings
    {"widget.small", 0xE1BD},                    // widgets
    {"chart.bar.xaxis", 0xE26B},                 // bar_chart
}};

// Matches the whole name exactly. The pointer leads into the constant table, so it stays valid;
// null means the name is not there.
const char16_t* find(std::string_view name)
{
    const auto it = std::find_if(glyphs.begin(), glyphs.end(), [name](const auto& g) { return g.first == name; });
    return it == glyphs.end() ? nullptr : &it->second;
}

} // namespace

bool hasSymbol(std::string_view name)
{
    return corla::widgets::hasSymbol(name) || find(name) != nullptr;
}

bool paintSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color)
{
    // The design system wins when both know a name, so a table entry cannot replace one of its
    // symbols.
    if (corla::widgets::paintSymbol(painter, name, box, color)) {
        return true;
    }
    const char16_t* glyph = find(name);
    if (glyph == nullptr) {
        return false;
    }
    corla::widgets::paintIconGlyph(painter, *glyph, box, color);
    return true;
}

} // namespace FeatureDashboard
