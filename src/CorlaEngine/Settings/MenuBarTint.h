#pragma once

#include "CorlaEngine/Settings/SettingChoice.h"

namespace CorlaEngine {

// Whether the menu bar item is drawn in the status colours or in one colour. Stored under its raw value, the case name.
enum class MenuBarTint { color, monochrome };

template <>
struct SettingChoiceTable<MenuBarTint> {
    static constexpr std::array<SettingChoiceCase<MenuBarTint>, 2> cases{{
        {MenuBarTint::color, "color", "Color"},
        {MenuBarTint::monochrome, "monochrome", "Monochrome"},
    }};
};

} // namespace CorlaEngine
