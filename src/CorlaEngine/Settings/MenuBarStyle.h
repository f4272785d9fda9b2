#pragma once

#include "CorlaEngine/Settings/SettingChoice.h"

namespace CorlaEngine {

// How the menu bar item shows the reading. Stored under its raw value, the case name.
enum class MenuBarStyle { valueAndArrow, valueOnly, valueAndDelta, arrowOnly };

template <>
struct SettingChoiceTable<MenuBarStyle> {
    static constexpr std::array<SettingChoiceCase<MenuBarStyle>, 4> cases{{
        {MenuBarStyle::valueAndArrow, "valueAndArrow", "Value and trend arrow"},
        {MenuBarStyle::valueOnly, "valueOnly", "Value only"},
        {MenuBarStyle::valueAndDelta, "valueAndDelta", "Value and change"},
        {MenuBarStyle::arrowOnly, "arrowOnly", "Trend arrow only"},
    }};
};

} // namespace CorlaEngine
