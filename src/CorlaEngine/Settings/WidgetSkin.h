#pragma once

#include "CorlaEngine/Settings/SettingChoice.h"

namespace CorlaEngine {

// The look of the desktop widget. Stored under its raw value, the case name.
enum class WidgetSkin { glass, lcd };

template <>
struct SettingChoiceTable<WidgetSkin> {
    static constexpr std::array<SettingChoiceCase<WidgetSkin>, 2> cases{{
        {WidgetSkin::glass, "glass", "Glass"},
        {WidgetSkin::lcd, "lcd", "LCD"},
    }};
};

} // namespace CorlaEngine
