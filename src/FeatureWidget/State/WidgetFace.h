#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace FeatureWidget {

/// Which of the widget's three faces is on show. The raw values are stable: 0, 1, 2.
enum class WidgetFace : int { value = 0, trend = 1, graph = 2 };

inline constexpr std::array<WidgetFace, 3> allWidgetFaces{WidgetFace::value, WidgetFace::trend, WidgetFace::graph};

constexpr int rawValue(WidgetFace face) { return static_cast<int>(face); }
/// The face for 0 to 2; none for any other number.
std::optional<WidgetFace> widgetFaceFromRawValue(int value);
/// The face a click shows after this one: value → trend → graph → value.
WidgetFace next(WidgetFace face);
/// "Reading", "Trend", "Graph".
QString title(WidgetFace face);

} // namespace FeatureWidget

template <>
struct std::hash<FeatureWidget::WidgetFace> {
    std::size_t operator()(FeatureWidget::WidgetFace face) const noexcept
    {
        return std::hash<int>{}(FeatureWidget::rawValue(face));
    }
};
