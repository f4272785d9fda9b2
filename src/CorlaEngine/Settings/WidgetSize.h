#pragma once

#include "CorlaEngine/Settings/SettingChoice.h"

namespace CorlaEngine {

// The size of the desktop widget. Stored under its raw value, the case name.
enum class WidgetSize { small, medium };

template <>
struct SettingChoiceTable<WidgetSize> {
    static constexpr std::array<SettingChoiceCase<WidgetSize>, 2> cases{{
        {WidgetSize::small, "small", "Small"},
        {WidgetSize::medium, "medium", "Medium"},
    }};
};

} // namespace CorlaEngine
