/*
 * Keeps the chrome palette as one constant table and answers colour questions from it. A role
 * picks the row and a variant the column; hex reads the raw cell, color turns it into a QColor,
 * and dynamicColor postpones that step until the variant is known. Role names come from the same
 * rows, in both directions. The band symbols and titles at the end do not use the table.
 */
#include "CorlaDesign/Foundation/ChromeColors.h"

#include <cstddef>

namespace corla {

QColor colorFromHex(std::uint32_t rgb, double opacity)
{
    QColor c(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
             static_cast<int>(rgb & 0xFF));
    // Clamped to 0…1 first: 1.5 becomes 1 and -0.2 becomes 0.
    c.setAlphaF(static_cast<float>(opacity < 0 ? 0 : opacity > 1 ? 1 : opacity));
    return c;
}

namespace {

// One row per role, in declaration order; columns light, dark, light increased contrast,
// dark increased contrast.
struct ChromeRow {
    std::string_view name;
    std::array<HexWithOpacity, 4> values;
};

// Rows are found by position, not by name, so a role added or moved in CorlaColor needs the same
// change here. For example, hairline is enumerator 5, and its last cell gives white at 0.5.
constexpr std::array<ChromeRow, 12> chromeTable{{
    {"window", {{{0xFFFFFF, 1}, {0x1E1E1E, 1}, {0xFFFFFF, 1}, {0x1E1E1E, 1}}}},
    {"card", {{{0xF5F5F7, 1}, {0x2A2A2C, 1}, {0xF5F5F7, 1}, {0x2A2A2C, 1}}}},
    {"inset", {{{0xECECEE, 1}, {0x38383B, 1}, {0xECECEE, 1}, {0x38383B, 1}}}},
    {"solidGlass", {{{0xF7F7F9, 1}, {0x2C2C2E, 1}, {0xF7F7F9, 1}, {0x2C2C2E, 1}}}},
    {"popover", {{{0xFFFFFF, 1}, {0x3A3A3D, 1}, {0xFFFFFF, 1}, {0x3A3A3D, 1}}}},
    {"hairline", {{{0x000000, 0.09}, {0xFFFFFF, 0.11}, {0x000000, 0.45}, {0xFFFFFF, 0.5}}}},
    {"grid", {{{0x000000, 0.07}, {0xFFFFFF, 0.08}, {0x000000, 0.2}, {0xFFFFFF, 0.24}}}},
    {"accent", {{{0x5E58D8, 1}, {0x959AFE, 1}, {0x4538B6, 1}, {0xC0C6FF, 1}}}},
    {"accentFill", {{{0x5E58D8, 1}, {0x6864E5, 1}, {0x4538B6, 1}, {0x4E44C3, 1}}}},
    {"neutralFill", {{{0xE3E3E8, 1}, {0x3D3D41, 1}, {0xD1D1D6, 1}, {0x545458, 1}}}},
    {"neutralInk", {{{0x77777C, 1}, {0xAEAEB2, 1}, {0x3A3A3C, 1}, {0xFFFFFF, 1}}}},
    {"outdatedValue", {{{0x69696E, 1}, {0xA1A1A6, 1}, {0x4D4D52, 1}, {0xCACACF, 1}}}},
}};

// Used as a column number, so the variants must count from zero in the table's column order.
constexpr std::size_t index(PaletteVariant v) { return static_cast<std::size_t>(v); }
constexpr std::size_t index(CorlaColor c) { return static_cast<std::size_t>(c); }

} // namespace

std::string_view rawValue(CorlaColor role) { return chromeTable[index(role)].name; }

std::optional<CorlaColor> corlaColorFromRawValue(std::string_view text)
{
    // The match is exact and case-sensitive: "card" finds its role, "Card" gives nullopt.
    for (CorlaColor role : allCorlaColors) {
        if (rawValue(role) == text) {
            return role;
        }
    }
    return std::nullopt;
}

HexWithOpacity hex(CorlaColor role, PaletteVariant variant)
{
    return chromeTable[index(role)].values[index(variant)];
}

QColor color(CorlaColor role, PaletteVariant variant)
{
    const HexWithOpacity h = hex(role, variant);
    return colorFromHex(h.rgb, h.opacity);
}

DynamicColor dynamicColor(CorlaColor role)
{
    // The role is captured by value, so the returned object stays valid after this call.
    return DynamicColor([role](PaletteVariant v) { return color(role, v); });
}

std::string_view symbolName(RangeStatus status)
{
    switch (status) {
    case RangeStatus::urgentLow:
        return "exclamationmark.triangle.fill";
    case RangeStatus::low:
        return "circle.bottomhalf.filled";
    case RangeStatus::inRange:
        return "checkmark.circle.fill";
    case RangeStatus::high:
        return "circle.tophalf.filled";
    case RangeStatus::veryHigh:
        return "exclamationmark.circle.fill";
    }
    // Reached only by a value outside the five enumerators.
    return "checkmark.circle.fill";
}

std::string_view bandTitle(RangeStatus status)
{
    // Lists and legends call the lowest band by its place in the scale, not by its urgency.
    return status == RangeStatus::urgentLow ? std::string_view("Very low") : title(status);
}

} // namespace corla
