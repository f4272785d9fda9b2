#pragma once

#include "Platform/Appearance.h"

#include <array>
#include <optional>
#include <string_view>

namespace SnapshotKit {

/// The two system appearances every scene can be drawn in; files carry the raw value.
enum class SnapshotAppearance { light, dark };

inline constexpr std::array<SnapshotAppearance, 2> allSnapshotAppearances{SnapshotAppearance::light,
                                                                          SnapshotAppearance::dark};

constexpr std::string_view rawValue(SnapshotAppearance appearance)
{
    return appearance == SnapshotAppearance::dark ? "dark" : "light";
}

/// "light" or "dark" exactly (letter case included); none otherwise.
constexpr std::optional<SnapshotAppearance> snapshotAppearance(std::string_view raw)
{
    if (raw == "light") {
        return SnapshotAppearance::light;
    }
    if (raw == "dark") {
        return SnapshotAppearance::dark;
    }
    return std::nullopt;
}

constexpr Platform::ColorScheme colorScheme(SnapshotAppearance appearance)
{
    return appearance == SnapshotAppearance::dark ? Platform::ColorScheme::dark : Platform::ColorScheme::light;
}

} // namespace SnapshotKit
