/*
 * Works out the selection after one key press by asking the model for its newest, nearest or
 * neighbouring point; nothing is kept between calls.
 */
#include "CorlaDesign/Chart/Model/ChartKeyboard.h"

namespace corla::ChartKeyboard {

Outcome handle(const GlucoseChartModel& model, std::optional<Date> selection, Key key)
{
    if (key == Key::escape) {
        if (!selection) {
            return {false, selection};
        }
        return {true, std::nullopt};
    }
    const auto latest = model.latestPoint();
    if (!latest) {
        return {false, selection};
    }
    const auto current = selection ? model.pointNearest(*selection) : std::nullopt;
    if (!current) {
        // Both arrows start from the newest reading.
        return {true, latest->date};
    }
    if (const auto next = model.neighbour(*current, key == Key::right)) {
        return {true, next->date};
    }
    // At either end of the period an arrow changes nothing but still counts as used.
    return {true, selection};
}

} // namespace corla::ChartKeyboard
