#pragma once

#include "CorlaCore/Date.h"
#include "CorlaDesign/Chart/Model/GlucoseChartModel.h"

#include <optional>

namespace corla {

/// The chart's keys: the arrows step the selected reading one reading at a time, Escape
/// clears it. Pure: takes the model and the selection, gives the new selection.
namespace ChartKeyboard {

enum class Key { left, right, escape };

struct Outcome {
    /// Whether the key was used; an unused key travels on to the chart's surroundings.
    bool handled = false;
    /// The selection after the key (unchanged when the key was not used).
    std::optional<Date> selection;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

/// The outcome of `key` with `selection` selected (a reading date of the model's points).
Outcome handle(const GlucoseChartModel& model, std::optional<Date> selection, Key key);

} // namespace ChartKeyboard
} // namespace corla
