#pragma once

#include "CorlaEngine/Settings/SettingChoice.h"

namespace CorlaEngine {

// Whether the desktop widget floats above other windows or sits on the desktop. Stored under its raw value, the case name.
enum class WidgetLevel { floating, desktop };

template <>
struct SettingChoiceTable<WidgetLevel> {
    static constexpr std::array<SettingChoiceCase<WidgetLevel>, 2> cases{{
        {WidgetLevel::floating, "floating", "Keep on top"},
        {WidgetLevel::desktop, "desktop", "On the desktop"},
    }};
};

} // namespace CorlaEngine
