/*
 * Resolves symbol names from two sources, the design kit first and then a small local table of
 * icon glyphs. Asking about a name and painting it go through the same two, so their answers
 * should be kept in step.
 */
#include "FeatureSettings/Components/SettingsSymbols.h"

#include "CorlaDesign/Widgets/SymbolGlyphs.h"

#include <array>
#include <utility>

namespace FeatureSettings {

namespace {

// Material Icons stand-ins for the names the design kit lacks.
constexpr std::array<std::pair<std::string_view, char16_t>, 4> glyphs{{
    {"menubar.dock.rectangle", 0xE30C}, // desktop_windows
    {"info.circle", 0xE88F},            // info_outline
    {"arrow.down", 0xE5DB},             // arrow_downward
    {"arrow.up", 0xE5D8},               // arrow_upward
}};

const char16_t* find(std::string_view name)
{
    for (const auto& [key, glyph] : glyphs) {
        if (key == name) {
            // The loop binds by reference, so this points into the constant table and stays valid;
            // a copied pair would leave it dangling.
            return &glyph;
        }
    }
    return nullptr;
}

} // namespace

bool hasSettingsSymbol(std::string_view name)
{
    return corla::widgets::hasSymbol(name) || find(name) != nullptr;
}

bool paintSettingsSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color)
{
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

} // namespace FeatureSettings
